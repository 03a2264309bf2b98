#pragma once

#include "data/Schema.h"

#include <QString>
#include <QStringList>

class Db;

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

    virtual bool tableExists(Db &db, const QString &table) const = 0;
    virtual bool columnExists(Db &db, const QString &table, const QString &column) const = 0;
    // Statements that make the next auto-number of an emptied table 1 again.
    virtual QStringList restartCounter(const QString &table, const QString &column) const = 0;

    static QString quoted(const QString &identifier); // "名", with inner quotes doubled
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override { return QStringLiteral("SQLCipher"); }
    QString columnDefinition(const QString &table, const ColumnDef &column) const override;
    QString limit(const QString &select, int rows) const override;
    QString orderNullsLow(const QString &column, bool descending) const override;
    QString dateGroup(const QString &column, DatePart part) const override;
    QString containsLike(const QString &column, const QString &param) const override;
    bool tableExists(Db &db, const QString &table) const override;
    bool columnExists(Db &db, const QString &table, const QString &column) const override;
    QStringList restartCounter(const QString &table, const QString &column) const override;
};
