/*
 * Builds the statements that each save button of the settings window runs against 设置表, checks the
 * typed charging numbers, and runs a save's statements in one transaction. Each Write pairs SQL
 * text with the single operator value bound as :str1, so typed values never enter the statement
 * text. Rows are addressed either by a numeric ID or by their 名称. The window collects its values,
 * asks chargingRefusal first on the charging tab, and then passes the list to run.
 */
#include "admin/SettingsSaves.h"

#include "charging/BillingMode.h"
#include "data/Settings.h"

namespace {

QString yesNo(bool ticked)
{
    // Check boxes are stored as the words 是 and 否, not as 1 and 0.
    return ticked ? QStringLiteral("是") : QStringLiteral("否");
}

SettingsSaves::Write byId(int id, const QString &value)
{
    // Only the integer ID is formatted into the text; the value is always bound.
    return {QStringLiteral("UPDATE 设置表 SET 值=:str1 where ID=%1 ").arg(id), value};
}

SettingsSaves::Write byName(const QString &name, const QString &value)
{
    // The names are the program's own constants; only the values come from the operator.
    return {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='%1' ").arg(name), value};
}

bool isWholeNumber(const QString &text)
{
    // trimmed() lets surrounding spaces pass and empty text fails. toInt accepts a sign, so "-3"
    // counts as whole here.
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

namespace SettingsSaves {

QStringList billingModes()
{
    using namespace BillingMode;
    QStringList modes;
    // The order of this list is the order the selector shows; each entry is one of BillingMode's
    // constants.
    for (const QStringView mode : {Lanchuan, Beiwan, Nanping, Qinglan, Donggang, BasePlusHours, PeriodTiers,
                                   TimedPeriod, ByDays, ByHours})
        modes.append(mode.toString());
    return modes;
}

QString basicSavedMessage()
{
    return QStringLiteral("操作完毕！");
}

QString nameSavedMessage()
{
    return QStringLiteral("修改成功~");
}

QString chargingSavedMessage()
{
    return QStringLiteral("操作完成!");
}

QString notWholeNumberMessage(const QString &caption)
{
    return QStringLiteral("“%1”必须是整数，设置没有保存。").arg(caption);
}

QString hoursPerDayTooSmallMessage()
{
    return QStringLiteral("“多少小时：”至少是1，设置没有保存。");
}

QList<Write> basicAndDevicesWrites(const BasicAndDevices &v)
{
    // The fee-explanation INSERT comes before its UPDATE and adds the row only when no row of that
    // name exists, so the UPDATE that follows always finds a row.
    return {
        byId(23, v.lotName),
        byId(4, v.defaultPrinter ? QStringLiteral("1") : QStringLiteral("2")),
        byId(1, v.ticketHeader1),
        byId(2, v.ticketHeader2),
        byId(3, v.ticketHeader3),
        byId(5, v.printerPort),
        byId(6, v.autoPrint ? QStringLiteral("1") : QStringLiteral("0")),
        byId(7, v.displayPort),
        byId(8, v.ticketFooter1),
        byId(9, v.ticketFooter2),
        byId(10, v.ticketFooter3),
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='扫描1/摄像2'"),
         v.scanner ? QStringLiteral("1") : QStringLiteral("2")},
        byName(QStringLiteral("默认车牌号"), v.defaultPlate),
        byName(QStringLiteral("管理员才能使用月卡管理"), yesNo(v.adminOnlyCards)),
        byName(QStringLiteral("进出弹出提示"), yesNo(v.popupOnInOut)),
        byName(QStringLiteral("临时卡不读取车牌号"), yesNo(v.tempCardSkipsPlate)),
        // A row of our own: databases of earlier versions do not have it yet.
        {QStringLiteral("INSERT INTO 设置表 (名称, 值) SELECT '%1', CAST(:str1 AS text)"
                        " WHERE NOT EXISTS (SELECT 1 FROM 设置表 WHERE 名称='%1')")
             .arg(SettingsStore::printFeeExplanationName()),
         yesNo(v.printFeeExplanation)},
        byName(SettingsStore::printFeeExplanationName(), yesNo(v.printFeeExplanation)),
    };
}

Write customFeeNameWrite(const QString &name)
{
    return byName(QStringLiteral("自定义费用名称"), name);
}

Write priceChangePasswordWrite(const QString &password)
{
    return byName(QStringLiteral("价格修改密码"), password);
}

QList<Write> chargingWrites(const Charging &v)
{
    return {
        byName(QStringLiteral("当天重复进入不计费"), yesNo(v.sameDayReentryFree)),
        byName(QStringLiteral("车辆进场刷卡不读取历史记录"), yesNo(v.entrySwipeSkipsHistory)),
        byId(12, v.freeMinutes),
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='几小时算一天'"), v.hoursPerDay},
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='时间段'"), v.periodHours},
        byName(QStringLiteral("计费方式"), v.billingMode),
    };
}

QString chargingRefusal(const Charging &v)
{
    // The next start reads these as whole numbers and stops at one that is not:
    // refused here, the program still starts.
    if (!isWholeNumber(v.freeMinutes))
        return notWholeNumberMessage(QStringLiteral("停留超过："));
    // The boxes are checked in the order 停留超过, 多少小时, 时间段, and only the first bad box is named:
    // "abc" typed in two boxes reports 停留超过： alone.
    if (!isWholeNumber(v.hoursPerDay))
        return notWholeNumberMessage(QStringLiteral("多少小时："));
    if (!isWholeNumber(v.periodHours))
        return notWholeNumberMessage(QStringLiteral("时 间 段："));
    // The fee computation divides by it.
    if (v.hoursPerDay.trimmed().toInt() < 1)
        return hoursPerDayTooSmallMessage();
    // Reached only when all three boxes are whole numbers and 多少小时 is at least 1. For example " 24
    // " passes after trimming, while "0" is refused by the check above.
    return {};
}

void run(Db &db, const QList<Write> &writes)
{
    // A throw from any execute skips commit(), so none of the save's earlier writes are committed.
    Transaction transaction = db.transaction();
    for (const Write &write : writes)
        db.execute(write.sql, {{QStringLiteral(":str1"), write.value}});
    transaction.commit();
}

} // namespace SettingsSaves
