#include "admin/Units.h"

#include "data/Db.h"

#include <algorithm>

namespace {

struct Row
{
    QVariant unit;
    QVariant freeMinutes;
    QVariant space;
};

bool sameAs(const Row &row, const Units::Unit &unit)
{
    return textOf(row.unit) == unit.unit && textOf(row.space) == unit.space;
}

QList<Row> readAll(Db &db)
{
    DbRows query = db.exec(QStringLiteral("select 车属单位, 免费时长, 车位信息 from 单位表"));
    QList<Row> rows;
    while (query.next())
        rows.append({query.value(0), query.value(1), query.value(2)});
    return rows;
}

// 单位表 has no key: rows are told apart by their values only, and the unit
// names compare without letter case in the database. The table is small, so a
// change is made by writing it back whole, exactly as intended, in one transaction.
void writeAll(Db &db, const QList<Row> &rows)
{
    db.execute(QStringLiteral("delete from 单位表"));
    for (const Row &row : rows) {
        db.execute(QStringLiteral("insert into 单位表(车属单位,免费时长,车位信息) values(:str1,:num,:str2)"),
                   {{QStringLiteral(":str1"), row.unit},
                    {QStringLiteral(":num"), row.freeMinutes},
                    {QStringLiteral(":str2"), row.space}});
    }
}

} // namespace

namespace Units {

QString note()
{
    return QStringLiteral("提示：鼠标双击字段内容即可修改车属单位，点 + 号可以增加新的车属单位。");
}

QList<Unit> load(Db &db)
{
    return ReferenceLists::loadUnits(db);
}

void store(Db &db, const std::optional<Unit> &original, const Unit &edited)
{
    Transaction transaction = db.transaction();
    QList<Row> rows = readAll(db);
    const auto found = original
        ? std::find_if(rows.begin(), rows.end(), [&](const Row &row) { return sameAs(row, *original); })
        : rows.end();
    if (found == rows.end()) {
        db.execute(QStringLiteral("insert into 单位表(车属单位,车位信息) values(:str1,:str2)"),
                   {{QStringLiteral(":str1"), edited.unit}, {QStringLiteral(":str2"), edited.space}});
    } else {
        found->unit = edited.unit;
        found->space = edited.space;
        writeAll(db, rows);
    }
    transaction.commit();
}

void remove(Db &db, const Unit &unit)
{
    Transaction transaction = db.transaction();
    QList<Row> rows = readAll(db);
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const Row &row) { return sameAs(row, unit); });
    if (found == rows.end())
        return;
    rows.erase(found);
    writeAll(db, rows);
    transaction.commit();
}

} // namespace Units
