/*
 * Checks how settings are saved. It checks the exact list of parameterised statements each save
 * builds, and that running them stores values the next load reads back. It also checks that quotes
 * and SQL-like text are stored as plain data, that a statement failing part way leaves every row
 * as it was, and that chargingRefusal judges the charging numbers without a database. The database
 * tests build Write lists with basicAndDevicesWrites, chargingWrites or the single-write helpers
 * and execute them with run on a TestDatabase seeded with initial rows. They then reopen it and
 * read back through SettingsStore.
 */
#include "admin/SettingsSaves.h"
#include "data/Settings.h"

#include "support/TestDatabase.h"

#include <QTest>

using namespace SettingsSaves;

namespace {

// Reads one row's 值 by its ID, bound as :id, for rows the test knows by number rather than by
// name; textOf turns the scalar into text.
QString value(Db &db, int id)
{
    return textOf(
        db.scalar(QStringLiteral("select 值 from 设置表 where ID=:id"), {{QStringLiteral(":id"), id}}));
}

// Gives every text field its own value and sets each flag so that the expected statements below
// show how true and false are encoded. The apostrophe in the lot name shows that the value travels
// as the :str1 parameter, not inside the SQL text.
BasicAndDevices distinctValues()
{
    BasicAndDevices v;
    v.lotName = QStringLiteral("O'Brien 停车场");
    v.defaultPrinter = false;
    v.ticketHeader1 = QStringLiteral("顶1");
    v.ticketHeader2 = QStringLiteral("顶2");
    v.ticketHeader3 = QStringLiteral("顶3");
    v.printerPort = QStringLiteral("LPT2");
    v.autoPrint = true;
    v.displayPort = QStringLiteral("COM2");
    v.ticketFooter1 = QStringLiteral("底1");
    v.ticketFooter2 = QStringLiteral("底2");
    v.ticketFooter3 = QStringLiteral("底3");
    v.scanner = false;
    v.defaultPlate = QStringLiteral("粤B");
    v.adminOnlyCards = true;
    v.popupOnInOut = true;
    v.tempCardSkipsPlate = false;
    v.printFeeExplanation = true;
    return v;
}

// The three numbers stay strings, as the window passes them, because chargingRefusal checks them
// as text before anything is written.
Charging chargingValues()
{
    Charging v;
    v.sameDayReentryFree = true;
    v.entrySwipeSkipsHistory = false;
    v.freeMinutes = QStringLiteral("15");
    v.hoursPerDay = QStringLiteral("12");
    v.periodHours = QStringLiteral("8");
    v.billingMode = QStringLiteral("按小时计算");
    return v;
}

} // namespace

class TestSettingsSaves : public QObject
{
    Q_OBJECT

private slots:
    void basicAndDevicesRunInTheirOrder();
    void chargingRunsInItsOrder();
    void savedValuesAreLoadedAtTheNextStart();
    void freshSystemSavedUnchangedKeepsItsValues();
    void aQuoteIsData();
    void singleSaves();
    void failingStatementLeavesNothing_data();
    void failingStatementLeavesNothing();
    void chargingNumbersAreCheckedFirst_data();
    void chargingNumbersAreCheckedFirst();
};

