/*
 * Copies every program table from one Db to another, inside a read transaction on the source and a
 * write transaction on the target, then recounts both sides. copy() refuses a target that already
 * holds any program table and a source that lacks one, then creates the schema on the target.
 * Auto-numbered tables are moved page by page along their key, and the others in one read.
 * insertRows() splits rows into multi-row INSERTs built by insertStatement(). Per-table counts and
 * the 数据表.总额 sums fill the Result that matches() compares.
 */
#include "data/DatabaseCopy.h"

#include "data/Db.h"
#include "data/Schema.h"

namespace {

constexpr int PageRows = 2000;
// SQLite of this version takes at most 999 values per statement.
constexpr int ValuesPerStatement = 900;

QString columnList(const TableDef &table)
{
    QStringList names;
    for (const ColumnDef &column : table.columns)
        names.append(Dialect::quoted(column.name));
    return names.join(QStringLiteral(", "));
}

// INSERT of `rows` rows with placeholders :v<row>_<column>.
QString insertStatement(const TableDef &table, int rows)
{
    QStringList tuples;
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < table.columns.size(); ++c)
            values.append(QStringLiteral(":v%1_%2").arg(r).arg(c));
        tuples.append(QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(Dialect::quoted(table.name), columnList(table), tuples.join(QStringLiteral(", ")));
}

void insertRows(Db &target, const TableDef &table, const QList<QVariantList> &rows)
{
    // Keeps each INSERT at or under 900 values. With 12 columns that is 75 rows, so a 2000-row
    // page goes out as 26 full statements and one of 50. A table wider than 900 columns still gets
    // one row per statement.
    const int perStatement = qMax(1, ValuesPerStatement / int(table.columns.size()));
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const int count = int(qMin<qsizetype>(perStatement, rows.size() - start));
        SqlParams params;
        params.reserve(count * table.columns.size());
        for (int r = 0; r < count; ++r) {
            const QVariantList &row = rows.at(start + r);
            for (int c = 0; c < table.columns.size(); ++c)
                params.append({QStringLiteral(":v%1_%2").arg(r).arg(c), row.at(c)});
        }
        target.execute(insertStatement(table, count), params);
    }
}

qint64 countOf(Db &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quoted(table))).toLongLong();
}

qint64 totalOf(Db &db)
{
    // coalesce turns the sum of an empty table into 0.
    return db.scalar(QStringLiteral("SELECT coalesce(sum(总额), 0) FROM 数据表")).toLongLong();
}

} // namespace

namespace DatabaseCopy {

bool Result::matches() const
{
    for (const TableCount &count : counts) {
        if (count.source != count.target)
            return false;
    }
    // Once every count matches, the 总额 totals decide. With an empty count list, only the totals
    // are compared.
    return sourceTotal == targetTotal;
}

bool holdsProgramTables(Db &db)
{
    for (const TableDef &table : Schema::tables()) {
        if (db.dialect().tableExists(db, table.name))
            return true;
    }
    return false;
}

Result copy(Db &source, Db &target, const Progress &progress)
{
    // Both checks run before any transaction is opened, so a refused copy touches neither
    // database.
    if (holdsProgramTables(target))
        throw DbError(QStringLiteral("目标数据库里已经有停车场的数据表，不会覆盖。"));
    for (const TableDef &table : Schema::tables()) {
        if (!source.dialect().tableExists(source, table.name))
            throw DbError(QStringLiteral("源数据库缺少数据表%1，请先升级源数据库。").arg(table.name));
    }

    Transaction reading = source.transaction();
    // Called right after the source transaction opens and before the source is first read.
    source.dialect().useOneSnapshot(source);
    Transaction writing = target.transaction();
    // The schema is created inside the write transaction. If anything later throws, both
    // Transaction objects are destroyed uncommitted and roll back.
    Schema::create(target);

    Result result;
    for (const TableDef &table : Schema::tables()) {
        const qint64 total = countOf(source, table.name);
        qint64 done = 0;
        if (progress)
            progress(table.name, 0, total);
        const QString select
            = QStringLiteral("SELECT %1 FROM %2").arg(columnList(table), Dialect::quoted(table.name));
        if (const ColumnDef *key = table.autoNumber()) {
            // The long tables, in pages along their numbers.
            DbPageQuery request;
            request.select = select;
            request.keyColumn = key->name;
            request.descending = false;
            request.rows = PageRows;
            DbPage page = source.page(request);
            while (!page.rows.isEmpty()) {
                insertRows(target, table, page.rows);
                done += page.rows.size();
                if (progress)
                    progress(table.name, done, total);
                // atEnd means the page came back short, which saves one empty query. The loop also
                // stops on an empty page.
                if (page.atEnd)
                    break;
                page = source.page(request, &page);
            }
            // The target's counter takes the higher of the source's counter and its largest stored
            // key, so new rows on the target are numbered past both.
            const qint64 last
                = qMax(source.dialect().counter(source, table.name, key->name),
                       source
                           .scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                       .arg(Dialect::quoted(key->name), Dialect::quoted(table.name)))
                           .toLongLong());
            target.dialect().setCounter(target, table.name, key->name, last);
        } else {
            // Categories, units and monthly cards: a few hundred rows at most.
            QList<QVariantList> rows;
            DbRows read = source.exec(select);
            while (read.next()) {
                QVariantList row;
                for (int c = 0; c < table.columns.size(); ++c)
                    row.append(read.value(c));
                rows.append(row);
            }
            insertRows(target, table, rows);
            done = rows.size();
            if (progress)
                progress(table.name, done, total);
        }
    }
    // The target commits first; the source transaction only read.
    writing.commit();
    reading.commit();

    // Counts and totals are read again after both commits, from each database itself.
    for (const TableDef &table : Schema::tables())
        result.counts.append({table.name, countOf(source, table.name), countOf(target, table.name)});
    result.sourceTotal = totalOf(source);
    result.targetTotal = totalOf(target);
    return result;
}

} // namespace DatabaseCopy
