#pragma once

#include "data/Db.h"

#include <QList>
#include <QString>

// The save buttons of the settings window. Each save writes its rows of 设置表 in
// one transaction: every value of the save is stored, or none when a statement
// fails (the DbError carries the database's text).
namespace SettingsSaves {

// One statement of a save: its text and the value bound as :str1.
struct Write
{
    QString sql;
    QString value;

    bool operator==(const Write &) const = default;
};

// The values of the tabs "基础设置" and "外接设置", which are saved together
// whichever of the two save buttons was pressed.
struct BasicAndDevices
{
    QString lotName;
    bool defaultPrinter = true; // "默认打印机"; else "直接写端口"
    QString ticketHeader1, ticketHeader2, ticketHeader3;
    QString printerPort;
    bool autoPrint = false;
    QString displayPort;
    QString ticketFooter1, ticketFooter2, ticketFooter3;
    bool scanner = true; // "扫描仪"; else "摄像头"
    QString defaultPlate;
    bool adminOnlyCards = false;
    bool popupOnInOut = false;
    bool tempCardSkipsPlate = true;
    bool printFeeExplanation = false; // "收费小票打印计费说明"
};

// The values of the tab "收费设置", as typed.
struct Charging
{
    bool sameDayReentryFree = false;
    bool entrySwipeSkipsHistory = true;
    QString freeMinutes; // "停留超过："
    QString hoursPerDay; // "多少小时："
    QString periodHours; // "时 间 段："
    QString billingMode; // "计费方式："
};

// The billing modes in the order the selector "计费方式：" lists them.
QStringList billingModes();

QString basicSavedMessage(); // "操作完毕！"
QString nameSavedMessage(); // "修改成功~", the fee name and the price password
QString chargingSavedMessage(); // "操作完成!"
// A number the next start reads as a whole number, refused before anything is stored.
QString notWholeNumberMessage(const QString &caption);
QString hoursPerDayTooSmallMessage();

// The statements of each save, in the order they run.
QList<Write> basicAndDevicesWrites(const BasicAndDevices &values);
Write customFeeNameWrite(const QString &name);
Write priceChangePasswordWrite(const QString &password);
QList<Write> chargingWrites(const Charging &values);

// Empty text when the typed numbers can be stored: "停留超过：" and "时 间 段："
// whole numbers, "多少小时：" a whole number of at least 1. Otherwise the refusal.
QString chargingRefusal(const Charging &values);

// Runs the writes in order in one transaction. Throws DbError.
void run(Db &db, const QList<Write> &writes);

} // namespace SettingsSaves
