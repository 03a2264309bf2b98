/*
 * Corrects one row of a named table by its key, as a compare-and-set. set() updates the column
 * only while it still holds the value the operator saw. When nothing was updated, a count by key
 * tells a row that is gone (Gone) from one that now holds another value (Changed). remove()
 * deletes by key, and valueOf() reads a column's current value for changedMessage. Table and
 * column names go through Dialect::quoted, and values go as bound parameters.
 */
#include "records/RowChange.h"

#include "data/Db.h"

namespace RowChange {

namespace {

QString keyCondition(const Row &row)
{
    return QStringLiteral(" where %1 = :key").arg(Dialect::quoted(row.keyColumn));
}

SqlParams keyParam(const Row &row)
{
    return {{QStringLiteral(":key"), row.key}};
}

bool exists(const Db &db, const Row &row)
{
    return db.scalar(QStringLiteral("select count(*) from %1").arg(Dialect::quoted(row.table))
                         + keyCondition(row),
                     keyParam(row))
               .toLongLong()
        > 0;
}

} // namespace

Result set(const Db &db, const Row &row, const QString &column, const QVariant &shown, const QVariant &value)
{
    const QString name = Dialect::quoted(column);
    SqlParams params = keyParam(row);
    params.append({QStringLiteral(":str1"), value});
    QString still;
    // In SQL, "= NULL" never matches, so a NULL that was shown is checked with "is null" instead
    // of a bound parameter.
    if (shown.isNull()) {
        still = QStringLiteral(" and %1 is null").arg(name);
    } else {
        still = QStringLiteral(" and %1 = :shown").arg(name);
        params.append({QStringLiteral(":shown"), shown});
    }
    const int changed
        = db.execute(QStringLiteral("UPDATE %1 SET %2=:str1").arg(Dialect::quoted(row.table), name)
                         + keyCondition(row) + still,
                     params);
    if (changed > 0)
        return Result::Done;
    // With zero rows updated, exists() decides: a row still found by key means its column differs
    // from `shown` (Changed); no row means Gone.
    return exists(db, row) ? Result::Changed : Result::Gone;
}

Result remove(const Db &db, const Row &row)
{
    const int removed = db.execute(
        QStringLiteral("DELETE FROM %1").arg(Dialect::quoted(row.table)) + keyCondition(row), keyParam(row));
    // A delete by key checks no shown value, so only Done or Gone can come back.
    return removed > 0 ? Result::Done : Result::Gone;
}

QVariant valueOf(const Db &db, const Row &row, const QString &column)
{
    return db.scalar(
        QStringLiteral("select %1 from %2").arg(Dialect::quoted(column), Dialect::quoted(row.table))
            + keyCondition(row),
        keyParam(row));
}

QString goneMessage()
{
    return QStringLiteral("这条记录已被其他工作站删除，没有做任何更改。请重新查询数据。");
}

QString changedMessage(const QString &column, const QString &now)
{
    return QStringLiteral("这条记录的%1已被其他工作站改为“%2”，没有做任何更改。请重新查询数据后再修改。")
        .arg(column, now);
}

} // namespace RowChange
