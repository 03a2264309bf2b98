/*
 * Exercises FeeRules::compute directly, with no database. Each call takes FeeSettings, an optional
 * MonthlyCardRow, the count of same-day visit rows and the release time as a WallTime, and
 * rewrites FeeFields in place. The fields start with lookup-* marks, so each test shows which of
 * hours, days, total, amount due and balance a rule wrote and which it left alone. Tables cover
 * the generic billing modes, the five site modes, the monthly card, same-day re-entry, unknown
 * modes and errors that throw DbError after keeping what was already written. A seeded random
 * sweep then feeds it odd inputs.
 */
#include "charging/BillingMode.h"
#include "charging/FeeMessages.h"
#include "charging/FeeRules.h"
#include "data/DbError.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

namespace {

// A short spelling for the many texts of the tables; S() is the null text.
QString S(const char *utf8 = nullptr)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Day 1 is 2024-05-01.
QString text(int day, int hour, int minute, int second = 0)
{
    // Seconds default to 0, and the text form always carries them.
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second)).toString(u"yyyy-MM-dd HH:mm:ss");
}

QDateTime at(int day, int hour, int minute, int second = 0, int msec = 0)
{
    // The millisecond field lets edge rows land just short of a whole hour.
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second, msec));
}

QString mode(QStringView name)
{
    // BillingMode names are views; the settings hold a QString copy.
    return name.toString();
}

// What the release lookup leaves before the computation: the marks show whether a
// rule wrote a field or left it alone.
FeeFields pageWith(const QString &entry, const QString &hour, const QString &day, const QString &base)
{
    // Only customFee starts at a real value, 0; entry and the three prices come from the caller.
    FeeFields f;
    f.entryTime = entry;
    f.hourPrice = hour;
    f.dayPrice = day;
    f.basePrice = base;
    f.customFee = QStringLiteral("0");
    f.hours = QStringLiteral("lookup-hours");
    f.days = QStringLiteral("lookup-days");
    f.total = QStringLiteral("lookup-total");
    f.amountDue = QStringLiteral("lookup-due");
    f.balance = QStringLiteral("lookup-balance");
    return f;
}

FeeSettings settingsFor(const QString &billingMode, const QString &periodHours = QStringLiteral("8"),
                        qint64 freeMinutes = 0, const QString &firstTierHours = QStringLiteral("0"))
{
    // Defaults are 24 hours per day, period 8, no free minutes and first tier 0;
    // sameDayReentryFree is not set here.
    FeeSettings s;
    s.billingMode = billingMode;
    s.hoursPerDay = 24;
    s.periodHours = periodHours;
    s.freeMinutes = freeMinutes;
    s.firstTierHours = firstTierHours;
    return s;
}

WallTime wall(const QDateTime &value)
{
    // Goes through FeeRules::wallTimeOf, which yields a WallTime directly, unlike
    // WallTime::fromDateTime, which returns an optional.
    return FeeRules::wallTimeOf(value);
}

} // namespace

class TestFeeRules : public QObject
{
    Q_OBJECT

private slots:
    void genericTariffs_data();
    void genericTariffs();
    void siteTariffs_data();
    void siteTariffs();
    void freeStayShortcutLeavesHours_data();
    void freeStayShortcutLeavesHours();
    void monthlyCard_data();
    void monthlyCard();
    void sameDayReentry_data();
    void sameDayReentry();
    void sameDayWindowCoversTheEntryDay();
    void fallbackKeepsLoadedValues_data();
    void fallbackKeepsLoadedValues();
    void errorsStopWithWrittenFieldsKept_data();
    void errorsStopWithWrittenFieldsKept();
    void sweepNeverCrashesNorWraps();
};

