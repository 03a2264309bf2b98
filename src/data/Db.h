#pragma once

#include "data/DbError.h"
#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

// Named parameters, bound by name: {{":str1", plate}, {":str2", time}}.
// A value bound for a column is first turned into that column's stored form
// ('007' → 7 for an integer column, '2024-6-3' → "2024-06-03 00:00:00").
using SqlParams = QList<std::pair<QString, QVariant>>;

class Transaction;

// The rows of one statement. Values read the same on both engines: date-times as
// "YYYY-MM-DD HH:MM:SS" text, whole numbers as qint64, NULL as a null QVariant.
// A failure of the engine part-way through the rows throws DbError instead of
// ending like a short result. The statement is finished once the last row is read.
class DbRows
{
public:
    explicit DbRows(QSqlQuery query);

    bool next();
    QVariant value(int column) const;
    QVariant value(const QString &column) const;
    QString text(int column) const; // NULL reads as empty text
    bool isNull(int column) const { return m_query.isNull(column); }
    QSqlRecord record() const { return m_query.record(); }
    int columnCount() const { return m_query.record().count(); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery &query() { return m_query; }
    QVariant lastInsertId() const { return m_query.lastInsertId(); } // the file only; Db::insert on both
    void finish() { m_query.finish(); } // done early: the engine lets the statement go

    // A value as it reads on both engines (see above).
    static QVariant normalized(const QVariant &value);

private:
    QSqlQuery m_query;
};

// One screen of a long list, read by keyset: the rows after the last one shown,
// in the list's order, by a statement that is finished before the page returns.
struct DbPageQuery
{
    QString select; // "select <columns> from <table> [where ...]", no ORDER BY
    SqlParams params;
    QString keyColumn; // unique, also the last sort key (usually the auto-number)
    QString sortColumn; // optional: sorted by it first, then by keyColumn
    bool descending = true;
    int rows = 200;
};

struct DbPage
{
    QList<QVariantList> rows; // values as DbRows reads them
    QVariant lastKey; // keyColumn of the last row; pass it back for the next page
    QVariant lastSort; // sortColumn of the last row
    bool atEnd = false; // fewer rows than asked: nothing after this page
};

// The one connection of the process and the one path every statement takes:
// prepare, bind, execute, and turn a failure into DbError with the engine's text.
class Db
{
public:
    // A target is a file path (the encrypted SQLCipher file) or a server URI
    // "postgresql://user@host:port/dbname". The password is the database password
    // of the file or the server account's password; it never comes from the target.
    static bool isServerTarget(const QString &target);
    static std::unique_ptr<Db> open(const QString &target, const QString &password);
    // A new database: a new file, or a connection to an existing (empty) server
    // database. The caller creates the schema.
    static std::unique_ptr<Db> create(const QString &target, const QString &password);

    // Opens an existing encrypted database file with the database password.
    // Refuses a missing file (the engine would create an empty one), proves the
    // key with a probe query and sets a busy timeout so that a second station
    // waits for a lock instead of failing. Throws DbError with a Chinese message.
    static std::unique_ptr<Db> openFile(const QString &path, const QString &password);
    // Creates a new encrypted file (only the carpark-db tool and tests do this).
    static std::unique_ptr<Db> createFile(const QString &path, const QString &password);
    static std::unique_ptr<Db> openServer(const QString &uri, const QString &password);

    Db(QSqlDatabase database, std::unique_ptr<Dialect> dialect, QString target);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Runs a statement and returns its rows (positioned before the first one).
    DbRows exec(const QString &sql, const SqlParams &params = {}) const;
    // Runs a statement that changes rows; returns the number of rows affected.
    int execute(const QString &sql, const SqlParams &params = {}) const;
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {}) const;
    // Runs an INSERT into `table` and returns the auto-number it assigned.
    qint64 insert(const QString &table, const QString &sql, const SqlParams &params = {}) const;
    // One screen of a long list (see DbPageQuery); `after` is the previous page.
    DbPage page(const DbPageQuery &query, const DbPage *after = nullptr) const;

    Transaction transaction();

    const Dialect &dialect() const { return *m_dialect; }
    QSqlDatabase database() const { return m_database; }
    QString connectionName() const { return m_database.connectionName(); }
    QString target() const { return m_target; } // the path or URI it was opened with

private:
    friend class Transaction;
    QSqlQuery run(const QString &sql, const SqlParams &params) const;
    void advanceCounterPastExplicitKeys(const QString &statement) const;

    QSqlDatabase m_database;
    std::unique_ptr<Dialect> m_dialect;
    QString m_target;
    int m_transactionDepth = 0;
};

// Several writes that belong together: all of them or none. Leaving the scope
// without commit() rolls back. A transaction opened inside another is a savepoint
// of it: leaving it without commit() undoes its own part only.
class Transaction
{
public:
    explicit Transaction(Db &db);
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&) = delete;
    Transaction(const Transaction &) = delete;
    ~Transaction();

    void commit();

private:
    void end();

    Db *m_db;
    bool m_outermost = false;
    bool m_done = false;
    QString m_savepoint; // inner transactions only
};

// The first of the text values a NULL column reads as: empty text.
QString textOf(const QVariant &value);
// A column read as a whole number; NULL reads as 0. Throws DbError naming `what`
// when the value is not a whole number.
qint64 integerOf(const QVariant &value, const QString &what);
