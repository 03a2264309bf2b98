#pragma once

#include "shell/ShellFixture.h"

#include <QList>
#include <QMetaType>

// Money taken in the fixture's database, written the way the release, the monthly
// card window and the recharge write it.
struct Money
{
    enum Kind
    {
        Release, // 数据表: 总额 taken by 放行员 at 离开时间
        InLot, // 数据表: entered, not released (no 离开时间)
        Fee, // 缴费记录表: 月费
        Recharge, // 充值记录表: 充值金额, negative for a deduction at release
    };
    Kind kind;
    QString operatorName;
    QString time;
    qint64 amount;
};
using MoneyList = QList<Money>;
Q_DECLARE_METATYPE(MoneyList)

namespace ShiftFixture {

inline const QString Admin = QStringLiteral("admin");
inline const QString Clerk = QStringLiteral("clerk");

inline qint64 add(Db &db, const Money &money)
{
    const SqlParams params = {{QStringLiteral(":o"), money.operatorName},
                              {QStringLiteral(":t"), money.time},
                              {QStringLiteral(":a"), money.amount}};
    switch (money.kind) {
    case Money::Release:
        return db.insert(QStringLiteral("数据表"),
                         QStringLiteral("insert into 数据表(车牌号,进入时间,离开时间,总额,录入员,放行员) "
                                        "values('粤B12345','2024-05-01 08:00:00',:t,:a,:o,:o)"),
                         params);
    case Money::InLot:
        return db.insert(QStringLiteral("数据表"),
                         QStringLiteral("insert into 数据表(车牌号,进入时间,总额,录入员,放行员) "
                                        "values('粤B12345',:t,:a,:o,:o)"),
                         params);
    case Money::Fee:
        return db.insert(QStringLiteral("缴费记录表"),
                         QStringLiteral("insert into 缴费记录表(卡号,车牌号,月费,操作员,缴费时间) "
                                        "values('A001','粤B12345',:a,:o,:t)"),
                         params);
    case Money::Recharge:
        return db.insert(
            QStringLiteral("充值记录表"),
            QStringLiteral("insert into 充值记录表(卡号,车牌号,充值金额,最新金额,操作员,充值时间) "
                           "values('A001','粤B12345',:a,0,:o,:t)"),
            params);
    }
    return 0;
}

inline void add(Db &db, const MoneyList &money)
{
    for (const Money &m : money)
        add(db, m);
}

inline void openShift(Db &db, const QString &operatorName, const QString &start)
{
    db.execute(QStringLiteral("insert into 上班表(上班时间,操作员) values(:s,:o)"),
               {{QStringLiteral(":s"), start}, {QStringLiteral(":o"), operatorName}});
}

// "上班时间|操作员|下班时间" of every duty row, in the order opened.
inline QStringList dutyRows(Db &db)
{
    DbRows rows = db.exec(QStringLiteral("select 上班时间, 操作员, 下班时间 from 上班表 order by 编号"));
    QStringList result;
    while (rows.next())
        result.append(rows.text(0) + QLatin1Char('|') + rows.text(1) + QLatin1Char('|') + rows.text(2));
    return result;
}

// "时间|结算员|起时|止时|收费次数|总额" of every settlement, in the order stored.
inline QStringList settlements(Db &db)
{
    DbRows rows = db.exec(
        QStringLiteral("select 时间, 结算员, 起时, 止时, 收费次数, 总额 from 结算表 order by 编号"));
    QStringList result;
    while (rows.next()) {
        QStringList fields;
        for (int i = 0; i < 6; ++i)
            fields.append(rows.text(i));
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

inline QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace ShiftFixture