void TestFeeRules::genericTariffs_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<QString>("periodHours");
    QTest::addColumn<qint64>("freeMinutes");
    QTest::addColumn<QString>("firstTierHours");
    QTest::addColumn<QString>("hourPrice");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("total");

    const QString byDays = mode(BillingMode::ByDays);
    const QString byHours = mode(BillingMode::ByHours);
    const QString timed = mode(BillingMode::TimedPeriod);
    const QString tiers = mode(BillingMode::PeriodTiers);
    const QString basePlus = mode(BillingMode::BasePlusHours);
    // p8, p24 and p4 are period hours, h5 and h2 hour prices, t0 and t2 first-tier hours.
    const QString p8 = QStringLiteral("8"), p24 = QStringLiteral("24"), p4 = QStringLiteral("4");
    const QString h5 = QStringLiteral("5"), h2 = QStringLiteral("2"), t0 = QStringLiteral("0"),
                  t2 = QStringLiteral("2");

    // Worked examples: hour price 5 (2 where given), day price 30, base price 10.
    // clang-format off
    QTest::newRow("days: 2.5 h is one day") << byDays << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 10, 30) << S("2") << S("1") << S("30");
    // Day mode: 2 h 30 min shows 2 hours but charges the whole day price 30. At 30 h, period 8
    // gives 1 day (30) and period 24 gives 2 days (60).
    QTest::newRow("days: 30 h, period 8, part-day free") << byDays << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 14, 0) << S("30") << S("1") << S("30");
    QTest::newRow("days: 30 h, period 24, started day counts") << byDays << p24 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 14, 0) << S("30") << S("2") << S("60");
    // 47 h with period 24 stays at 2 days, and with period 8 the edge row keeps it at 1.
    QTest::newRow("days: 47 h, period 24") << byDays << p24 << 0LL << t0 << h5 << text(1, 8, 0) << at(3, 7, 59) << S("47") << S("2") << S("60");
    // Free minutes do not apply in the day mode: 10 minutes with 15 free still costs 30.
    QTest::newRow("days: free minutes ignored") << byDays << p8 << 15LL << t0 << h5 << text(1, 8, 0) << at(1, 8, 10) << S("1") << S("1") << S("30");
    // Under an hour still shows 1 hour and costs one hour price, 5.
    QTest::newRow("hours: 40 min shows 1 hour") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 8, 40) << S("1") << S("1") << S("5");
    // In the hours mode a stay under freeMinutes costs 0, although hours still shows 1.
    QTest::newRow("hours: under free minutes") << byHours << p8 << 15LL << t0 << h5 << text(1, 8, 0) << at(1, 8, 10) << S("1") << S("1") << S("0");
    // Whole hours are counted down: 9 h 20 min is 9 × 5 = 45.
    QTest::newRow("hours: 9 h 20 min") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 17, 20) << S("9") << S("1") << S("45");
    // At exactly 24 h the hours mode still multiplies, 24 × 5 = 120, above the day price.
    QTest::newRow("hours: 24 h at hour price") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 8, 0) << S("24") << S("1") << S("120");
    // Past 24 h the hours mode charges days as the day mode does: period 8 gives 1 day at 30,
    // period 24 gives 2 days at 60.
    QTest::newRow("hours: 30 h, period 8") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 14, 0) << S("30") << S("1") << S("30");
    QTest::newRow("hours: 30 h, period 24") << byHours << p24 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 14, 0) << S("30") << S("2") << S("60");
    // Timed mode: a 5 h stay costs the hour price plus the base, 5 + 10 = 15, and 11 h costs the
    // day price 30.
    QTest::newRow("timed: 5 h, hour + base") << timed << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 13, 0) << S("5") << S("1") << S("15");
    QTest::newRow("timed: 11 h, day price") << timed << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 19, 0) << S("11") << S("1") << S("30");
    // 30 h costs 60 and 33 h costs 90, with days shown as 2 in both; the 9 h remainder at 33 h
    // reaches period 8 and adds another day price.
    QTest::newRow("timed: 30 h, remainder under period") << timed << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 14, 0) << S("30") << S("2") << S("60");
    QTest::newRow("timed: 33 h, remainder reaches period") << timed << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 17, 0) << S("33") << S("2") << S("90");
    // Tiers with first tier 2: a 1.5 h stay pays the hour price 5, 5 h the base 10 and 12 h the
    // day price 30.
    QTest::newRow("tiers: 1.5 h, hour price") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(1, 9, 30) << S("1") << S("1") << S("5");
    QTest::newRow("tiers: 5 h, base price") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(1, 13, 0) << S("5") << S("1") << S("10");
    QTest::newRow("tiers: 12 h, day price") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(1, 20, 0) << S("12") << S("1") << S("30");
    // Past a day the same tiers apply to the part after 24 h: 25 h is 30 + 5, 29 h is 30 + 10 and
    // 34 h is 30 + 30.
    QTest::newRow("tiers: 25 h, day + hour") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(2, 9, 0) << S("25") << S("2") << S("35");
    QTest::newRow("tiers: 29 h, day + base") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(2, 13, 0) << S("29") << S("2") << S("40");
    QTest::newRow("tiers: 34 h, two days") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(2, 18, 0) << S("34") << S("2") << S("60");
    QTest::newRow("tiers: 48 h, whole days only") << tiers << p8 << 0LL << t2 << h5 << text(1, 8, 0) << at(3, 8, 0) << S("48") << S("3") << S("60");
    // Base plus hours with period 4 and hour price 2: 3 h is only the base 10, 7.5 h is 10 + 3 × 2
    // = 16 and 25 h is 10 + 21 × 2 = 52.
    QTest::newRow("base+hours: 3 h, base") << basePlus << p4 << 0LL << t0 << h2 << text(1, 8, 0) << at(1, 11, 0) << S("3") << S("1") << S("10");
    QTest::newRow("base+hours: 7.5 h") << basePlus << p4 << 0LL << t0 << h2 << text(1, 8, 0) << at(1, 15, 30) << S("7") << S("1") << S("16");
    QTest::newRow("base+hours: 25 h") << basePlus << p4 << 0LL << t0 << h2 << text(1, 8, 0) << at(2, 9, 0) << S("25") << S("2") << S("52");

    // Edges.
    QTest::newRow("days: 59 min charges a day") << byDays << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 8, 59, 59, 999) << S("1") << S("1") << S("30");
    // 59 min 59.999 s in the day mode is already a full day, 30. In the hours mode exactly 2 h is
    // 2 × 5 = 10, while 1 ms less is 1 hour, 5.
    QTest::newRow("hours: exactly 2 h is 2") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 10, 0) << S("2") << S("1") << S("10");
    QTest::newRow("hours: a millisecond short of 2 h is 1") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(1, 9, 59, 59, 999) << S("1") << S("1") << S("5");
    // At 25 h the hours mode again switches to days: period 8 gives one day, period 24 gives two.
    QTest::newRow("hours: 25 h, period 8, one day") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 9, 0) << S("25") << S("1") << S("30");
    QTest::newRow("hours: 25 h, period 24, two days") << byHours << p24 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 9, 0) << S("25") << S("2") << S("60");
    QTest::newRow("days: 47 h, period 8, part-day free") << byDays << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(3, 7, 59) << S("47") << S("1") << S("30");
    // Exactly 24 h with period 24 is a single day, 30.
    QTest::newRow("days: 24 h, period 24, copies day price") << byDays << p24 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 8, 0) << S("24") << S("1") << S("30");
    // An entry after the release time is measured by the size of the gap, so 30 h ahead costs what
    // 30 h behind does, 60.
    QTest::newRow("days: future entry counts like a past one") << byDays << p24 << 0LL << t0 << h5 << text(2, 14, 0) << at(1, 8, 0) << S("30") << S("2") << S("60");
    QTest::newRow("hours: future entry under an hour") << byHours << p8 << 0LL << t0 << h5 << text(1, 8, 40) << at(1, 8, 0) << S("1") << S("1") << S("5");
    // In the timed mode exactly 24 h already shows 2 days and costs 60.
    QTest::newRow("timed: 24 h exactly, two days shown") << timed << p8 << 0LL << t0 << h5 << text(1, 8, 0) << at(2, 8, 0) << S("24") << S("2") << S("60");
    // A 1-minute stay within 2 free minutes shows 0 hours and costs 0 in the tier mode.
    QTest::newRow("tiers: free stay under first tier minutes") << tiers << p8 << 2LL << t2 << h5 << text(1, 8, 0) << at(1, 8, 1) << S("0") << S("1") << S("0");
    // A date-alone entry counts from midnight: to 03:00 is 3 h × 5 = 15.
    QTest::newRow("entry given as a date alone") << byHours << p8 << 0LL << t0 << h5 << QStringLiteral("2024-05-01") << at(1, 3, 0) << S("3") << S("1") << S("15");
    // clang-format on
}

