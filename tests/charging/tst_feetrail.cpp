/*
 * Checks that FeeRules::compute, when handed a FeeTrail, writes a readable explanation of how it
 * reached the total, and that keeping the trail never changes the computed fields or the error
 * thrown. The data-driven test builds FeeSettings and FeeFields from one table row per billing
 * mode or card case, computes once with the trail, and compares the total, the explanation lines
 * and the one-line form. The random test computes each generated case twice, with and without the
 * trail, and requires identical fields and identical DbError messages.
 */
#include "charging/BillingMode.h"
#include "charging/FeeRules.h"
#include "charging/FeeTrail.h"
#include "data/DbError.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese expected texts compare correctly whatever
// the source encoding defaults are.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Day 1 is 2024-05-01.
QString text(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second)).toString(u"yyyy-MM-dd HH:mm:ss");
}

QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

// Converts a test moment into the WallTime that FeeRules::compute takes as "now", through the same
// wallTimeOf conversion used by the explanation test.
WallTime wall(int day, int hour, int minute)
{
    return FeeRules::wallTimeOf(at(day, hour, minute));
}

struct Prices
{
    const char *hour;
    const char *day;
    const char *base;
};

// Compares field by field the ten FeeFields members the test presets, so a difference in any one
// of them, even an untouched lookup value, fails the case.
bool sameFields(const FeeFields &a, const FeeFields &b)
{
    return a.entryTime == b.entryTime && a.hourPrice == b.hourPrice && a.dayPrice == b.dayPrice
        && a.basePrice == b.basePrice && a.customFee == b.customFee && a.hours == b.hours && a.days == b.days
        && a.total == b.total && a.amountDue == b.amountDue && a.balance == b.balance;
}

} // namespace

class TestFeeTrail : public QObject
{
    Q_OBJECT

private slots:
    void explanation_data();
    void explanation();
    void resultsUnchangedByTheTrail();
};

