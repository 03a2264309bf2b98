/*
 * Seeds a test database with visit rows in 数据表 and monthly-card rows in 月卡表, written through the
 * same Db the code under test reads, and builds the Settings the lookup tests start from. A Visit
 * gives only the fields that vary; addVisit fills the rest with fixed prices and, for a finished
 * visit, fixed totals.
 */
#pragma once

#include "data/Db.h"
#include "data/Settings.h"
#include "support/FakeClock.h"
#include "support/TestDatabase.h"

#include <QString>

// Visits and monthly cards written as the entry, the release and the card window
// write them, for the lookups to find.
namespace EntryFixture {

struct Visit
{
    QString cardNo;
    QString plate;
    QString entry;
    QString exit; // empty: still in the lot
    QString type = QStringLiteral("小车");
    // Left empty, addVisit stores the plate followed by 车主 as the owner's name.
    QString owner = {};
};

// Returns what db.insert gives back for the new row, which the tests use as the row's ID, for
// example to set 图标 or to match the serial a release request carries. With exit empty, the exit
// time and the four totals are stored as null QVariants; otherwise they are 40, 5, 7 and 2.
inline qint64 addVisit(Db &db, const Visit &visit)
{
    return db.insert(
        QStringLiteral("数据表"),
        QStringLiteral(
            "insert into 数据表(ID卡号,车牌号,车辆类型,车主名字,车主证件,车属单位,车主电话,备注,"
            "时价,日价,基价,进入时间,离开时间,免费时长,总额,免收金额,保管时长,天数,自定义费,包月,图标) "
            "values(:c,:p,:t,:o,'证件','本单位','电话','备注',5,30,10,:e,:x,15,:total,:waived,"
            ":hours,:days,0,'否','1')"),
        {{QStringLiteral(":c"), visit.cardNo},
         {QStringLiteral(":p"), visit.plate},
         {QStringLiteral(":t"), visit.type},
         {QStringLiteral(":o"), visit.owner.isEmpty() ? visit.plate + QStringLiteral("车主") : visit.owner},
         {QStringLiteral(":e"), visit.entry},
         {QStringLiteral(":x"), visit.exit.isEmpty() ? QVariant() : QVariant(visit.exit)},
         {QStringLiteral(":total"), visit.exit.isEmpty() ? QVariant() : QVariant(40)},
         {QStringLiteral(":waived"), visit.exit.isEmpty() ? QVariant() : QVariant(5)},
         {QStringLiteral(":hours"), visit.exit.isEmpty() ? QVariant() : QVariant(7)},
         {QStringLiteral(":days"), visit.exit.isEmpty() ? QVariant() : QVariant(2)}});
}

// Always a 小车 card with balance 100; only card number, plate and expiry vary. It goes through
// execute, so no ID comes back.
inline void addCard(Db &db, const QString &cardNo, const QString &plate, const QString &expiry)
{
    db.execute(
        QStringLiteral("insert into 月卡表(卡号,车牌号,车辆类型,车主名,电话,到期时间,余额) "
                       "values(:c,:p,'小车','月卡车主','13800000000',:e,100)"),
        {{QStringLiteral(":c"), cardNo}, {QStringLiteral(":p"), plate}, {QStringLiteral(":e"), expiry}});
}

// Both switches off: the lookups read everything they can.
inline Settings readingSettings()
{
    Settings s;
    s.entrySwipeSkipsHistory = false;
    s.tempCardSkipsPlate = false;
    s.hoursPerDay = 24;
    s.periodHours = QStringLiteral("0");
    s.billingMode = QStringLiteral("按天数计算");
    return s;
}

} // namespace EntryFixture