void TestFeeRules::genericTariffs()
{
    QFETCH(QString, billingMode);
    QFETCH(QString, periodHours);
    QFETCH(qint64, freeMinutes);
    QFETCH(QString, firstTierHours);
    QFETCH(QString, hourPrice);
    QFETCH(QString, entry);
    QFETCH(QDateTime, now);

    FeeFields f = pageWith(entry, hourPrice, QStringLiteral("30"), QStringLiteral("10"));
    // No card and a single visit row, so neither the card rule nor same-day re-entry affects these
    // rows.
    FeeRules::compute(settingsFor(billingMode, periodHours, freeMinutes, firstTierHours), std::nullopt, 1,
                      wall(now), f);

    QTEST(f.hours, "hours");
    QTEST(f.days, "days");
    QTEST(f.total, "total");
    // The generic modes leave entry, hour price, amount due and balance as they found them.
    QCOMPARE(f.entryTime, entry);
    QCOMPARE(f.hourPrice, hourPrice);
    QCOMPARE(f.amountDue, QStringLiteral("lookup-due"));
    QCOMPARE(f.balance, QStringLiteral("lookup-balance"));
}

void TestFeeRules::siteTariffs_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<QString>("prices"); // hour, day, base
    QTest::addColumn<QString>("customFee");
    QTest::addColumn<qint64>("freeMinutes");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("total");

    const QString beiwan = mode(BillingMode::Beiwan);
    const QString nanping = mode(BillingMode::Nanping);
    const QString lanchuan = mode(BillingMode::Lanchuan);
    const QString donggang = mode(BillingMode::Donggang);
    const QString qinglan = mode(BillingMode::Qinglan);
    // Each price string is hour,day,base, split apart in siteTariffs.
    const QString bw = QStringLiteral("5,15,25"), np = QStringLiteral("5,20,10"),
                  lc = QStringLiteral("3,8,15"), dg = QStringLiteral("5,10,20"),
                  ql = QStringLiteral("3,20,5"), c0 = QStringLiteral("0");

    // clang-format off
    QTest::newRow("beiwan: 5 h, hour price") << beiwan << bw << c0 << 0LL << text(1, 8, 0) << at(1, 13, 0) << S("5") << S("0") << S("5");
    // beiwan charges one price by length of stay, not per hour: the hour price 5 at 5 h, the day
    // price 15 at 12 h and the base 25 at 60 h. Days shows whole 24 h spans, 0, 0 and 2.
    QTest::newRow("beiwan: 12 h, day price") << beiwan << bw << c0 << 0LL << text(1, 8, 0) << at(1, 20, 0) << S("12") << S("0") << S("15");
    QTest::newRow("beiwan: 60 h, base price") << beiwan << bw << c0 << 0LL << text(1, 8, 0) << at(3, 20, 0) << S("60") << S("2") << S("25");
    // nanping with 5,20,10: 7 h pays the base 10 and 14 h the day price 20. An overnight 12 h
    // shows 1 day, 38 h overnight costs two day prices, 40, and 62 h costs 60.
    QTest::newRow("nanping: 7 h, base price") << nanping << np << c0 << 0LL << text(1, 8, 0) << at(1, 15, 0) << S("7") << S("0") << S("10");
    QTest::newRow("nanping: 14 h, day price") << nanping << np << c0 << 0LL << text(1, 8, 0) << at(1, 22, 0) << S("14") << S("0") << S("20");
    QTest::newRow("nanping: 12 h overnight") << nanping << np << c0 << 0LL << text(1, 20, 0) << at(2, 8, 0) << S("12") << S("1") << S("20");
    QTest::newRow("nanping: 38 h overnight, capped") << nanping << np << c0 << 0LL << text(1, 20, 0) << at(3, 10, 0) << S("38") << S("2") << S("40");
    QTest::newRow("nanping: 62 h") << nanping << np << c0 << 0LL << text(1, 8, 0) << at(3, 22, 0) << S("62") << S("3") << S("60");
    // lanchuan with 3,8,15: 1.5 h pays the hour price 3, 5 h the day price 8 and 12 h the base 15,
    // while 25 h costs only 3 again.
    QTest::newRow("lanchuan: 1.5 h, hour price") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(1, 9, 30) << S("1") << S("0") << S("3");
    QTest::newRow("lanchuan: 5 h, day price") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(1, 13, 0) << S("5") << S("0") << S("8");
    QTest::newRow("lanchuan: 12 h, base price") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(1, 20, 0) << S("12") << S("0") << S("15");
    QTest::newRow("lanchuan: 25 h, hour price again") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(2, 9, 0) << S("25") << S("1") << S("3");
    QTest::newRow("lanchuan: 58 h") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(3, 18, 0) << S("58") << S("2") << S("36");
    // donggang with entry 08:35:12: up to 10:00 the hour price 5, to 15:00 the day price 10, to
    // 20:00 the base 20, and the next day at 11:40, 27 h, costs 25.
    QTest::newRow("donggang: to 10:00, hour price") << donggang << dg << c0 << 0LL << text(1, 8, 35, 12) << at(1, 10, 0) << S("1") << S("0") << S("5");
    QTest::newRow("donggang: to 15:00, day price") << donggang << dg << c0 << 0LL << text(1, 8, 35, 12) << at(1, 15, 0) << S("6") << S("0") << S("10");
    QTest::newRow("donggang: to 20:00, base price") << donggang << dg << c0 << 0LL << text(1, 8, 35, 12) << at(1, 20, 0) << S("11") << S("0") << S("20");
    QTest::newRow("donggang: next day 11:40") << donggang << dg << c0 << 0LL << text(1, 8, 35, 12) << at(2, 11, 40) << S("27") << S("1") << S("25");
    QTest::newRow("donggang: 23:10 entry not shifted") << donggang << dg << c0 << 0LL << text(1, 23, 10) << at(2, 1, 30) << S("3") << S("0") << S("5");
    // qinglan with 3,20,5: 1.5 h pays the base 5, 5 h the base plus 4 hours at 3, 17, and 11 h the
    // day price 20.
    QTest::newRow("qinglan: 1.5 h, base price") << qinglan << ql << c0 << 0LL << text(1, 8, 0) << at(1, 9, 30) << S("1") << S("0") << S("5");
    QTest::newRow("qinglan: 5 h, base + 4 hours") << qinglan << ql << c0 << 0LL << text(1, 8, 0) << at(1, 13, 0) << S("5") << S("0") << S("17");
    QTest::newRow("qinglan: 11 h, day price") << qinglan << ql << c0 << 0LL << text(1, 8, 0) << at(1, 19, 0) << S("11") << S("0") << S("20");
    QTest::newRow("qinglan: night entry 02:00") << qinglan << ql << c0 << 0LL << text(1, 2, 0) << at(1, 5, 0) << S("3") << S("0") << S("20");
    QTest::newRow("qinglan: 29 h") << qinglan << ql << c0 << 0LL << text(1, 8, 0) << at(2, 13, 0) << S("29") << S("1") << S("37");
    QTest::newRow("qinglan: 31 h, leaving before 09:00") << qinglan << ql << c0 << 0LL << text(1, 20, 0) << at(3, 3, 0) << S("31") << S("2") << S("40");
    QTest::newRow("qinglan: 36 h") << qinglan << ql << c0 << 0LL << text(1, 8, 0) << at(2, 20, 0) << S("36") << S("1") << S("20");

    // Edges.
    QTest::newRow("lanchuan: 48 h, base per full day") << lanchuan << lc << c0 << 0LL << text(1, 8, 0) << at(3, 8, 0) << S("48") << S("2") << S("33");
    // The nanping switch from base to day price lies between 11 h and 12 h within one day.
    QTest::newRow("nanping: 12 h in one day, day price") << nanping << np << c0 << 0LL << text(1, 8, 0) << at(1, 20, 0) << S("12") << S("0") << S("20");
    QTest::newRow("nanping: 11 h in one day, base price") << nanping << np << c0 << 0LL << text(1, 8, 0) << at(1, 19, 0) << S("11") << S("0") << S("10");
    // customFee is added on top, 10 + 7 = 17. It is still charged when the stay is free, and an
    // empty customFee adds nothing, whereas the text x throws in the error table.
    QTest::newRow("nanping: custom fee added") << nanping << np << QStringLiteral("7") << 0LL << text(1, 8, 0) << at(1, 15, 0) << S("7") << S("0") << S("17");
    QTest::newRow("nanping: free stay still pays custom fee") << nanping << np << QStringLiteral("7") << 30LL << text(1, 8, 0) << at(1, 8, 20) << S("0") << S("0") << S("7");
    QTest::newRow("nanping: empty custom fee adds nothing") << nanping << np << QString() << 0LL << text(1, 8, 0) << at(1, 15, 0) << S("7") << S("0") << S("10");
    // 20:00 to 07:00 is 11 h, shown as one day and charged the day price 20.
    QTest::newRow("qinglan: 20:00 to 07:00 shows one day") << qinglan << ql << c0 << 0LL << text(1, 20, 0) << at(2, 7, 0) << S("11") << S("1") << S("20");
    QTest::newRow("qinglan: night entry over 4 h") << qinglan << ql << c0 << 0LL << text(1, 2, 0) << at(1, 7, 0) << S("5") << S("0") << S("17");
    // The free-minute check uses the entry as given: 24 min 48 s from 08:35:12 fits in 30 free
    // minutes, so the total is 0 even though hours shows 1.
    QTest::newRow("donggang: free stay by the real entry") << donggang << dg << c0 << 30LL << text(1, 8, 35, 12) << at(1, 9, 0) << S("1") << S("0") << S("0");
    // beiwan honours free minutes with 0 hours and 0 total, while lanchuan ignores them and
    // charges the hour price 3.
    QTest::newRow("beiwan: free stay") << beiwan << bw << c0 << 30LL << text(1, 8, 0) << at(1, 8, 20) << S("0") << S("0") << S("0");
    QTest::newRow("lanchuan: free minutes ignored") << lanchuan << lc << c0 << 30LL << text(1, 8, 0) << at(1, 8, 20) << S("0") << S("0") << S("3");
    // clang-format on
}

