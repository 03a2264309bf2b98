/*
 * Runs FeeComputation::shijian end to end against a TestDatabase and a FakeClock, checking what it
 * writes into a ReleaseForm and a ConfirmBox. Helpers insert monthly-card rows into 月卡表 and visits
 * into 数据表. They fill the form and box with lookup-* marks, so each test shows which fields the
 * computation rewrote. Cases cover lookup by card number, the same-day re-entry rule, which
 * depends on the plate's other visits, and failures that throw DbError. A failure keeps whatever
 * was written before it.
 */
#include "charging/BillingMode.h"
#include "charging/FeeComputation.h"
#include "charging/FeeMessages.h"
#include "data/Db.h"
#include "data/Settings.h"
#include "support/FakeClock.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// A short spelling for the many texts of the tables; S() is the null text.
QString S(const char *utf8 = nullptr)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

QDateTime at(int day, int hour, int minute)
{
    // All times fall in one fixed month; only day, hour and minute vary, and seconds are zero.
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

QString text(int day, int hour, int minute)
{
    // The text form stored in the database and shown on the page, with seconds always written.
    return at(day, hour, minute).toString(u"yyyy-MM-dd HH:mm:ss");
}

void addCard(Db &db, const QString &cardNo, const QString &expiry, const QVariant &balance)
{
    // Values are bound as named parameters, so a card number containing a quote is stored exactly
    // as typed.
    db.execute(QStringLiteral("insert into 月卡表 (卡号, 到期时间, 余额) values (:str1, :str2, :str3)"),
               {{QStringLiteral(":str1"), cardNo},
                {QStringLiteral(":str2"), expiry},
                {QStringLiteral(":str3"), balance}});
}

void addVisit(Db &db, const QString &plate, const QString &entry)
{
    db.execute(QStringLiteral("insert into 数据表 (车牌号, 进入时间) values (:str1, :str2)"),
               {{QStringLiteral(":str1"), plate}, {QStringLiteral(":str2"), entry}});
}

Settings settingsFor(QStringView billingMode)
{
    Settings s;
    s.billingMode = billingMode.toString();
    // Together with period 8 and no free minutes, this is the baseline every expected total
    // assumes.
    s.hoursPerDay = 24;
    s.periodHours = QStringLiteral("8");
    s.freeMinutes = 0;
    return s;
}

// The release page as the lookup leaves it for a vehicle still in the lot.
ReleaseForm pageFor(const QString &cardNo, const QString &plate, const QString &entry)
{
    ReleaseForm form;
    form.cardNo = cardNo;
    form.plate = plate;
    form.entryTime = entry;
    // Prices the expectations are worked from: hour 5, day 30, base 10.
    form.hourPrice = QStringLiteral("5");
    form.dayPrice = QStringLiteral("30");
    form.basePrice = QStringLiteral("10");
    form.customFee = QStringLiteral("0");
    // Marks that show a field was left as the lookup wrote it.
    form.hours = QStringLiteral("lookup-hours");
    form.days = QStringLiteral("lookup-days");
    form.total = QStringLiteral("lookup-total");
    return form;
}

ConfirmBox boxAfterLookup()
{
    ConfirmBox box;
    box.amountDue = QStringLiteral("lookup-due");
    box.balance = QStringLiteral("lookup-balance");
    return box;
}

} // namespace

class TestFeeComputation : public QObject
{
    Q_OBJECT

private slots:
    void monthlyCardLookup_data();
    void monthlyCardLookup();
    void sameDayLookup_data();
    void sameDayLookup();
    void failureKeepsWhatWasWritten();
    void databaseErrorStopsBeforeAnyChange();
    void firstTierFollowsTheFreeMinutesSetting();
};