void TestSettingsSaves::basicAndDevicesRunInTheirOrder()
{
    // Statement texts are compared character for character, trailing space included, so the few
    // statements written without that space are spelled out in full below rather than built from
    // these templates.
    const QString byId = QStringLiteral("UPDATE 设置表 SET 值=:str1 where ID=%1 ");
    const QString byName = QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='%1' ");
    // The order is part of what is checked. The lot name (ID 23) comes first, then IDs 4, 1–3 and
    // 5–10, then the rows found by name. defaultPrinter false gives "2" in ID 4, autoPrint true
    // gives "1" in ID 6 and scanner false gives "2"; the other flags give 是 or 否. The
    // fee-explanation row gets a conditional INSERT before its UPDATE, so a database lacking that
    // row gains it, and one that has it is only updated.
    const QList<Write> expected = {
        {byId.arg(23), QStringLiteral("O'Brien 停车场")},
        {byId.arg(4), QStringLiteral("2")},
        {byId.arg(1), QStringLiteral("顶1")},
        {byId.arg(2), QStringLiteral("顶2")},
        {byId.arg(3), QStringLiteral("顶3")},
        {byId.arg(5), QStringLiteral("LPT2")},
        {byId.arg(6), QStringLiteral("1")},
        {byId.arg(7), QStringLiteral("COM2")},
        {byId.arg(8), QStringLiteral("底1")},
        {byId.arg(9), QStringLiteral("底2")},
        {byId.arg(10), QStringLiteral("底3")},
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='扫描1/摄像2'"), QStringLiteral("2")},
        {byName.arg(QStringLiteral("默认车牌号")), QStringLiteral("粤B")},
        {byName.arg(QStringLiteral("管理员才能使用月卡管理")), QStringLiteral("是")},
        {byName.arg(QStringLiteral("进出弹出提示")), QStringLiteral("是")},
        {byName.arg(QStringLiteral("临时卡不读取车牌号")), QStringLiteral("否")},
        {QStringLiteral("INSERT INTO 设置表 (名称, 值) SELECT '收费小票打印计费说明', CAST(:str1 AS text)"
                        " WHERE NOT EXISTS (SELECT 1 FROM 设置表 WHERE 名称='收费小票打印计费说明')"),
         QStringLiteral("是")},
        {byName.arg(QStringLiteral("收费小票打印计费说明")), QStringLiteral("是")},
    };
    QCOMPARE(basicAndDevicesWrites(distinctValues()), expected);
}

void TestSettingsSaves::chargingRunsInItsOrder()
{
    const QString byName = QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='%1' ");
    // freeMinutes goes to the row with ID 12; the other five rows are found by name, two of them
    // in statements without the trailing space.
    const QList<Write> expected = {
        {byName.arg(QStringLiteral("当天重复进入不计费")), QStringLiteral("是")},
        {byName.arg(QStringLiteral("车辆进场刷卡不读取历史记录")), QStringLiteral("否")},
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where ID=12 "), QStringLiteral("15")},
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='几小时算一天'"), QStringLiteral("12")},
        {QStringLiteral("UPDATE 设置表 SET 值=:str1 where 名称='时间段'"), QStringLiteral("8")},
        {byName.arg(QStringLiteral("计费方式")), QStringLiteral("按小时计算")},
    };
    QCOMPARE(chargingWrites(chargingValues()), expected);
}