void TestFeeRules::siteTariffs()
{
    QFETCH(QString, billingMode);
    QFETCH(QString, prices);
    QFETCH(QString, customFee);
    QFETCH(qint64, freeMinutes);
    QFETCH(QString, entry);
    QFETCH(QDateTime, now);

    // Exactly three comma-separated parts are expected: hour, day, base.
    const QStringList p = prices.split(u',');
    FeeFields f = pageWith(entry, p[0], p[1], p[2]);
    f.customFee = customFee;
    FeeSettings s = settingsFor(billingMode, QStringLiteral("8"), freeMinutes);
    s.sameDayReentryFree = true; // the site tariffs never use it
    // Two visit rows make the re-entry condition true as well as the setting, yet the site totals
    // are still charged.
    FeeRules::compute(s, std::nullopt, 2, wall(now), f);

    QTEST(f.hours, "hours");
    QTEST(f.days, "days");
    QTEST(f.total, "total");
    QCOMPARE(f.entryTime, entry); // 东港 shifts its own copy only
}

void TestFeeRules::freeStayShortcutLeavesHours_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::newRow("timed period") << mode(BillingMode::TimedPeriod);
    QTest::newRow("base plus hours") << mode(BillingMode::BasePlusHours);
}

void TestFeeRules::freeStayShortcutLeavesHours()
{
    QFETCH(QString, billingMode);
    // A valid monthly card too: the shortcut ends the computation before its rule.
    FeeFields f = pageWith(text(1, 8, 0), QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("10"));
    // A 10-minute stay with 15 free minutes and a card valid until day 10. The balance 40 is
    // written before the shortcut returns, but the hour and day prices are not zeroed.
    FeeRules::compute(settingsFor(billingMode, QStringLiteral("8"), 15),
                      MonthlyCardRow {text(10, 0, 0), QStringLiteral("40")}, 1, wall(at(1, 8, 10)), f);

    QCOMPARE(f.hours, QStringLiteral("lookup-hours"));
    QCOMPARE(f.days, QStringLiteral("0"));
    QCOMPARE(f.total, QStringLiteral("0"));
    QCOMPARE(f.amountDue, QStringLiteral("0"));
    QCOMPARE(f.hourPrice, QStringLiteral("5"));
    QCOMPARE(f.dayPrice, QStringLiteral("30"));
    QCOMPARE(f.balance, QStringLiteral("40"));
}

