/*
 * Tests how SettingsStore fills a Settings value from the settings table. Most fields are read by
 * rank in ID order. Named fields are read by 名称 and are either parsed or mapped to switches. The
 * helpers in the anonymous namespace change rows with plain SQL, so each test can set up one case
 * before calling load, loadPositional or loadNamed. Each slot builds its own TestDatabase, so no
 * state carries from one test to the next. A value that is not a whole number must raise a DbError
 * that names the setting and the value.
 */
#include "data/Settings.h"

#include "support/TestDatabase.h"

#include <QTest>

namespace {

// Overwrites the value of the row with the given ID; an ID with no row changes nothing. The
// positional tests use this to put a value at a known rank.
void setValue(Db &db, int id, const QString &value)
{
    db.execute(QStringLiteral("update 设置表 set 值 = :v where ID = :id"),
               {{QStringLiteral(":v"), value}, {QStringLiteral(":id"), id}});
}

// Overwrites the value of every row carrying this name, which is how the named settings are
// addressed.
void setNamed(Db &db, const QString &name, const QString &value)
{
    db.execute(QStringLiteral("update 设置表 set 值 = :v where 名称 = :n"),
               {{QStringLiteral(":v"), value}, {QStringLiteral(":n"), name}});
}

// Removes the named row, so a test can check what the loader reads for a setting that has no row.
void deleteNamed(Db &db, const QString &name)
{
    db.execute(QStringLiteral("delete from 设置表 where 名称 = :n"), {{QStringLiteral(":n"), name}});
}

// Adds a row at an explicit ID. This is used to put a row at an ID the initial rows leave free,
// such as 11, or to fill a table that starts empty.
void insertRow(Db &db, int id, const QString &name, const QString &value)
{
    db.execute(QStringLiteral("insert into 设置表(ID, 名称, 值) values(:id, :n, :v)"),
               {{QStringLiteral(":id"), id}, {QStringLiteral(":n"), name}, {QStringLiteral(":v"), value}});
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // WithInitialRows gives the table the rows of a new database, so every value here is what load
    // reads before anyone edits a setting.
    void newDatabaseLoadsTheDefaults()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        const Settings s = SettingsStore::load(t.db());
        QCOMPARE(s.printMode, QStringLiteral("1"));
        QCOMPARE(s.autoPrint, false);
        QCOMPARE(s.freeMinutes, 0);
        QCOMPARE(s.captureDevice, QStringLiteral("1"));
        QCOMPARE(s.hoursPerDay, 24);
        QCOMPARE(s.periodHours, QStringLiteral("0"));
        QCOMPARE(s.billingMode, QStringLiteral("按天数计算"));
        QCOMPARE(s.sameDayReentryFree, false);
        QCOMPARE(s.entrySwipeSkipsHistory, false);
        QCOMPARE(s.tempCardSkipsPlate, false);
        QCOMPARE(s.defaultPlate, QString());
        QCOMPARE(s.priceChangePassword, QStringLiteral("731"));
        QCOMPARE(s.customFeeName, QStringLiteral("施救费"));
        QCOMPARE(s.adminOnlyCards, false);
        QCOMPARE(s.popupOnInOut, false);
        QCOMPARE(s.printFeeExplanation, false); // no row: off
        QCOMPARE(s.lotName, QStringLiteral("澜岫停车场"));
    }