void TestFeeComputation::monthlyCardLookup_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("hourPrice");
    QTest::addColumn<QString>("amountDue");
    QTest::addColumn<QString>("balance");

    // clang-format off
    QTest::newRow("valid card, released on its last day") << S("A001") << text(10, 8, 0) << at(10, 23, 0) << text(10, 8, 0) << S("15") << S("0") << S("0") << S("0") << S("120");
    // With the expiry at midnight starting day 10, a day-10 release at 23:00 is still covered:
    // prices, total and amount due become 0 and the card's balance 120 shows. Once expired, the
    // day-8 entry moves to 00:00:01 of day 11, and from there to 10:00 is 9 h × 5 = 45, with the
    // amount due left as the lookup wrote it.
    QTest::newRow("expired card, charged from the next day") << S("A001") << text(8, 9, 0) << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("120");
    // T003's expiry carries 13:45, yet the entry still moves to 00:00:01 of the next day, and its
    // balance 0 replaces the lookup balance.
    QTest::newRow("expiry stored with a time of day") << S("T003") << text(8, 9, 0) << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("0");
    QTest::newRow("quote in the card number") << S("A'1") << text(10, 8, 0) << at(10, 9, 0) << text(10, 8, 0) << S("1") << S("0") << S("0") << S("0") << S("55");
    // The quoted or-clause matches no card, so every field comes out as for an unknown card
    // number.
    QTest::newRow("card number is data, not SQL") << S("X' or '1'='1") << text(10, 8, 0) << at(10, 9, 0) << text(10, 8, 0) << S("1") << S("5") << S("5") << S("lookup-due") << S("lookup-balance");
    QTest::newRow("no monthly card") << S("Z999") << text(10, 8, 0) << at(10, 9, 0) << text(10, 8, 0) << S("1") << S("5") << S("5") << S("lookup-due") << S("lookup-balance");
    // A null balance column reaches the box as a null text.
    QTest::newRow("card without a balance") << S("B002") << text(10, 8, 0) << at(10, 9, 0) << text(10, 8, 0) << S("1") << S("0") << S("0") << S("0") << S();
    // clang-format on
}

void TestFeeComputation::monthlyCardLookup()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, entry);
    QFETCH(QDateTime, now);

    TestDatabase t;
    const QString expiry = QStringLiteral("2024-05-10 00:00:00");
    // Every card expires at midnight starting day 10, except T003, whose expiry carries a time of
    // day.
    addCard(t.db(), QStringLiteral("A001"), expiry, 120);
    addCard(t.db(), QStringLiteral("A'1"), expiry, 55);
    addCard(t.db(), QStringLiteral("B002"), expiry, QVariant());
    addCard(t.db(), QStringLiteral("T003"), QStringLiteral("2024-05-10 13:45:00"), 0);

    ReleaseForm form = pageFor(cardNo, QStringLiteral("京A12345"), entry);
    ConfirmBox box = boxAfterLookup();
    FakeClock clock(now);
    FeeComputation::shijian(t.db(), settingsFor(BillingMode::ByHours), clock, form, box);

    QTEST(form.entryTime, "entryAfter");
    QTEST(form.hours, "hours");
    QTEST(form.total, "total");
    QTEST(form.hourPrice, "hourPrice");
    QTEST(box.amountDue, "amountDue");
    QTEST(box.balance, "balance");
}

void TestFeeComputation::sameDayLookup_data()
{
    QTest::addColumn<QStringList>("otherVisits"); // "plate|entry"
    QTest::addColumn<bool>("ruleOn");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("total");

    // The quote in the plate must not stop it matching its own visits; the trailing | joins plate
    // and entry in one row string.
    const QString plate = QStringLiteral("京A'12345|");
    const QStringList morning = {plate + text(1, 8, 0)};
    // clang-format off
    QTest::newRow("re-entry released the same day is free") << morning << true << at(1, 18, 0) << QStringLiteral("0");
    // The released visit entered day 1 at 14:00; a morning visit of the same plate makes a
    // same-day release free, but a release 25 h later still pays one day.
    QTest::newRow("re-entry released 25 h later pays a day") << morning << true << at(2, 15, 0) << QStringLiteral("30");
    QTest::newRow("setting off") << morning << false << at(1, 18, 0) << QStringLiteral("30");
    QTest::newRow("first visit alone") << QStringList() << true << at(1, 18, 0) << QStringLiteral("30");
    // The same-day window starts at 00:00:01, so a visit exactly at midnight falls outside it
    // while one a second later counts.
    QTest::newRow("visit at 00:00:00 not counted") << QStringList{plate + text(1, 0, 0)} << true << at(1, 18, 0) << QStringLiteral("30");
    QTest::newRow("visit at 00:00:01 counted") << QStringList{plate + QStringLiteral("2024-05-01 00:00:01")} << true << at(1, 18, 0) << QStringLiteral("0");
    QTest::newRow("visit the evening before not counted") << QStringList{plate + QStringLiteral("2024-04-30 20:00:00")} << true << at(1, 18, 0) << QStringLiteral("30");
    // Without the quote the plate differs, so that morning visit is not the same vehicle.
    QTest::newRow("another plate's visit not counted") << QStringList{QStringLiteral("京A12345|") + text(1, 8, 0)} << true << at(1, 18, 0) << QStringLiteral("30");
    // clang-format on
}