void TestFeeRules::monthlyCard_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<bool>("hasCard");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("hourPrice");
    QTest::addColumn<QString>("amountDue");
    QTest::addColumn<QString>("balance");

    const QString byHours = mode(BillingMode::ByHours);
    const QString expiry = QStringLiteral("2024-05-10 00:00:00");

    // clang-format off
    QTest::newRow("valid through the expiry day") << byHours << true << expiry << text(10, 8, 0) << at(10, 23, 0) << text(10, 8, 0) << S("15") << S("0") << S("0") << S("0") << S("120");
    // The card covers its whole expiry day: a day-10 release at 23:00 zeroes total, prices and
    // amount due and shows balance 120. Once expired, the entry moves to 00:00:01 of the day after
    // expiry, and 9 h to 10:00 at 5 gives 45.
    QTest::newRow("expired: charged from 00:00:01 after expiry") << byHours << true << expiry << text(8, 9, 0) << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("120");
    // An entry already after that moment is kept: 08:00 to 10:00 is 2 h, 10.
    QTest::newRow("expired: entered after expiry keeps entry") << byHours << true << expiry << text(11, 8, 0) << at(11, 10, 0) << text(11, 8, 0) << S("2") << S("10") << S("5") << S("lookup-due") << S("120");
    // An entry exactly at 00:00:01 is left unchanged.
    QTest::newRow("expired: entry at 00:00:01 itself") << byHours << true << expiry << S("2024-05-11 00:00:01") << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("120");
    // Only the expiry's date counts; 13:45 changes neither the cut-off nor the last valid day.
    QTest::newRow("expiry with a time of day, expired") << byHours << true << S("2024-05-10 13:45:00") << text(8, 9, 0) << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("120");
    QTest::newRow("expiry with a time of day, last day") << byHours << true << S("2024-05-10 13:45:00") << text(10, 8, 0) << at(10, 23, 0) << text(10, 8, 0) << S("15") << S("0") << S("0") << S("0") << S("120");
    // A date-alone expiry behaves like one at midnight.
    QTest::newRow("expiry as a date alone") << byHours << true << S("2024-05-10") << text(8, 9, 0) << at(11, 10, 0) << S("2024-05-11 00:00:01") << S("9") << S("45") << S("5") << S("lookup-due") << S("120");
    // A card row with a null expiry charges from the real entry but still shows the card's
    // balance.
    QTest::newRow("card without expiry pays from entry") << byHours << true << S() << text(11, 8, 0) << at(11, 10, 0) << text(11, 8, 0) << S("2") << S("10") << S("5") << S("lookup-due") << S("120");
    // With no card row the balance keeps its lookup text.
    QTest::newRow("no card row keeps balance") << byHours << false << S() << text(11, 8, 0) << at(11, 10, 0) << text(11, 8, 0) << S("2") << S("10") << S("5") << S("lookup-due") << S("lookup-balance");
    // beiwan charges even a valid card, though the card's balance is shown.
    QTest::newRow("beiwan charges a valid card") << mode(BillingMode::Beiwan) << true << expiry << text(10, 8, 0) << at(10, 13, 0) << text(10, 8, 0) << S("5") << S("5") << S("5") << S("lookup-due") << S("120");
    // For nanping a valid card also drops the custom fee of 7.
    QTest::newRow("nanping: custom fee waived too") << mode(BillingMode::Nanping) << true << expiry << text(10, 8, 0) << at(10, 13, 0) << text(10, 8, 0) << S("5") << S("0") << S("0") << S("0") << S("120");
    // With no known mode a valid card still zeroes prices, total and amount due, while hours stays
    // at its lookup mark.
    QTest::newRow("fallback zeroes the prices") << QString() << true << expiry << text(10, 8, 0) << at(10, 13, 0) << text(10, 8, 0) << S("lookup-hours") << S("0") << S("0") << S("0") << S("120");
    // clang-format on
}