void TestFeeTrail::explanation_data()
{
    QTest::addColumn<QString>("billingMode");
    QTest::addColumn<QString>("periodHours");
    QTest::addColumn<qint64>("freeMinutes");
    QTest::addColumn<QString>("firstTierHours");
    QTest::addColumn<QString>("hourPrice");
    QTest::addColumn<QString>("dayPrice");
    QTest::addColumn<QString>("basePrice");
    QTest::addColumn<QString>("customFee");
    // A null expiry means no MonthlyCardRow is passed; any other value builds one with that
    // expiry.
    QTest::addColumn<QString>("cardExpiry"); // null: no card
    // A count above 0 both turns on sameDayReentryFree and is passed to compute as the number of
    // same-day rows.
    QTest::addColumn<qint64>("sameDayRows"); // 0: the rule is off
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("lines");

    const QString none;
    const QString p8 = S("8"), p24 = S("24"), p4 = S("4"), p0 = S("0");
    // clang-format off
    QTest::newRow("by hours, free stay passed")
        << BillingMode::ByHours.toString() << p8 << 15LL << p0 << S("5") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(1, 11, 20) << S("15")
        << QStringList {S("按小时计算：3小时×5元=15元"), S("已超过免费停留15分钟")};
    // 08:00 on day 1 to 14:00 on day 2 is 30 hours; the row expects 2 days × 30 = 60.
    QTest::newRow("by days, started day counts")
        << BillingMode::ByDays.toString() << p24 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(2, 14, 0) << S("60")
        << QStringList {S("按天数计算：30小时，计2天×日价30元=60元")};
    QTest::newRow("timed period, remainder reaches the period")
        << BillingMode::TimedPeriod.toString() << p8 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(2, 17, 0) << S("90")
        << QStringList {S("按时间段计时收费：33小时，余9小时达到时间段8小时，按3天×日价30元=90元")};
    QTest::newRow("timed period, free before anything is charged")
        << BillingMode::TimedPeriod.toString() << p8 << 15LL << p0 << S("5") << S("30") << S("10") << S("0") << S("2024-05-10") << 0LL
        << text(1, 8, 0) << at(1, 8, 10) << S("0")
        << QStringList {S("按时间段计时收费：停留10分钟，未超过免费停留15分钟，免收")};
    QTest::newRow("period tiers, a day and the hour price")
        << BillingMode::PeriodTiers.toString() << p8 << 0LL << S("2") << S("5") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(2, 9, 0) << S("35")
        << QStringList {S("按时间段基价时价日价：25小时，1天×日价30元+时价5元=35元")};
    // 08:00 to 15:30 with a 4-hour period: the row expects base 10 + (7 − 4) × 2 = 16.
    QTest::newRow("base plus hours")
        << BillingMode::BasePlusHours.toString() << p4 << 0LL << p0 << S("2") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(1, 15, 30) << S("16")
        << QStringList {S("按基价+(小时*时价)收费：基价10元+(7−4)小时×时价2元=16元")};
    QTest::newRow("beiwan charges a valid monthly card")
        << BillingMode::Beiwan.toString() << p0 << 0LL << p0 << S("5") << S("15") << S("25") << S("0") << S("2024-06-01") << 0LL
        << text(1, 8, 0) << at(3, 20, 0) << S("25")
        << QStringList {S("北湾保管场：60小时，满24小时，按基价25元"), S("月卡有效，本计费方式照常收费")};
    // Day 1 20:00 to day 3 10:00 is 38 hours; the row expects 2 days × 20 = 40, and the custom fee
    // 50 brings it to 90 on a second line.
    QTest::newRow("nanping, overnight cap and custom fee")
        << BillingMode::Nanping.toString() << p0 << 0LL << p0 << S("5") << S("20") << S("10") << S("50") << none << 0LL
        << text(1, 20, 0) << at(3, 10, 0) << S("90")
        << QStringList {S("南屏雪松停车场：38小时，过夜最多收2天×日价20元=40元"), S("加自定义费50元，共90元")};
    QTest::newRow("lanchuan, base per day and two hour prices")
        << BillingMode::Lanchuan.toString() << p0 << 0LL << p0 << S("3") << S("8") << S("15") << S("0") << none << 0LL
        << text(1, 8, 0) << at(3, 18, 0) << S("36")
        << QStringList {S("岚川物流停车场：58小时，2天×基价15元+2×时价3元=36元")};
    // Entry at 08:35:12 is counted from the next hour; to 11:40 next day the row expects 26 hours
    // and 20 + 5 = 25.
    QTest::newRow("donggang counts from the next hour")
        << BillingMode::Donggang.toString() << p0 << 0LL << p0 << S("5") << S("10") << S("20") << S("0") << none << 0LL
        << text(1, 8, 35, 12) << at(2, 11, 40) << S("25")
        << QStringList {S("东港停车场：入场时间推后1小时计，26小时，1天×基价20元+时价5元=25元")};
    // 08:00 to 13:00 next day is 29 hours; the row expects 20 + 5 + (5 − 1) × 3 = 37.
    QTest::newRow("qinglan, a day and the part-day")
        << BillingMode::Qinglan.toString() << p0 << 0LL << p0 << S("3") << S("20") << S("5") << S("0") << none << 0LL
        << text(1, 8, 0) << at(2, 13, 0) << S("37")
        << QStringList {S("青岚停车场：29小时，1天×日价20元+基价5元+(5−1)小时×时价3元=37元")};
    // With no billing mode the total must stay the "lookup-total" value preset in explanation(),
    // and the expected column says exactly that.
    QTest::newRow("no billing mode")
        << QString() << p0 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << none << 0LL
        << text(1, 8, 0) << at(2, 13, 0) << S("lookup-total")
        << QStringList {S("未设定计费方式，金额保持原值")};
    // Entry on the 10th with a card expiring that day: the first line still shows the computed 15,
    // while the total is 0.
    QTest::newRow("valid monthly card")
        << BillingMode::ByHours.toString() << p8 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << S("2024-05-10") << 0LL
        << text(10, 8, 0) << at(10, 11, 0) << S("0")
        << QStringList {S("按小时计算：3小时×5元=15元"), S("月卡有效，免收")};
    // An expired card moves the charging start to 00:00:01 after expiry; 05-11 00:00:01 to 10:00
    // is 9 h 59 min, expected as 9 hours × 5 = 45.
    QTest::newRow("expired monthly card moves the start")
        << BillingMode::ByHours.toString() << p8 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << S("2024-05-10") << 0LL
        << text(8, 9, 0) << at(11, 10, 0) << S("45")
        << QStringList {S("按小时计算：9小时×5元=45元"), S("月卡2024-05-10到期，自2024-05-11 00:00:01起计费")};
    // With two same-day rows and the rule on, the day price is still explained but the total is 0.
    QTest::newRow("same-day re-entry")
        << BillingMode::ByDays.toString() << p8 << 0LL << p0 << S("5") << S("30") << S("10") << S("0") << none << 2LL
        << text(1, 14, 0) << at(1, 18, 0) << S("0")
        << QStringList {S("按天数计算：4小时，计1天×日价30元=30元"), S("当天重复进入，免收")};
    // clang-format on
}

