#include "data/Dialect.h"

#include "data/Db.h"

QString Dialect::quoted(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString Dialect::createTable(const TableDef &table) const
{
    QStringList columns;
    for (const ColumnDef &column : table.columns)
        columns.append(columnDefinition(table.name, column));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), columns.join(QStringLiteral(", ")));
}

QString Dialect::addColumn(const QString &table, const ColumnDef &column) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), columnDefinition(table, column));
}

QString Dialect::likePattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString SqliteDialect::columnDefinition(const QString &table, const ColumnDef &column) const
{
    const QString name = quoted(column.name);
    // Named constraints: SQLite reports the name, so the operator reads which value was refused.
    auto check = [&](const QString &what, const QString &condition) {
        return QStringLiteral(" CONSTRAINT %1 CHECK (%2 IS NULL OR coalesce(%3, 0))")
            .arg(quoted(table + QLatin1Char('.') + column.name + what), name, condition);
    };
    switch (column.type) {
    case ColumnType::AutoNumber:
        return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer:
        return name + QStringLiteral(" INTEGER")
            + check(QStringLiteral("必须是整数"),
                    // Values usually arrive as text; the column turns digits into a number only
                    // after this check has run, so digits as text are accepted here too.
                    QStringLiteral("(typeof(%1) = 'integer' OR (typeof(%1) = 'text'"
                                   " AND CAST(CAST(%1 AS INTEGER) AS TEXT) = trim(%1)))"
                                   " AND CAST(%1 AS INTEGER) BETWEEN -2147483648 AND 2147483647")
                        .arg(name));
    case ColumnType::DateTime:
        return name + QStringLiteral(" TEXT")
            + check(QStringLiteral("必须是有效的日期时间"),
                    // Through julianday() the date is normalised (30 February becomes 1 March),
                    // so only a date that exists equals its own rendering.
                    QStringLiteral("%1 = strftime('%Y-%m-%d %H:%M:%S', julianday(%1))").arg(name));
    case ColumnType::Text:
    case ColumnType::Flag:
        return name + QStringLiteral(" TEXT")
            + check(QStringLiteral("不能超过255个字符"), QStringLiteral("length(%1) <= 255").arg(name));
    }
    return name;
}

QString SqliteDialect::limit(const QString &select, int rows) const
{
    return select + QStringLiteral(" LIMIT %1").arg(rows);
}

QString SqliteDialect::orderNullsLow(const QString &column, bool descending) const
{
    // SQLite sorts NULL as the smallest value already.
    return descending ? column + QStringLiteral(" DESC") : column;
}

QString SqliteDialect::dateGroup(const QString &column, DatePart part) const
{
    const int length = part == DatePart::Day ? 10 : part == DatePart::Month ? 7 : 4;
    return QStringLiteral("substr(%1, 1, %2)").arg(column).arg(length);
}

QString SqliteDialect::containsLike(const QString &column, const QString &param) const
{
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(column, param);
}

bool SqliteDialect::tableExists(Db &db, const QString &table) const
{
    return db.scalar(
                 QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
                 {{QStringLiteral(":name"), table}})
               .toInt()
        > 0;
}

bool SqliteDialect::columnExists(Db &db, const QString &table, const QString &column) const
{
    if (!tableExists(db, table))
        return false;
    QSqlQuery query = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (query.next()) {
        if (query.value(1).toString() == column)
            return true;
    }
    return false;
}

QStringList SqliteDialect::restartCounter(const QString &table, const QString &) const
{
    // AUTOINCREMENT keeps the highest number ever given in sqlite_sequence.
    return {QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'")
                .arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''")))};
}