void TestFeeRules::monthlyCard()
{
    QFETCH(QString, billingMode);
    QFETCH(bool, hasCard);
    QFETCH(QString, expiry);
    QFETCH(QString, entry);
    QFETCH(QDateTime, now);

    FeeFields f = pageWith(entry, QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("10"));
    // A nonzero customFee lets the nanping row show that the card drops it.
    f.customFee = QStringLiteral("7");
    std::optional<MonthlyCardRow> card;
    if (hasCard)
        card = MonthlyCardRow {expiry, QStringLiteral("120")};
    FeeRules::compute(settingsFor(billingMode), card, 1, wall(now), f);

    QTEST(f.entryTime, "entryAfter");
    // In every case the entry left on the page must parse as a date-time.
    QVERIFY(WallTime::parse(f.entryTime).has_value());
    QTEST(f.hours, "hours");
    QTEST(f.total, "total");
    QTEST(f.hourPrice, "hourPrice");
    // The day price follows the hour price: both are zeroed by a valid card, otherwise left at 30.
    QCOMPARE(f.dayPrice, f.hourPrice == u"0" ? QStringLiteral("0") : QStringLiteral("30"));
    QTEST(f.amountDue, "amountDue");
    QTEST(f.balance, "balance");
}

void TestFeeRules::sameDayReentry_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<bool>("ruleOn");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("total");

    const QString byDays = mode(BillingMode::ByDays);
    // clang-format off
    QTest::newRow("second visit, same day: free") << byDays << true << 2LL << at(1, 18, 0) << QStringLiteral("0");
    // Entry is day 1 at 14:00, and rows counts the plate's visits that day including this one, so
    // 2 means one earlier visit. That visit makes a same-day release free, while 25 h later pays
    // one day.
    QTest::newRow("second visit, 25 h later: one day") << byDays << true << 2LL << at(2, 15, 0) << QStringLiteral("30");
    // Exactly 24 h after entry is still free.
    QTest::newRow("second visit, exactly 24 h: free") << byDays << true << 2LL << at(2, 14, 0) << QStringLiteral("0");
    QTest::newRow("only this visit: charged") << byDays << true << 1LL << at(1, 18, 0) << QStringLiteral("30");
    QTest::newRow("setting off: charged") << byDays << false << 2LL << at(1, 18, 0) << QStringLiteral("30");
    // The hours mode honours the rule as well.
    QTest::newRow("by hours: free") << mode(BillingMode::ByHours) << true << 3LL << at(1, 18, 0) << QStringLiteral("0");
    // The timed mode ignores it and charges the hour price plus the base, 15.
    QTest::newRow("timed period ignores it") << mode(BillingMode::TimedPeriod) << true << 2LL << at(1, 18, 0) << QStringLiteral("15");
    // clang-format on
}

void TestFeeRules::sameDayReentry()
{
    QFETCH(QString, billingMode);
    QFETCH(bool, ruleOn);
    QFETCH(qint64, rows);
    QFETCH(QDateTime, now);

    FeeFields f = pageWith(text(1, 14, 0), QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("10"));
    FeeSettings s = settingsFor(billingMode);
    s.sameDayReentryFree = ruleOn;
    FeeRules::compute(s, std::nullopt, rows, wall(now), f);
    QTEST(f.total, "total");
}

void TestFeeRules::sameDayWindowCoversTheEntryDay()
{
    // The window spans the entry's date from 00:00:01 to 23:59:59, so a midnight visit falls
    // outside, and a text with no date throws DbError.
    const FeeRules::SameDayWindow window = FeeRules::sameDayWindow(QStringLiteral("2024-05-01 14:00:00"));
    QCOMPARE(window.from, QStringLiteral("2024-05-01 00:00:01"));
    QCOMPARE(window.to, QStringLiteral("2024-05-01 23:59:59"));
    QVERIFY_THROWS_EXCEPTION(DbError, FeeRules::sameDayWindow(QStringLiteral("14:00")));
}

void TestFeeRules::fallbackKeepsLoadedValues_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<qint64>("freeMinutes");
    QTest::addColumn<QString>("total");
    // clang-format off
    QTest::newRow("empty mode") << QString() << 0LL << QStringLiteral("lookup-total");
    // An empty or unknown mode writes neither hours, days nor total; a known name with a trailing
    // blank counts as unknown.
    QTest::newRow("unknown mode") << QStringLiteral("按天数计算 ") << 0LL << QStringLiteral("lookup-total");
    // The free-stay check still applies without a mode: 20 minutes within 30 free sets total to 0.
    QTest::newRow("empty mode, free stay") << QString() << 30LL << QStringLiteral("0");
    // clang-format on
}

void TestFeeRules::fallbackKeepsLoadedValues()
{
    QFETCH(QString, billingMode);
    QFETCH(qint64, freeMinutes);
    FeeFields f = pageWith(text(1, 8, 0), QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("10"));
    FeeRules::compute(settingsFor(billingMode, QStringLiteral("8"), freeMinutes), std::nullopt, 1,
                      wall(at(1, 8, 20)), f);
    QCOMPARE(f.hours, QStringLiteral("lookup-hours"));
    QCOMPARE(f.days, QStringLiteral("lookup-days"));
    QTEST(f.total, "total");
}