void TestSettingsSaves::savedValuesAreLoadedAtTheNextStart()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    // Every group is saved, then the database is reopened so the load runs on a fresh connection,
    // as at the next start.
    run(t.db(), basicAndDevicesWrites(distinctValues()));
    run(t.db(), chargingWrites(chargingValues()));
    run(t.db(),
        {customFeeNameWrite(QStringLiteral("拖车费")), priceChangePasswordWrite(QStringLiteral("999"))});
    t.reopen();

    const Settings s = SettingsStore::load(t.db());
    QCOMPARE(s.lotName, QStringLiteral("O'Brien 停车场"));
    // printMode and captureDevice read back "2", the encodings written for defaultPrinter and
    // scanner set to false.
    QCOMPARE(s.printMode, QStringLiteral("2"));
    QCOMPARE(QStringList({s.ticketHeader1, s.ticketHeader2, s.ticketHeader3}),
             QStringList({QStringLiteral("顶1"), QStringLiteral("顶2"), QStringLiteral("顶3")}));
    QCOMPARE(QStringList({s.ticketFooter1, s.ticketFooter2, s.ticketFooter3}),
             QStringList({QStringLiteral("底1"), QStringLiteral("底2"), QStringLiteral("底3")}));
    QCOMPARE(s.printerPort, QStringLiteral("LPT2"));
    QCOMPARE(s.autoPrint, true);
    QCOMPARE(s.displayPort, QStringLiteral("COM2"));
    QCOMPARE(s.captureDevice, QStringLiteral("2"));
    QCOMPARE(s.defaultPlate, QStringLiteral("粤B"));
    QCOMPARE(s.adminOnlyCards, true);
    QCOMPARE(s.popupOnInOut, true);
    QCOMPARE(s.tempCardSkipsPlate, false);
    QCOMPARE(s.printFeeExplanation, true); // a row the new database did not have
    QCOMPARE(s.sameDayReentryFree, true);
    QCOMPARE(s.entrySwipeSkipsHistory, false);
    // The text "15" written to ID 12 comes back both as the whole number freeMinutes and as the
    // text firstTierHours.
    QCOMPARE(s.freeMinutes, 15);
    QCOMPARE(s.firstTierHours, QStringLiteral("15"));
    QCOMPARE(s.hoursPerDay, 12);
    QCOMPARE(s.periodHours, QStringLiteral("8"));
    QCOMPARE(s.billingMode, QStringLiteral("按小时计算"));
    QCOMPARE(s.customFeeName, QStringLiteral("拖车费"));
    QCOMPARE(s.priceChangePassword, QStringLiteral("999"));

    // Saved again, switched off: still one row, now "否".
    BasicAndDevices off = distinctValues();
    // On this second save the row already exists, so the NOT EXISTS insert adds nothing and the
    // update alone turns it to 否; the count of 1 shows no duplicate row was made.
    off.printFeeExplanation = false;
    run(t.db(), basicAndDevicesWrites(off));
    QCOMPARE(t.db()
                 .scalar(QStringLiteral("select count(*) from 设置表 where 名称='收费小票打印计费说明'"))
                 .toInt(),
             1);
    QCOMPARE(SettingsStore::load(t.db()).printFeeExplanation, false);
}

void TestSettingsSaves::freshSystemSavedUnchangedKeepsItsValues()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    const Settings before = SettingsStore::load(t.db());
    BasicAndDevices v; // the window as designed: "默认打印机" and "扫描仪"
    v.lotName = before.lotName;
    // Only the lot name is taken from the database; every other field keeps the default of a
    // default-constructed BasicAndDevices.
    run(t.db(), basicAndDevicesWrites(v));
    // These three checks pin how those defaults encode: the default printer gives "1" in ID 4, the
    // scanner gives "1" in ID 13, and autoPrint off gives "0" in ID 6.
    QCOMPARE(value(t.db(), 4), QStringLiteral("1"));
    QCOMPARE(value(t.db(), 13), QStringLiteral("1")); // the row named "扫描1/摄像2"
    QCOMPARE(value(t.db(), 6), QStringLiteral("0"));
}

void TestSettingsSaves::aQuoteIsData()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    Charging v = chargingValues();
    // Text full of quotes and SQL keywords. Because the save binds it as :str1, the 计费方式 row
    // stores it verbatim and 自定义费用名称 keeps its initial 施救费.
    v.billingMode = QStringLiteral("x' where 名称='计费方式' or '1'='1");
    run(t.db(), chargingWrites(v));
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("计费方式")), v.billingMode);
    // Only the one row changed.
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("自定义费用名称")), QStringLiteral("施救费"));

    const QString name = QStringLiteral("费'); delete from 设置表; --");
    run(t.db(), {customFeeNameWrite(name)});
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("自定义费用名称")), name);
    // More than 20 rows remaining shows that the delete text inside the value was never executed.
    QVERIFY(t.db().scalar(QStringLiteral("select count(*) from 设置表")).toInt() > 20);
}

void TestSettingsSaves::singleSaves()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    run(t.db(), {customFeeNameWrite(QStringLiteral("拖车费"))});
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("自定义费用名称")), QStringLiteral("拖车费"));
    // A single write touches only its own row: the password keeps its initial 731 after the fee
    // name is saved.
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("价格修改密码")), QStringLiteral("731"));
    run(t.db(), {priceChangePasswordWrite(QStringLiteral("0731"))});
    // "0731" reads back with its leading zero, so the value is kept as text.
    QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("价格修改密码")), QStringLiteral("0731"));
}