    // With the initial rows the IDs run without gaps, so each field's rank equals its ID: ID 4
    // feeds printMode, 5 printerPort, 6 autoPrint, 10 ticketFooter3, 12 freeMinutes and 13
    // captureDevice.
    void positionsFollowIdOrder()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        setValue(t.db(), 1, QStringLiteral("欢迎光临"));
        setValue(t.db(), 4, QStringLiteral("2"));
        setValue(t.db(), 5, QStringLiteral("LPT1"));
        // The text "1" at rank 6 reads as autoPrint true.
        setValue(t.db(), 6, QStringLiteral("1"));
        setValue(t.db(), 10, QStringLiteral("谢谢"));
        setValue(t.db(), 12, QStringLiteral("15"));
        setValue(t.db(), 13, QStringLiteral("2"));
        const Settings s = SettingsStore::load(t.db());
        QCOMPARE(s.ticketHeader1, QStringLiteral("欢迎光临"));
        QCOMPARE(s.printMode, QStringLiteral("2"));
        QCOMPARE(s.printerPort, QStringLiteral("LPT1"));
        QCOMPARE(s.autoPrint, true);
        QCOMPARE(s.ticketFooter3, QStringLiteral("谢谢"));
        QCOMPARE(s.freeMinutes, 15);
        QCOMPARE(s.captureDevice, QStringLiteral("2"));
    }

    // With a row at ID 11 every later position moves by one: the free minutes come
    // from row 11 although the settings window saves them to row 12.
    void rowElevenShiftsThePositions()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        setValue(t.db(), 12, QStringLiteral("30"));
        // Inserted after row 12 was set to 30. Row 11 takes rank 11 and the old row 12 drops to
        // rank 13, so freeMinutes reads 7 and captureDevice reads 30.
        insertRow(t.db(), 11, QStringLiteral("旧行"), QStringLiteral("7"));
        const Settings s = SettingsStore::load(t.db());
        QCOMPARE(s.freeMinutes, 7);
        QCOMPARE(s.captureDevice, QStringLiteral("30"));
    }

    void shortTableRepeatsTheLastRow()
    {
        // This TestDatabase starts without the initial rows, so the two rows inserted below are
        // the whole table.
        TestDatabase t;
        insertRow(t.db(), 1, QStringLiteral("a"), QStringLiteral("头"));
        insertRow(t.db(), 2, QStringLiteral("b"), QStringLiteral("5"));
        const Settings s = SettingsStore::load(t.db());
        QCOMPARE(s.ticketHeader1, QStringLiteral("头"));
        // With only two rows, every rank from 2 on repeats row 2's "5". That text parses as 5 for
        // freeMinutes and stays "5" for the text fields.
        QCOMPARE(s.ticketHeader2, QStringLiteral("5"));
        QCOMPARE(s.ticketFooter3, QStringLiteral("5"));
        QCOMPARE(s.freeMinutes, 5);
        QCOMPARE(s.captureDevice, QStringLiteral("5"));
        // Every named row is missing: empty text, 0, switches off, check boxes as designed.
        QCOMPARE(s.hoursPerDay, 0);
        QCOMPARE(s.billingMode, QString());
        QCOMPARE(s.popupOnInOut, false);
        // These two switches read true when their rows are missing, while popupOnInOut reads false
        // in the same case.
        QCOMPARE(s.tempCardSkipsPlate, true);
        QCOMPARE(s.entrySwipeSkipsHistory, true);
    }

    void namedRowsMissingOrOdd()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        // A deleted 几小时算一天 row makes hoursPerDay 0 rather than an error.
        deleteNamed(t.db(), QStringLiteral("几小时算一天"));
        deleteNamed(t.db(), QStringLiteral("进出弹出提示"));
        // "maybe" is neither 是 nor 否, so this switch falls back to true.
        setNamed(t.db(), QStringLiteral("临时卡不读取车牌号"), QStringLiteral("maybe"));
        setNamed(t.db(), QStringLiteral("车辆进场刷卡不读取历史记录"), QStringLiteral("是"));
        setNamed(t.db(), QStringLiteral("当天重复进入不计费"), QStringLiteral("是"));
        // periodHours is kept as text, so "24" comes back unchanged.
        setNamed(t.db(), QStringLiteral("时间段"), QStringLiteral("24"));
        // The initial rows lack this setting, so adding it with 是 turns printFeeExplanation on.
        SettingsStore::addNamed(t.db(), SettingsStore::printFeeExplanationName(), QStringLiteral("是"));
        const Settings s = SettingsStore::load(t.db());
        QCOMPARE(s.printFeeExplanation, true);
        QCOMPARE(s.hoursPerDay, 0);
        QCOMPARE(s.popupOnInOut, false);
        QCOMPARE(s.tempCardSkipsPlate, true); // neither 是 nor 否: the designed state
        QCOMPARE(s.entrySwipeSkipsHistory, true);
        QCOMPARE(s.sameDayReentryFree, true);
        QCOMPARE(s.periodHours, QStringLiteral("24"));
    }

    // In each row, a non-zero id writes the value by position and id 0 writes it by name. The name
    // column is the text the error message must contain.
    void notANumberNamesTheSetting_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("free minutes") << 12 << QStringLiteral("停留超过") << QStringLiteral("十五");
        QTest::newRow("free minutes empty") << 12 << QStringLiteral("停留超过") << QString();
        QTest::newRow("thirteenth row") << 14 << QStringLiteral("时间段") << QStringLiteral("8h");
        QTest::newRow("hours per day") << 0 << QStringLiteral("几小时算一天") << QStringLiteral("24小时");
        // The row is there but empty: not the same as a missing row, which reads as 0.
        QTest::newRow("hours per day empty") << 0 << QStringLiteral("几小时算一天") << QString();
    }
    void notANumberNamesTheSetting()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TestDatabase t(TestDatabase::WithInitialRows);
        // id 0 selects a write by name instead of by ID.
        if (id)
            setValue(t.db(), id, value);
        else
            setNamed(t.db(), name, value);
        // Row 1 is set so the test can show what loadPositional stored before the throw.
        setValue(t.db(), 1, QStringLiteral("顶"));
        Settings s;
        try {
            // The two loaders are called separately rather than through load, so s keeps whatever
            // was read before the exception.
            SettingsStore::loadPositional(t.db(), s);
            SettingsStore::loadNamed(t.db(), s);
            // Reached only if neither loader threw.
            QFAIL("a value that is not a whole number was accepted");
        } catch (const DbError &error) {
            // The message must carry the setting's name; the value is checked on the next line.
            QVERIFY2(error.message().contains(name), qPrintable(error.message()));
            QVERIFY(error.message().contains(value));
        }
        // ticketHeader1 is rank 1, read before any failing rank or named row, so it holds 顶 in
        // every data row.
        QCOMPARE(s.ticketHeader1, QStringLiteral("顶")); // loaded before the failure
    }

    void damagedTableFailsTheLoad()
    {
        // The loader walks every row of the table, and a damaged page among the
        // rows after the thirteenth must not pass for the end of the table.
        TestDatabase t(TestDatabase::WithInitialRows);
        // Adds 5000 rows of long text in 值, so the table covers many pages beyond the first
        // thirteen rows for damageTheMiddle to corrupt.
        t.fill(QStringLiteral("设置表"), QStringLiteral("值"),
               QStringLiteral("x || '%1'").arg(QString(100, u'x')), 5000);
        t.damageTheMiddle();
        // If setting up the damage already failed, stop here rather than report a second,
        // misleading failure.
        if (QTest::currentTestFailed())
            return;
        // load must throw DbError instead of stopping quietly at the damaged page as if the table
        // ended there.
        QVERIFY_THROWS_EXCEPTION(DbError, SettingsStore::load(t.db()));
    }

    void addNamedKeepsAnExistingValue()
    {
        TestDatabase t(TestDatabase::WithInitialRows);
        setNamed(t.db(), QStringLiteral("计费方式"), QStringLiteral("按小时计算"));
        // The row already exists, so addNamed leaves 按小时计算 in place instead of writing 按天数计算.
        SettingsStore::addNamed(t.db(), QStringLiteral("计费方式"), QStringLiteral("按天数计算"));
        SettingsStore::addNamed(t.db(), QStringLiteral("新设置"), QStringLiteral("是"));
        QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("计费方式")), QStringLiteral("按小时计算"));
        QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("新设置")), QStringLiteral("是"));
        // namedValue gives a null QString for a name that has no row.
        QCOMPARE(SettingsStore::namedValue(t.db(), QStringLiteral("没有这行")), QString());
    }
};

// The tests use no widgets, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
