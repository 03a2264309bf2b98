#pragma once

#include "release/Release.h"
#include "shell/ShellFixture.h"

// A logged-in station on shift, billing by hours at 5 yuan (a day 30), and helpers
// that put visits and monthly cards into its database.
class ReleaseFixture : public ShellFixture
{
public:
    ReleaseFixture()
    {
        Session &session = context.session();
        session.onShift = true;
        Settings &settings = session.settings;
        settings.billingMode = QStringLiteral("按小时计算");
        settings.hoursPerDay = 24;
        settings.periodHours = QStringLiteral("8");
        settings.freeMinutes = 0;
        settings.priceChangePassword = QStringLiteral("Pw5");
    }

    // A vehicle in the lot since `entry`; returns its serial number.
    qint64 addVisit(const QString &cardNo, const QString &plate, const QString &entry)
    {
        return db().insert(
            QStringLiteral("数据表"),
            QStringLiteral("insert into 数据表(ID卡号,车牌号,车辆类型,车主名字,进入时间,时价,日价,基价,"
                           "自定义费,录入员) values(:c,:p,'小车','张三',:e,5,30,10,0,'admin')"),
            {{QStringLiteral(":c"), cardNo}, {QStringLiteral(":p"), plate}, {QStringLiteral(":e"), entry}});
    }

    void addCard(const QString &cardNo, const QString &plate, qint64 balance,
                 const QString &expiry = QStringLiteral("2024-01-31 00:00:00"))
    {
        db().execute(QStringLiteral("insert into 月卡表(卡号,车牌号,车辆类型,车主名,到期时间,余额) "
                                    "values(:c,:p,'小车','张三',:x,:b)"),
                     {{QStringLiteral(":c"), cardNo},
                      {QStringLiteral(":p"), plate},
                      {QStringLiteral(":x"), expiry},
                      {QStringLiteral(":b"), balance}});
    }

    // The page as the lookup fills it for a vehicle in the lot, without the fee.
    static void load(Release &release, qint64 serial, const QString &cardNo, const QString &plate,
                     const QString &entry, const QString &balance = QStringLiteral("0"))
    {
        ReleaseForm &form = release.form();
        form.serialNo = QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
        form.cardNo = cardNo;
        form.plate = plate;
        form.vehicleType = QStringLiteral("小车");
        form.ownerName = QStringLiteral("张三");
        form.entryTime = entry;
        form.exitTime.clear();
        form.hourPrice = QStringLiteral("5");
        form.dayPrice = QStringLiteral("30");
        form.basePrice = QStringLiteral("10");
        form.customFee = QStringLiteral("0");
        release.box().balance = balance;
    }

    qint64 balanceOf(const QString &cardNo)
    {
        return db()
            .scalar(QStringLiteral("select 余额 from 月卡表 where 卡号=:c"), {{QStringLiteral(":c"), cardNo}})
            .toLongLong();
    }

    // "充值金额|最新金额|卡号|车牌号|操作员" of every row, oldest first.
    QStringList deductions()
    {
        DbRows rows = db().exec(
            QStringLiteral("select 充值金额, 最新金额, 卡号, 车牌号, 操作员 from 充值记录表 order by 编号"));
        QStringList result;
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < 5; ++i)
                fields.append(rows.text(i));
            result.append(fields.join(QLatin1Char('|')));
        }
        return result;
    }

    // The release columns of a visit, "|"-joined in the order the confirmation writes them.
    QString visitRow(qint64 serial)
    {
        DbRows rows = db().exec(
            QStringLiteral("select 总额,离开时间,放行员,车属单位,保管时长,免收金额,免收时长,车牌号,"
                           "车主电话,天数,扣除金额,自定义费 from 数据表 where ID=:id"),
            {{QStringLiteral(":id"), serial}});
        if (!rows.next())
            return {};
        QStringList fields;
        for (int i = 0; i < rows.columnCount(); ++i)
            fields.append(rows.text(i));
        return fields.join(QLatin1Char('|'));
    }

    qint64 count(const QString &table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }
};