void TestSettingsSaves::failingStatementLeavesNothing_data()
{
    // Each case makes one value 300 characters long. In the basic save that is ticketFooter3, the
    // eleventh statement after ten that succeed; in the charging save it is billingMode, the sixth
    // and last.
    QTest::addColumn<bool>("chargingSave");
    // The column takes 255 characters: a longer value fails late in the save.
    QTest::newRow("basic: the eleventh statement fails") << false;
    QTest::newRow("charging: the last statement fails") << true;
}

void TestSettingsSaves::failingStatementLeavesNothing()
{
    QFETCH(bool, chargingSave);
    // The checks after reopening cover fields of both groups, so the same assertions serve either
    // case: run is expected to undo every earlier statement of the list when one throws DbError.
    TestDatabase t(TestDatabase::WithInitialRows);
    const QString tooLong(300, QLatin1Char('x'));
    if (chargingSave) {
        Charging v = chargingValues();
        v.billingMode = tooLong;
        QVERIFY_THROWS_EXCEPTION(DbError, run(t.db(), chargingWrites(v)));
    } else {
        BasicAndDevices v = distinctValues();
        v.ticketFooter3 = tooLong;
        QVERIFY_THROWS_EXCEPTION(DbError, run(t.db(), basicAndDevicesWrites(v)));
    }
    t.reopen();
    // Each expected value is the seeded initial one, e.g. freeMinutes 0 and printMode "1", not the
    // one from distinctValues or chargingValues.
    const Settings s = SettingsStore::load(t.db());
    QCOMPARE(s.lotName, QStringLiteral("澜岫停车场"));
    QCOMPARE(s.printMode, QStringLiteral("1"));
    QCOMPARE(s.ticketFooter2, QString());
    QCOMPARE(s.sameDayReentryFree, false);
    QCOMPARE(s.freeMinutes, 0);
    QCOMPARE(s.billingMode, QStringLiteral("按天数计算"));
}

void TestSettingsSaves::chargingNumbersAreCheckedFirst_data()
{
    // Each row gives the three charging numbers and the message chargingRefusal must return; an
    // empty refusal means the values are accepted.
    QTest::addColumn<QString>("freeMinutes");
    QTest::addColumn<QString>("hoursPerDay");
    QTest::addColumn<QString>("periodHours");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("all whole numbers") << "0"
                                       << "24"
                                       << "0" << QString();
    // Emptied, lettered and decimal values are all refused with the not-whole-number message
    // carrying the label of the field at fault.
    QTest::newRow("free minutes emptied") << ""
                                          << "24"
                                          << "0" << notWholeNumberMessage(QStringLiteral("停留超过："));
    QTest::newRow("letters in hours per day") << "0"
                                              << "2a"
                                              << "0" << notWholeNumberMessage(QStringLiteral("多少小时："));
    QTest::newRow("decimal hours per day") << "0"
                                           << "1.5"
                                           << "0" << notWholeNumberMessage(QStringLiteral("多少小时："));
    QTest::newRow("period emptied") << "0"
                                    << "24"
                                    << "" << notWholeNumberMessage(QStringLiteral("时 间 段："));
    // Zero is accepted for free minutes and period but not for hours per day, which has its own
    // message.
    QTest::newRow("zero hours per day") << "0"
                                        << "0"
                                        << "0" << hoursPerDayTooSmallMessage();
}

// No database is opened: chargingRefusal judges the values alone, so it can run before the writes
// are built.
void TestSettingsSaves::chargingNumbersAreCheckedFirst()
{
    QFETCH(QString, freeMinutes);
    QFETCH(QString, hoursPerDay);
    QFETCH(QString, periodHours);
    QFETCH(QString, refusal);
    Charging v = chargingValues();
    v.freeMinutes = freeMinutes;
    v.hoursPerDay = hoursPerDay;
    v.periodHours = periodHours;
    QCOMPARE(chargingRefusal(v), refusal);
}

// Runs the slots without a GUI application; the moc include is needed because TestSettingsSaves
// declares Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestSettingsSaves)
#include "tst_SettingsSaves.moc"