void TestFeeRules::errorsStopWithWrittenFieldsKept_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<qint64>("hoursPerDay");
    QTest::addColumn<QString>("periodHours");
    QTest::addColumn<QString>("firstTierHours");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("hourPrice");
    QTest::addColumn<QString>("dayPrice");
    QTest::addColumn<QString>("customFee");
    QTest::addColumn<QString>("expiry"); // a card row when not null
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hours"); // what the page shows afterwards
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("balance");

    const QString byDays = mode(BillingMode::ByDays), byHours = mode(BillingMode::ByHours);
    const QString entry = text(1, 8, 0);
    // Marks for fields the failing call must leave as the lookup wrote them.
    const QString untouchedH = QStringLiteral("lookup-hours"), untouchedD = QStringLiteral("lookup-days"),
                  untouchedT = QStringLiteral("lookup-total"), untouchedB = QStringLiteral("lookup-balance");
    const QString p8 = QStringLiteral("8"), t0 = QStringLiteral("0"), five = QStringLiteral("5"),
                  thirty = QStringLiteral("30"), zero = QStringLiteral("0");
    namespace M = FeeMessages;

    // clang-format off
    QTest::newRow("hours per day 0") << byDays << 0LL << p8 << t0 << entry << five << thirty << zero << S()
                                     << M::hoursPerDayInvalid(0) << untouchedH << untouchedD << untouchedT << untouchedB;
    // Hours per day of zero or below throws before any tariff field is written, for the site modes
    // as for the generic ones.
    QTest::newRow("hours per day negative") << mode(BillingMode::Qinglan) << -24LL << p8 << t0 << entry << five << thirty << zero << S()
                                            << M::hoursPerDayInvalid(-24) << untouchedH << untouchedD << untouchedT << untouchedB;
    // Entry 08:00 and release 14:00 give 6 h, so the day mode writes hours 6 and days 1 before the
    // bad day price stops it.
    QTest::newRow("day price not a number, hours and days written") << byDays << 24LL << p8 << t0 << entry << five << S("三十") << zero << S()
                                                                    << M::notWholeNumber(M::DayPrice, S("三十")) << S("6") << S("1") << untouchedT << untouchedB;
    // An empty hour price is NotANumber, and twenty digits are TooLarge with a message of their
    // own.
    QTest::newRow("empty hour price") << byHours << 24LL << p8 << t0 << entry << S() << thirty << zero << S()
                                      << M::notWholeNumber(M::HourPrice, S()) << S("6") << S("1") << untouchedT << untouchedB;
    QTest::newRow("hour price beyond 64 bits") << byHours << 24LL << p8 << t0 << entry << S("99999999999999999999") << thirty << zero << S()
                                               << M::numberTooLarge(M::HourPrice, S("99999999999999999999")) << S("6") << S("1") << untouchedT << untouchedB;
    // 2147483647 × 6 fits 64 bits but not the money range, so it gives totalOutOfRange; the 64-bit
    // maximum times 6 overflows and gives the same message.
    QTest::newRow("total beyond the money range") << byHours << 24LL << p8 << t0 << entry << S("2147483647") << thirty << zero << S()
                                                  << M::totalOutOfRange() << S("6") << S("1") << untouchedT << untouchedB;
    QTest::newRow("product beyond 64 bits") << byHours << 24LL << p8 << t0 << entry << S("9223372036854775807") << thirty << zero << S()
                                            << M::totalOutOfRange() << S("6") << S("1") << untouchedT << untouchedB;
    // periodHours is only checked by a mode that reads it; the timed mode does and fails on 八.
    QTest::newRow("period not a number where read") << mode(BillingMode::TimedPeriod) << 24LL << S("八") << t0 << entry << five << thirty << zero << S()
                                                    << M::notWholeNumber(M::PeriodHours, S("八")) << S("6") << S("1") << untouchedT << untouchedB;
    QTest::newRow("first tier not a number") << mode(BillingMode::PeriodTiers) << 24LL << p8 << S("2x") << entry << five << thirty << zero << S()
                                             << M::notWholeNumber(M::FirstTierHours, S("2x")) << S("6") << S("1") << untouchedT << untouchedB;
    // nanping writes hours 6, days 0 and the base 10 as total before the custom fee x fails, so
    // total keeps 10.
    QTest::newRow("custom fee not a number") << mode(BillingMode::Nanping) << 24LL << p8 << t0 << entry << five << thirty << S("x") << S()
                                             << M::notWholeNumber(M::CustomFee, S("x")) << S("6") << S("0") << S("10") << untouchedB;
    // A day the month does not have makes the entry invalid, and nothing is written.
    QTest::newRow("entry not a date-time") << byDays << 24LL << p8 << t0 << S("2024-02-30 08:00:00") << five << thirty << zero << S()
                                           << M::entryTimeInvalid(S("2024-02-30 08:00:00")) << untouchedH << untouchedD << untouchedT << untouchedB;
    // With an expired card the balance 120 is already shown when the unreadable entry stops the
    // computation.
    QTest::newRow("expired card, bad entry: balance already shown") << byDays << 24LL << p8 << t0 << S("昨天") << five << thirty << zero << S("2024-04-30 00:00:00")
                                                                    << M::entryTimeInvalid(S("昨天")) << untouchedH << untouchedD << untouchedT << S("120");
    // An expiry that is not a date throws expiryInvalid, yet the balance has already been written.
    QTest::newRow("card expiry not a date") << byDays << 24LL << p8 << t0 << entry << five << thirty << zero << S("下月")
                                            << M::expiryInvalid(S("下月")) << untouchedH << untouchedD << untouchedT << S("120");
    // clang-format on
}

void TestFeeRules::errorsStopWithWrittenFieldsKept()
{
    QFETCH(QString, billingMode);
    QFETCH(qint64, hoursPerDay);
    QFETCH(QString, periodHours);
    QFETCH(QString, firstTierHours);
    QFETCH(QString, entry);
    QFETCH(QString, hourPrice);
    QFETCH(QString, dayPrice);
    QFETCH(QString, customFee);
    QFETCH(QString, expiry);
    QFETCH(QString, message);

    FeeFields f = pageWith(entry, hourPrice, dayPrice, QStringLiteral("10"));
    f.customFee = customFee;
    FeeSettings s = settingsFor(billingMode, periodHours, 0, firstTierHours);
    s.hoursPerDay = hoursPerDay;
    std::optional<MonthlyCardRow> card;
    // Only a null expiry means no card row; S() gives a null text, not merely an empty one.
    if (!expiry.isNull())
        card = MonthlyCardRow {expiry, QStringLiteral("120")};

    try {
        // The release is day 1 at 14:00, six hours after entry.
        FeeRules::compute(s, card, 1, wall(at(1, 14, 0)), f);
        QFAIL("the computation should have stopped");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
    }
    QTEST(f.hours, "hours");
    QTEST(f.days, "days");
    QTEST(f.total, "total");
    QTEST(f.balance, "balance");
}

