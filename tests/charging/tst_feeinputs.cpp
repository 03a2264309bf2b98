/*
 * Checks the two readers that the fee rules rely on. WallTime::parse must accept and reject
 * exactly the texts DateTimeText::parse does and agree with it on date and time of day; WallTime
 * also writes itself back as page text. WholeNumber::parse reports Ok, NotANumber or TooLarge
 * together with a 64-bit value, which is 0 whenever the text is refused.
 */
#include "charging/WallTime.h"
#include "charging/WholeNumber.h"
#include "data/DateTimeText.h"

#include <QTest>

// The page texts the fee rules read: times and whole numbers.
class TestFeeInputs : public QObject
{
    Q_OBJECT

private slots:
    void timesAgreeWithTheProgramsReader_data();
    void timesAgreeWithTheProgramsReader();
    void timeTextRoundTrip();
    void wholeNumbers_data();
    void wholeNumbers();
};

void TestFeeInputs::timesAgreeWithTheProgramsReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A full date-time, a date alone and surrounding blanks are accepted.
    QTest::newRow("canonical") << QStringLiteral("2024-05-01 08:35:12") << true;
    QTest::newRow("date alone") << QStringLiteral("2024-05-01") << true;
    QTest::newRow("blanks around") << QStringLiteral("  2024-05-01 08:35:12 ") << true;
    QTest::newRow("leap day") << QStringLiteral("2024-02-29 00:00:00") << true;
    QTest::newRow("no leap day") << QStringLiteral("2023-02-29 00:00:00") << false;
    QTest::newRow("month 13") << QStringLiteral("2024-13-01 00:00:00") << false;
    QTest::newRow("hour 24") << QStringLiteral("2024-05-01 24:00:00") << false;
    QTest::newRow("second 60") << QStringLiteral("2024-05-01 23:59:60") << false;
    // Year 0 is refused, while years 1 and 9999 are the edges that still pass.
    QTest::newRow("year 0") << QStringLiteral("0000-01-01 00:00:00") << false;
    QTest::newRow("year 1") << QStringLiteral("0001-01-01 00:00:00") << true;
    QTest::newRow("year 9999") << QStringLiteral("9999-12-31 23:59:59") << true;
    // Every field needs its full width of digits; one-digit month, day or hour fails.
    QTest::newRow("single digits") << QStringLiteral("2024-5-1 8:00:00") << false;
    QTest::newRow("slashes") << QStringLiteral("2024/05/01 08:00:00") << false;
    QTest::newRow("T separator") << QStringLiteral("2024-05-01T08:00:00") << false;
    QTest::newRow("minutes only") << QStringLiteral("2024-05-01 08:00") << false;
    // A second time glued on is refused as a whole rather than read up to the first time.
    QTest::newRow("expiry glued to a time") << QStringLiteral("2024-05-11 13:00:00 00:00:01") << false;
    // Only ASCII digits count.
    QTest::newRow("fullwidth digits") << QStringLiteral("２０２４-05-01 08:00:00") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestFeeInputs::timesAgreeWithTheProgramsReader()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    // Both readers get the same text; they must agree on validity and, when valid, on the date and
    // the milliseconds since midnight.
    const std::optional<WallTime> ours = WallTime::parse(text);
    const QDateTime program = DateTimeText::parse(text);
    QCOMPARE(ours.has_value(), valid);
    QCOMPARE(program.isValid(), valid);
    if (valid) {
        QCOMPARE(ours->date(), program.date());
        // msecsSinceStartOfDay is an int, so it is widened to compare with the qint64 from
        // WallTime.
        QCOMPARE(ours->msecsOfDay(), qint64(program.time().msecsSinceStartOfDay()));
    }
}

void TestFeeInputs::timeTextRoundTrip()
{
    // A year below 1000 is written with leading zeros to four digits.
    const QString text = QStringLiteral("0987-01-02 03:04:05");
    QCOMPARE(WallTime::parse(text)->toText(), text);
    // Fractions of a second are measured but never written.
    const auto now = WallTime::fromDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0, 999)));
    QCOMPARE(now->toText(), QStringLiteral("2024-05-01 08:00:00"));
    // withHour(23) gives the same date at 23:00:00.
    QCOMPARE(now->withHour(23).toText(), QStringLiteral("2024-05-01 23:00:00"));
    // An invalid QDateTime gives no WallTime at all.
    QVERIFY(!WallTime::fromDateTime(QDateTime()).has_value());
}

void TestFeeInputs::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("value");

    // Statuses are stored as int so the table columns can be declared with a plain type.
    const int ok = int(WholeNumber::Status::Ok), bad = int(WholeNumber::Status::NotANumber),
              large = int(WholeNumber::Status::TooLarge);
    QTest::newRow("digits") << QStringLiteral("30") << ok << 30LL;
    QTest::newRow("leading zeros") << QStringLiteral("030") << ok << 30LL;
    // Outer blanks, leading zeros and a single + or - sign are all accepted.
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << ok << 7LL;
    QTest::newRow("plus sign") << QStringLiteral("+3") << ok << 3LL;
    QTest::newRow("minus sign") << QStringLiteral("-5") << ok << -5LL;
    QTest::newRow("64-bit maximum") << QStringLiteral("9223372036854775807") << ok
                                    << std::numeric_limits<qint64>::max();
    QTest::newRow("64-bit minimum") << QStringLiteral("-9223372036854775808") << ok
                                    << std::numeric_limits<qint64>::min();
    // One past either 64-bit bound is TooLarge rather than NotANumber, and its value is 0.
    QTest::newRow("one past the maximum") << QStringLiteral("9223372036854775808") << large << 0LL;
    QTest::newRow("one past the minimum") << QStringLiteral("-9223372036854775809") << large << 0LL;
    QTest::newRow("twenty digits") << QStringLiteral("99999999999999999999") << large << 0LL;
    QTest::newRow("empty") << QString() << bad << 0LL;
    QTest::newRow("sign alone") << QStringLiteral("-") << bad << 0LL;
    // A decimal point, an inner blank, fullwidth digits, a hex prefix or a Chinese numeral each
    // give NotANumber.
    QTest::newRow("decimal point") << QStringLiteral("5.0") << bad << 0LL;
    QTest::newRow("inner blank") << QStringLiteral("1 000") << bad << 0LL;
    QTest::newRow("fullwidth digits") << QStringLiteral("３０") << bad << 0LL;
    QTest::newRow("hex") << QStringLiteral("0x1F") << bad << 0LL;
    QTest::newRow("Chinese numeral") << QStringLiteral("三十") << bad << 0LL;
}

void TestFeeInputs::wholeNumbers()
{
    QFETCH(QString, text);
    const WholeNumber::Parsed parsed = WholeNumber::parse(text);
    QTEST(int(parsed.status), "status");
    QTEST(parsed.value, "value");
}

QTEST_GUILESS_MAIN(TestFeeInputs)
#include "tst_feeinputs.moc"
