#pragma once

#include <QString>

class Db;

// The run-time configuration loaded from 设置表 once after login. Member names
// are the names the rest of the program uses for each setting.
struct Settings
{
    // Read by position in ID order (rows ID 1..10, 12, then the scanner/camera row).
    QString ticketHeader1, ticketHeader2, ticketHeader3;
    QString printMode; // "1" default printer, "2" straight to printerPort
    QString printerPort;
    bool autoPrint = false;
    QString displayPort;
    QString ticketFooter1, ticketFooter2, ticketFooter3;
    int freeMinutes = 0;
    // The text of the settings window's box "停留超过：", which some billing modes
    // read as it stands: loaded as freeMinutes, then what the box shows, saved or not.
    QString firstTierHours = QStringLiteral("0");
    QString captureDevice; // "1" scanner, "2" camera

    // Read by name.
    int hoursPerDay = 0;
    QString periodHours; // kept as text: some billing modes compare it with "24"
    QString billingMode;
    bool sameDayReentryFree = false;
    // The two check boxes keep their designed (ticked) state when the row holds
    // neither "是" nor "否", as the settings window shows them.
    bool entrySwipeSkipsHistory = true;
    bool tempCardSkipsPlate = true;
    QString defaultPlate;
    QString priceChangePassword;
    QString customFeeName;
    bool adminOnlyCards = false;
    bool popupOnInOut = false;

    // Row ID 23; the login reads it before the rest, load() fills it too.
    QString lotName;
};

namespace SettingsStore {

// Row names and IDs of 设置表.
inline constexpr int LotNameId = 23;
inline constexpr int FreeMinutesId = 12;
QString captureDeviceName(); // "扫描1/摄像2"
QString hoursPerDayName(); // "几小时算一天"
QString periodHoursName(); // "时间段"
QString billingModeName(); // "计费方式"

// Positional part (rows in ID order), then the named part. A whole-number value
// that is not one throws DbError naming the setting; the values before it stay set.
void loadPositional(Db &db, Settings &settings);
void loadNamed(Db &db, Settings &settings);
Settings load(Db &db);

QString lotName(Db &db); // 值 of row ID 23, empty when there is none

// A named row: its value, or empty text when the row is missing.
QString namedValue(Db &db, const QString &name);
// Inserts the named row with `value` when no row of that name exists.
void addNamed(Db &db, const QString &name, const QString &value);

} // namespace SettingsStore