void TestFeeRules::sweepNeverCrashesNorWraps()
{
    // The empty mode exercises the fallback alongside the ten named modes.
    const QString modes[] = {mode(BillingMode::ByDays),
                             mode(BillingMode::TimedPeriod),
                             mode(BillingMode::PeriodTiers),
                             mode(BillingMode::BasePlusHours),
                             mode(BillingMode::ByHours),
                             mode(BillingMode::Beiwan),
                             mode(BillingMode::Nanping),
                             mode(BillingMode::Lanchuan),
                             mode(BillingMode::Donggang),
                             mode(BillingMode::Qinglan),
                             QString()};
    // Number texts reach 32-bit and 64-bit edges, one past 64 bits, null, letters and blanks
    // around digits.
    const QString numbers[] = {
        QStringLiteral("0"),
        QStringLiteral("5"),
        QStringLiteral("-5"),
        QStringLiteral("24"),
        QStringLiteral("30"),
        QStringLiteral("2147483647"),
        QStringLiteral("-2147483648"),
        QStringLiteral("4294967296"),
        QStringLiteral("9223372036854775807"),
        QStringLiteral("-9223372036854775808"),
        QStringLiteral("99999999999999999999"),
        QString(),
        QStringLiteral("abc"),
        QStringLiteral(" 7 "),
    };
    // Shared by hoursPerDay, freeMinutes and the visit-row count, so each can hit both 64-bit
    // extremes and zero.
    const qint64 wholes[] = {std::numeric_limits<qint64>::min(), -24, -1, 0, 1, 7, 24, 25, 100000,
                             std::numeric_limits<qint64>::max()};
    const QString entries[] = {
        QStringLiteral("0001-01-01 00:00:00"),
        QStringLiteral("9999-12-31 23:59:59"),
        text(1, 8, 0),
        text(3, 2, 0),
        QStringLiteral("2024-02-29 12:00:00"),
        QStringLiteral("2024-05-01"),
        QStringLiteral("not a time"),
    };
    // Release times at both ends of the QDate range and with seconds and milliseconds.
    const QDateTime nows[]
        = {QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
           at(1, 8, 0), at(2, 9, 30, 15, 500), at(31, 23, 59)};
    const QString expiries[] = {QStringLiteral("2024-05-10 00:00:00"),
                                QStringLiteral("2024-04-01 13:00:00"),
                                QStringLiteral("9999-12-31 00:00:00"),
                                QStringLiteral("0001-01-01"),
                                QString(),
                                QStringLiteral("??")};

    // A fixed seed makes every run pick the same 30000 cases, so a failure can be reproduced.
    QRandomGenerator random(20240501);
    // Returns a copy of a uniformly chosen element; std::size gives the length of each built-in
    // array.
    const auto pick
        = [&random](const auto &values) { return values[random.bounded(int(std::size(values)))]; };
    int computed = 0;
    int refused = 0;
    for (int i = 0; i < 30000; ++i) {
        FeeSettings s;
        s.billingMode = pick(modes);
        s.hoursPerDay = pick(wholes);
        s.periodHours = pick(numbers);
        s.freeMinutes = pick(wholes);
        s.firstTierHours = pick(numbers);
        s.sameDayReentryFree = random.bounded(2) == 1;
        FeeFields f = pageWith(pick(entries), pick(numbers), pick(numbers), pick(numbers));
        f.customFee = pick(numbers);
        std::optional<MonthlyCardRow> card;
        if (random.bounded(2) == 1)
            card = MonthlyCardRow {pick(expiries), pick(numbers)};
        // The fields as they were before the call, used to tell written values from untouched
        // ones.
        const FeeFields before = f;

        try {
            FeeRules::compute(s, card, pick(wholes), wall(pick(nows)), f);
            ++computed;
        } catch (const DbError &error) {
            ++refused;
            // Every refusal must carry a message to show.
            QVERIFY(!error.message().isEmpty());
        }
        // Whatever was written is a text the page can show: a whole number of hours
        // and days, a total that is a price copied unchanged, "0" or a whole amount
        // that fits the database, and an entry time that is a date-time.
        const auto wholeOrUntouched = [](const QString &value, const QString &old) {
            bool ok = false;
            value.toLongLong(&ok);
            // A field passes if it is unchanged or reads as a 64-bit whole number.
            return value == old || ok;
        };
        QVERIFY2(wholeOrUntouched(f.hours, before.hours), qPrintable(f.hours));
        QVERIFY2(wholeOrUntouched(f.days, before.days), qPrintable(f.days));
        // A total equal to one of the prices may be a copy that need not be numeric; any other new
        // total must fit an int.
        if (f.total != before.total && f.total != before.hourPrice && f.total != before.dayPrice
            && f.total != before.basePrice) {
            bool ok = false;
            f.total.toInt(&ok);
            QVERIFY2(ok, qPrintable(f.total));
        }
        // A changed entry, such as one moved by an expired card, must still parse.
        if (f.entryTime != before.entryTime)
            QVERIFY2(WallTime::parse(f.entryTime).has_value(), qPrintable(f.entryTime));
    }
    // Both outcomes must have been exercised for the sweep to mean anything.
    QVERIFY(computed > 1000);
    QVERIFY(refused > 1000);
}

QTEST_GUILESS_MAIN(TestFeeRules)
#include "tst_feerules.moc"