void TestFeeComputation::sameDayLookup()
{
    QFETCH(QStringList, otherVisits);
    QFETCH(bool, ruleOn);
    QFETCH(QDateTime, now);

    TestDatabase t;
    const QString plate = QStringLiteral("京A'12345");
    // section splits at the first | into the plate and the entry time.
    for (const QString &visit : otherVisits)
        addVisit(t.db(), visit.section(u'|', 0, 0), visit.section(u'|', 1));
    // The released visit is always stored as well, so a plate with no other visits still has one
    // matching row.
    addVisit(t.db(), plate, text(1, 14, 0)); // the visit being released

    Settings settings = settingsFor(BillingMode::ByDays);
    settings.sameDayReentryFree = ruleOn;
    // No card row exists in these tests, so only the re-entry rule and the day tariff decide the
    // total.
    ReleaseForm form = pageFor(QStringLiteral("000002"), plate, text(1, 14, 0));
    ConfirmBox box = boxAfterLookup();
    FakeClock clock(now);
    FeeComputation::shijian(t.db(), settings, clock, form, box);

    QTEST(form.total, "total");
}

void TestFeeComputation::failureKeepsWhatWasWritten()
{
    TestDatabase t;
    addCard(t.db(), QStringLiteral("A001"), QStringLiteral("2024-05-10 00:00:00"), 120);
    Settings settings = settingsFor(BillingMode::ByDays);
    // Zero hours per day is refused with the message from FeeMessages::hoursPerDayInvalid(0).
    settings.hoursPerDay = 0;
    ReleaseForm form = pageFor(QStringLiteral("A001"), QStringLiteral("京A12345"), text(8, 9, 0));
    ConfirmBox box = boxAfterLookup();
    FakeClock clock(at(11, 10, 0));

    try {
        FeeComputation::shijian(t.db(), settings, clock, form, box);
        QFAIL("hours per day 0 must stop the computation");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), FeeMessages::hoursPerDayInvalid(0));
    }
    // The card step ran before the failure; the tariff wrote nothing.
    QCOMPARE(form.entryTime, QStringLiteral("2024-05-11 00:00:01"));
    QCOMPARE(box.balance, QStringLiteral("120"));
    QCOMPARE(form.hours, QStringLiteral("lookup-hours"));
    QCOMPARE(form.total, QStringLiteral("lookup-total"));
}

void TestFeeComputation::databaseErrorStopsBeforeAnyChange()
{
    TestDatabase t(TestDatabase::EmptyFile); // no tables at all
    ReleaseForm form = pageFor(QStringLiteral("A001"), QStringLiteral("京A12345"), text(1, 8, 0));
    ConfirmBox box = boxAfterLookup();
    FakeClock clock(at(1, 10, 0));

    // The first query fails on the missing tables, and the marks below show that no field changed.
    QVERIFY_THROWS_EXCEPTION(
        DbError, FeeComputation::shijian(t.db(), settingsFor(BillingMode::ByDays), clock, form, box));
    QCOMPARE(form.total, QStringLiteral("lookup-total"));
    QCOMPARE(box.balance, QStringLiteral("lookup-balance"));
}

void TestFeeComputation::firstTierFollowsTheFreeMinutesSetting()
{
    TestDatabase t;
    FakeClock clock(at(1, 9, 30));
    Settings settings = settingsFor(BillingMode::PeriodTiers);

    settings.freeMinutes = 2;
    settings.firstTierHours = QStringLiteral("2"); // as loaded: the settings window shows 2 in "停留超过"
    ReleaseForm form = pageFor(QStringLiteral("000001"), QStringLiteral("京A12345"), text(1, 8, 0));
    ConfirmBox box = boxAfterLookup();
    // Entry 08:00 and release 09:30 give a 90-minute stay, tested against a first tier of 2 hours.
    FeeComputation::shijian(t.db(), settings, clock, form, box);
    QCOMPARE(form.total, QStringLiteral("5")); // 1 h, under the first tier: hour price

    // An edited but unsaved box value reaches the next computation.
    settings.firstTierHours = QStringLiteral("0");
    form = pageFor(QStringLiteral("000001"), QStringLiteral("京A12345"), text(1, 8, 0));
    // box is reused and form rebuilt, so total starts from its lookup mark again.
    FeeComputation::shijian(t.db(), settings, clock, form, box);
    QCOMPARE(form.total, QStringLiteral("10")); // base price
}

QTEST_GUILESS_MAIN(TestFeeComputation)
#include "tst_feecomputation.moc"