void TestFeeTrail::explanation()
{
    QFETCH(QString, billingMode);
    QFETCH(QString, periodHours);
    QFETCH(qint64, freeMinutes);
    QFETCH(QString, firstTierHours);
    QFETCH(QString, cardExpiry);
    QFETCH(qint64, sameDayRows);
    QFETCH(QDateTime, now);

    FeeSettings settings;
    settings.billingMode = billingMode;
    settings.periodHours = periodHours;
    settings.freeMinutes = freeMinutes;
    settings.firstTierHours = firstTierHours;
    settings.sameDayReentryFree = sameDayRows > 0;
    FeeFields fields;
    QFETCH(QString, entry);
    fields.entryTime = entry;
    QFETCH(QString, hourPrice);
    QFETCH(QString, dayPrice);
    QFETCH(QString, basePrice);
    QFETCH(QString, customFee);
    fields.hourPrice = hourPrice;
    fields.dayPrice = dayPrice;
    fields.basePrice = basePrice;
    fields.customFee = customFee;
    // A marker total lets the no-billing-mode row prove the total is left untouched.
    fields.total = QStringLiteral("lookup-total");
    std::optional<MonthlyCardRow> card;
    // The card balance is fixed at 50 for every row; only the expiry varies.
    if (!cardExpiry.isNull())
        card = MonthlyCardRow {cardExpiry, QStringLiteral("50")};

    FeeTrail trail;
    FeeRules::compute(settings, card, sameDayRows, FeeRules::wallTimeOf(now), fields, &trail);
    // QTEST compares with the "total" column, and the trail must record the same total as the
    // fields.
    QTEST(fields.total, "total");
    QCOMPARE(trail.total, fields.total);
    QTEST(trail.explanation(), "lines");
    QFETCH(QStringList, lines);
    // The one-line form must equal the explanation lines joined with the full-width semicolon.
    QCOMPARE(trail.oneLine(), lines.join(QStringLiteral("；")));
}

