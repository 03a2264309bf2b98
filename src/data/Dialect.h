#pragma once

#include "data/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class Db;
using SqlParams = QList<std::pair<QString, QVariant>>;

// Everything that differs between the embedded file (SQLCipher) and the server
// (PostgreSQL) lives behind this interface and nowhere else. Statements elsewhere
// are written in the SQL both engines accept.
class Dialect
{
public:
    enum class DatePart
    {
        Day,
        Month,
        Year
    }; // 'YYYY-MM-DD', 'YYYY-MM', 'YYYY'

    virtual ~Dialect() = default;

    virtual QString name() const = 0;

    // The statement as this engine must read it (the program writes one SQL for both).
    virtual QString adaptStatement(const QString &sql) const { return sql; }
    // Inside a transaction just begun: no other station writes to `tables` until it
    // ends, so what it reads and then writes cannot be overtaken (a sum and the
    // settlement stored from it, a check and the row it then inserts).
    virtual void holdWritesTo(Db &db, const QStringList &tables) const = 0;
    // Inside a transaction just begun: its reads see one moment of the database.
    virtual void useOneSnapshot(Db &) const { }
    // After a temporary table is filled: lets the planner know how many rows it
    // holds (the file's planner does without).
    virtual void describeFilledTable(const Db &, const QString &) const { }
    // Run once before the tables of a new database are created.
    virtual void prepareSchema(Db &) const { }
    // Creates the index that finds the visits whose `columns` of 数据表 contain a
    // typed part (see TextSearch), where it is missing, and fills it.
    virtual void createTextSearch(Db &db, const QStringList &columns) const = 0;
    // True when a result is read whole by the client when the statement runs, so
    // that nothing stays open on the engine while the caller reads it.
    virtual bool readsWholeResults() const = 0;
    // Runs an INSERT and returns the auto-number `keyColumn` it assigned.
    virtual qint64 insertReturningKey(const Db &db, const QString &insert, const SqlParams &params,
                                      const QString &keyColumn) const = 0;

    // One column of CREATE TABLE / ALTER TABLE ADD COLUMN, with the checks that
    // keep bad values out ("名" INTEGER CHECK ...).
    virtual QString columnDefinition(const QString &table, const ColumnDef &column) const = 0;
    virtual QString createTable(const TableDef &table) const;
    virtual QString addColumn(const QString &table, const ColumnDef &column) const;

    // "select ... " limited to the first `rows` rows.
    virtual QString limit(const QString &select, int rows) const = 0;
    // ORDER BY term in which NULL sorts as the smallest value, as the original
    // engine did: first when ascending, last when descending.
    virtual QString orderNullsLow(const QString &column, bool descending) const = 0;
    // The column as text for grouping by day, month or year.
    virtual QString dateGroup(const QString &column, DatePart part) const = 0;
    // A case-insensitive "contains" test of `column` against the bound parameter
    // `param`, whose value the caller wraps with likePattern().
    virtual QString containsLike(const QString &column, const QString &param) const = 0;
    // The bound value for containsLike(): the text between "%" with LIKE's own
    // wild cards escaped, so a "%" or "_" the operator typed is matched as itself.
    static QString likePattern(const QString &text);

    virtual bool tableExists(const Db &db, const QString &table) const = 0;
    virtual bool columnExists(Db &db, const QString &table, const QString &column) const = 0;
    // Whether an existing column compares without regard to the case of Latin
    // letters, as the columns marked ignoreCase do in a database made now.
    virtual bool columnIgnoresCase(Db &db, const QString &table, const QString &column) const = 0;
    // Makes the ignoreCase columns of an existing table compare so, keeping its
    // rows and its auto-number counter; the caller recreates its indexes. Inside
    // the caller's transaction.
    virtual void makeColumnsIgnoreCase(Db &db, const TableDef &table) const = 0;
    // Statements that make the next auto-number of an emptied table 1 again.
    virtual QStringList restartCounter(const QString &table, const QString &column) const = 0;
    // The last auto-number given (0 when none), and setting it, so that a copied
    // database goes on numbering where the original stopped.
    virtual qint64 counter(const Db &db, const QString &table, const QString &column) const = 0;
    virtual void setCounter(const Db &db, const QString &table, const QString &column, qint64 last) const = 0;
    // Whether an INSERT that gives the auto-number itself moves the counter past it
    // (the file does; on the server Db does it after such an insert).
    virtual bool explicitKeyMovesCounter() const = 0;

    static QString quoted(const QString &identifier); // "名", with inner quotes doubled
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("SQLCipher"); }
    bool readsWholeResults() const override { return false; }
    // A transaction on the file holds its write lock from BEGIN IMMEDIATE on.
    void holdWritesTo(Db &, const QStringList &) const override { }
    bool explicitKeyMovesCounter() const override { return true; }
    qint64 insertReturningKey(const Db &db, const QString &insert, const SqlParams &params,
                              const QString &keyColumn) const override;
    QString columnDefinition(const QString &table, const ColumnDef &column) const override;
    QString limit(const QString &select, int rows) const override;
    QString orderNullsLow(const QString &column, bool descending) const override;
    QString dateGroup(const QString &column, DatePart part) const override;
    QString containsLike(const QString &column, const QString &param) const override;
    void createTextSearch(Db &db, const QStringList &columns) const override;
    bool tableExists(const Db &db, const QString &table) const override;
    bool columnExists(Db &db, const QString &table, const QString &column) const override;
    bool columnIgnoresCase(Db &db, const QString &table, const QString &column) const override;
    void makeColumnsIgnoreCase(Db &db, const TableDef &table) const override;
    QStringList restartCounter(const QString &table, const QString &column) const override;
    qint64 counter(const Db &db, const QString &table, const QString &column) const override;
    void setCounter(const Db &db, const QString &table, const QString &column, qint64 last) const override;
};

// The database server (PostgreSQL through Qt's QPSQL driver): the same tables with
// the same Chinese column names, identity columns for the auto-numbers, timestamp(0)
// for date-times and citext for the columns compared without regard to case.
class PgDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    // The server folds unquoted names to lower case: the columns with capital
    // letters ("ID", "ID卡号") are quoted wherever a statement names them bare.
    QString adaptStatement(const QString &sql) const override;
    void prepareSchema(Db &db) const override;
    void useOneSnapshot(Db &db) const override;
    void describeFilledTable(const Db &db, const QString &table) const override;
    void holdWritesTo(Db &db, const QStringList &tables) const override;
    bool readsWholeResults() const override { return true; }
    bool explicitKeyMovesCounter() const override { return false; }
    qint64 insertReturningKey(const Db &db, const QString &insert, const SqlParams &params,
                              const QString &keyColumn) const override;
    QString columnDefinition(const QString &table, const ColumnDef &column) const override;
    QString limit(const QString &select, int rows) const override;
    QString orderNullsLow(const QString &column, bool descending) const override;
    QString dateGroup(const QString &column, DatePart part) const override;
    QString containsLike(const QString &column, const QString &param) const override;
    void createTextSearch(Db &db, const QStringList &columns) const override;
    bool tableExists(const Db &db, const QString &table) const override;
    bool columnExists(Db &db, const QString &table, const QString &column) const override;
    bool columnIgnoresCase(Db &db, const QString &table, const QString &column) const override;
    void makeColumnsIgnoreCase(Db &db, const TableDef &table) const override;
    QStringList restartCounter(const QString &table, const QString &column) const override;
    qint64 counter(const Db &db, const QString &table, const QString &column) const override;
    void setCounter(const Db &db, const QString &table, const QString &column, qint64 last) const override;
};
