#pragma once

#include "data/DbError.h"
#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

// Named parameters, bound by name: {{":str1", plate}, {":str2", time}}.
// Values are bound as given; the callers bind text unless a statement says otherwise.
using SqlParams = QList<std::pair<QString, QVariant>>;

class Transaction;

// The one connection of the process and the one path every statement takes:
// prepare, bind, execute, and turn a failure into DbError with the engine's text.
class Db
{
public:
    // Opens an existing encrypted database file with the database password.
    // Refuses a missing file (the engine would create an empty one), proves the
    // key with a probe query and sets a busy timeout so that a second station
    // waits for a lock instead of failing. Throws DbError with a Chinese message.
    static std::unique_ptr<Db> openFile(const QString &path, const QString &password);
    // Creates a new encrypted file (only the carpark-db tool and tests do this).
    static std::unique_ptr<Db> createFile(const QString &path, const QString &password);

    Db(QSqlDatabase database, std::unique_ptr<Dialect> dialect);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Runs a statement and returns the active query (positioned before the first
    // row). Forward-only unless `scrollable`: most lookups read their rows once.
    QSqlQuery exec(const QString &sql, const SqlParams &params = {}, bool scrollable = false) const;
    // Runs a statement that changes rows; returns the number of rows affected.
    int execute(const QString &sql, const SqlParams &params = {}) const;
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {}) const;
    // A prepared query on this connection, for the rare caller that binds itself
    // (grids hand it to QSqlQueryModel). run() executes it the same checked way.
    QSqlQuery prepare(const QString &sql) const;
    static void run(QSqlQuery &query, const SqlParams &params = {});
    // Moves a result on by one row; false after its last row. A result whose
    // reading fails part-way (an I/O error, a damaged page, a lock) throws DbError
    // instead of passing for a shorter one: every loop over rows goes through here.
    static bool next(QSqlQuery &query);

    Transaction transaction();

    const Dialect &dialect() const { return *m_dialect; }
    QSqlDatabase database() const { return m_database; }
    QString connectionName() const { return m_database.connectionName(); }

private:
    friend class Transaction;
    QSqlDatabase m_database;
    std::unique_ptr<Dialect> m_dialect;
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