// Keeping the trail must not move a single field nor an error: every random case
// is computed twice, with and without it.
void TestFeeTrail::resultsUnchangedByTheTrail()
{
    // The null QString stands for "no billing mode", so that path is also exercised.
    const QString modes[] = {BillingMode::ByDays.toString(),
                             BillingMode::TimedPeriod.toString(),
                             BillingMode::PeriodTiers.toString(),
                             BillingMode::BasePlusHours.toString(),
                             BillingMode::ByHours.toString(),
                             BillingMode::Beiwan.toString(),
                             BillingMode::Nanping.toString(),
                             BillingMode::Lanchuan.toString(),
                             BillingMode::Donggang.toString(),
                             BillingMode::Qinglan.toString(),
                             QString()};
    // Mixes valid numbers with negative, non-numeric, null, padded and 2147483647 values so that
    // many cases throw DbError and the error path is compared too.
    const QString numbers[] = {S("0"),  S("1"),  S("2"),   S("5"),    S("8"),   S("24"),
                               S("30"), S("-5"), S("abc"), QString(), S(" 7 "), S("2147483647")};
    // Includes a date-only expiry, date-time expiries and malformed or null ones.
    const QString expiries[] = {S("2024-05-03"),          S("2024-04-30"), S("2024-05-10 00:00:00"),
                                S("2024-05-02 13:00:00"), QString(),       S("??")};
    const qint64 perDay[] = {24, 24, 12, 8, 1, 0};
    const qint64 free[] = {0, 0, 15, 30, 120};

    // A fixed seed makes the 50000 cases the same on every run, so a failing case index can be
    // reproduced.
    QRandomGenerator random(20241212);
    // Returns a random element of any fixed-size array; std::size gives its length for bounded().
    const auto pick
        = [&random](const auto &values) { return values[random.bounded(int(std::size(values)))]; };
    int computed = 0;
    int refused = 0;
    for (int i = 0; i < 50000; ++i) {
        FeeSettings s;
        s.billingMode = pick(modes);
        s.hoursPerDay = pick(perDay);
        s.periodHours = pick(numbers);
        s.freeMinutes = pick(free);
        s.firstTierHours = pick(numbers);
        s.sameDayReentryFree = random.bounded(2) == 1;
        FeeFields f;
        // Entry days run 1 to 5 and "now" days 1 to 9, so "now" can fall before entry.
        f.entryTime = text(random.bounded(1, 6), random.bounded(24), random.bounded(60), random.bounded(60));
        f.hourPrice = pick(numbers);
        f.dayPrice = pick(numbers);
        f.basePrice = pick(numbers);
        f.customFee = pick(numbers);
        // Preset marker values let sameFields notice a field written in one run but not the other.
        f.hours = S("lookup-hours");
        f.days = S("lookup-days");
        f.total = S("lookup-total");
        f.amountDue = S("lookup-due");
        f.balance = S("lookup-balance");
        std::optional<MonthlyCardRow> card;
        if (random.bounded(3) == 0)
            card = MonthlyCardRow {pick(expiries), S("100")};
        const qint64 rows = random.bounded(1, 4);
        const WallTime now = wall(random.bounded(1, 10), random.bounded(24), random.bounded(60));

        // Each run gets its own copy of the same input fields.
        FeeFields plain = f;
        QString plainError;
        try {
            FeeRules::compute(s, card, rows, now, plain);
        } catch (const DbError &error) {
            plainError = error.message();
        }
        FeeFields traced = f;
        QString tracedError;
        FeeTrail trail;
        try {
            FeeRules::compute(s, card, rows, now, traced, &trail);
        } catch (const DbError &error) {
            tracedError = error.message();
        }
        QVERIFY2(sameFields(plain, traced), qPrintable(QStringLiteral("case %1").arg(i)));
        QCOMPARE(tracedError, plainError);
        // Only successful cases must carry a trail total equal to the fields' total and one or two
        // explanation lines.
        if (plainError.isEmpty()) {
            ++computed;
            QCOMPARE(trail.total, traced.total);
            const QStringList lines = trail.explanation();
            QVERIFY(lines.size() == 1 || lines.size() == 2);
        } else {
            ++refused;
        }
    }
    // Both counts must be large so the random mix really covers successful and refused
    // computations.
    QVERIFY(computed > 1000);
    QVERIFY(refused > 1000);
}

QTEST_GUILESS_MAIN(TestFeeTrail)
#include "tst_feetrail.moc"
