/*
 * Runs the carpark tariff command-line tool as a child process and checks its output: one JSON
 * object per case, an error object with exit status 1 for bad arguments, JSON Lines batches that
 * keep input order past bad lines, the spelled-out amount mode, and where --explain puts the
 * explanation. runTariff writes the given input to the tool's stdin, closes it, waits, and splits
 * stdout into lines; objectOf parses one line. Each test then compares exit status, line count and
 * specific keys.
 */
#include "charging/FeeMessages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Result of one tool run: exit status (−1 when the tool did not start, timed out or did not exit
// normally) and stdout split into lines.
struct Run
{
    int exitCode = -1;
    QList<QByteArray> lines;
};

// Starts the binary whose path is baked in at build time, so the test always runs the tool built
// with it.
Run runTariff(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(CARPARK_TARIFF_BIN), args);
    // A failed start returns a default Run with exit code −1 and no lines, which the callers'
    // comparisons then reject.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing stdin signals end of input, which the tool needs in --jsonl mode to finish; without
    // it the wait would time out.
    process.closeWriteChannel();
    // Gives up after 30 seconds and returns the same default Run.
    if (!process.waitForFinished(30000))
        return {};
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = process.readAllStandardOutput().split('\n');
    // Output ending in a newline leaves an empty last piece after split; dropping it makes the
    // line count equal the number of lines written.
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    return run;
}

// A line that is not a JSON object yields an empty QJsonObject, so key checks then fail rather
// than crash.
QJsonObject objectOf(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}

} // namespace

class TestTariffTool : public QObject
{
    Q_OBJECT

private slots:
    void singleCase_data();
    void singleCase();
    void jsonLinesKeepOrderPastBadLines();
    void badCommandLine_data();
    void badCommandLine();
    void chineseAmount();
    void explainFollowsTheResult();
};

void TestTariffTool::singleCase_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("entryTime");
    QTest::addColumn<QString>("amountDue");
    QTest::addColumn<QString>("balance");

    // Shared price flags appended to the first three rows.
    const QStringList prices = {QStringLiteral("--hour-price"), QStringLiteral("5"),
                                QStringLiteral("--day-price"),  QStringLiteral("30"),
                                QStringLiteral("--base-price"), QStringLiteral("10")};
    // 08:00 to 14:00 next day is 30 hours; 2 days × day price 30 = 60.
    QTest::newRow("by days, period 24, 30 h")
        << (QStringList {QStringLiteral("--billing-mode"), QStringLiteral("按天数计算"),
                         QStringLiteral("--period-hours"), QStringLiteral("24"),
                         QStringLiteral("--entry-time"), QStringLiteral("2024-05-01 08:00:00"),
                         QStringLiteral("--now"), QStringLiteral("2024-05-02 14:00:00")}
            + prices)
        << QStringLiteral("30") << QStringLiteral("2") << QStringLiteral("60")
        << QStringLiteral("2024-05-01 08:00:00") << QStringLiteral("0") << QStringLiteral("0");
    // The stay of 10 minutes is within the 15 free minutes, so the given --hours=7 is kept while
    // total and the given --amount-due=99 both become 0.
    QTest::newRow("timed period, free stay keeps hours")
        << (QStringList {QStringLiteral("--billing-mode=按时间段计时收费"),
                         QStringLiteral("--period-hours=8"), QStringLiteral("--free-minutes=15"),
                         QStringLiteral("--hours=7"), QStringLiteral("--amount-due=99"),
                         QStringLiteral("--entry-time=2024-05-01 08:00:00"),
                         QStringLiteral("--now=2024-05-01 08:10:00")}
            + prices)
        << QStringLiteral("7") << QStringLiteral("0") << QStringLiteral("0")
        << QStringLiteral("2024-05-01 08:00:00") << QStringLiteral("0") << QStringLiteral("0");
    // The card expired on 05-10, so entryTime is rewritten to 05-11 00:00:01, giving 9 hours × 5 =
    // 45, one day, and the card balance 120 reported as balance.
    QTest::newRow("expired monthly card")
        << (QStringList {QStringLiteral("--billing-mode"), QStringLiteral("按小时计算"),
                         QStringLiteral("--entry-time"), QStringLiteral("2024-05-08 09:00:00"),
                         QStringLiteral("--now"), QStringLiteral("2024-05-11 10:00:00"),
                         QStringLiteral("--card-expiry"), QStringLiteral("2024-05-10"),
                         QStringLiteral("--card-balance"), QStringLiteral("120")}
            + prices)
        << QStringLiteral("9") << QStringLiteral("1") << QStringLiteral("45")
        << QStringLiteral("2024-05-11 00:00:01") << QStringLiteral("0") << QStringLiteral("120");
    // 20:00 to 03:00 two days later is 31 hours; the row expects 2 days and a total of 40.
    QTest::newRow("qinglan, 31 h leaving before 09:00")
        << QStringList {QStringLiteral("--billing-mode"), QStringLiteral("青岚停车场"),
                        QStringLiteral("--hour-price"),   QStringLiteral("3"),
                        QStringLiteral("--day-price"),    QStringLiteral("20"),
                        QStringLiteral("--base-price"),   QStringLiteral("5"),
                        QStringLiteral("--entry-time"),   QStringLiteral("2024-05-01 20:00:00"),
                        QStringLiteral("--now"),          QStringLiteral("2024-05-03 03:00:00")}
        << QStringLiteral("31") << QStringLiteral("2") << QStringLiteral("40")
        << QStringLiteral("2024-05-01 20:00:00") << QStringLiteral("0") << QStringLiteral("0");
    // A negative hour price is accepted: 2 hours × −5 = −10, and a date-only entry time is echoed
    // unchanged.
    QTest::newRow("negative price taken as a value")
        << QStringList {QStringLiteral("--billing-mode"), QStringLiteral("按小时计算"),
                        QStringLiteral("--hour-price"),   QStringLiteral("-5"),
                        QStringLiteral("--entry-time"),   QStringLiteral("2024-05-01"),
                        QStringLiteral("--now"),          QStringLiteral("2024-05-01 02:00:00")}
        << QStringLiteral("2") << QStringLiteral("1") << QStringLiteral("-10") << QStringLiteral("2024-05-01")
        << QStringLiteral("0") << QStringLiteral("0");
}

// A single case must print exactly one line holding an object of exactly eight keys; six of them
// are compared here.
void TestTariffTool::singleCase()
{
    QFETCH(QStringList, args);
    const Run run = runTariff(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 1);
    const QJsonObject result = objectOf(run.lines.first());
    QCOMPARE(result.size(), 8);
    QTEST(result.value(u"hours").toString(), "hours");
    QTEST(result.value(u"days").toString(), "days");
    QTEST(result.value(u"total").toString(), "total");
    QTEST(result.value(u"entryTime").toString(), "entryTime");
    QTEST(result.value(u"amountDue").toString(), "amountDue");
    QTEST(result.value(u"balance").toString(), "balance");
}

void TestTariffTool::jsonLinesKeepOrderPastBadLines()
{
    // Each input line with the field to look at in its result line and the value expected there.
    struct Line
    {
        QString json;
        QString field;
        QString value;
    };
    // Each entry is one stdin line; the expected result line must carry the named key, and its
    // value is compared only when the expected value is non-null.
    const QList<Line> batch = {
        {QStringLiteral("{\"billing-mode\": \"南屏雪松停车场\", \"hour-price\": 5, \"day-price\": 20, "
                        "\"base-price\": 10, "
                        "\"entry-time\": \"2024-05-01 20:00:00\", \"now\": \"2024-05-03 10:00:00\"}"),
         QStringLiteral("total"), QStringLiteral("40")},
        {QStringLiteral("{\"entry-time\": \"2024-05-01 08:00:00\", \"now\": \"2024-05-01 10:00:00\", "
                        "\"day-price\": \"三十\"}\r"),
         QStringLiteral("error"), FeeMessages::notWholeNumber(FeeMessages::DayPrice, QStringLiteral("三十"))},
        {QStringLiteral("not json"), QStringLiteral("error"), QString()},
        {QString(), QStringLiteral("error"), QString()},
        {QStringLiteral(" { \"billing-mode\" : \"\\u6309\\u5c0f\\u65f6\\u8ba1\\u7b97\", \"hour-price\":5,"
                        "\"entry-time\":\"2024-05-01 08:00:00\",\"now\":\"2024-05-01 17:20:00\" } "),
         QStringLiteral("total"), QStringLiteral("45")},
        {QStringLiteral("{\"entry-time\": \"2024-05-01\", \"now\": \"2024-05-02\", \"day-price\": "
                        "18446744073709551616}"),
         QStringLiteral("error"),
         FeeMessages::numberTooLarge(FeeMessages::DayPrice, QStringLiteral("18446744073709551616"))},
        {QStringLiteral("{\"entry-time\": \"2024-05-01\", \"same-day-count\": true}"),
         QStringLiteral("error"), QString()},
        {QStringLiteral("{\"entry-time\": \"2024-05-01\", \"hour-price\": {\"a\": 1}}"),
         QStringLiteral("error"), QString()},
        {QStringLiteral("{\"entry-time\": \"2024-05-01 08:00:00\"} trailing"), QStringLiteral("error"),
         QString()},
        // The last line has no newline.
        {QStringLiteral("{\"billing-mode\": \"岚川物流停车场\", \"hour-price\": \"3\", \"day-price\": "
                        "\"8\", \"base-price\": \"15\", "
                        "\"entry-time\": \"2024-05-01 08:00:00\", \"now\": \"2024-05-03 18:00:00\", "
                        "\"hours-per-day\": 24}"),
         QStringLiteral("total"), QStringLiteral("36")},
    };
    // Lines are joined with '\n' and no newline follows the last one, so the tool must also handle
    // a final unterminated line.
    QStringList input;
    for (const Line &line : batch)
        input.append(line.json);

    // Any failed line makes the exit status 1, yet every input line, bad ones included, must
    // produce exactly one output line at the same position.
    const Run run = runTariff({QStringLiteral("--jsonl")}, input.join(u'\n').toUtf8());
    QCOMPARE(run.exitCode, 1); // some lines failed
    QCOMPARE(run.lines.size(), batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const QJsonObject result = objectOf(run.lines[i]);
        QVERIFY2(result.contains(batch[i].field), run.lines[i].constData());
        // A null expected value only requires the key to exist, because the wording of those
        // errors is not fixed by this test.
        if (!batch[i].value.isNull())
            QCOMPARE(result.value(batch[i].field).toString(), batch[i].value);
    }

    // Flags on the command line are defaults for every line; all good means status 0.
    const Run good
        = runTariff({QStringLiteral("--jsonl"), QStringLiteral("--billing-mode"),
                     QStringLiteral("东港停车场"), QStringLiteral("--hour-price=5"),
                     QStringLiteral("--day-price=10"), QStringLiteral("--base-price=20")},
                    "{\"entry-time\": \"2024-05-01 08:35:12\", \"now\": \"2024-05-02 11:40:00\"}\n"
                    "{\"entry-time\": \"2024-05-01 23:10:00\", \"now\": \"2024-05-02 01:30:00\"}\n");
    // The first line expects 27 hours and a total of 25; the second, 23:10 to 01:30, expects 3
    // hours.
    QCOMPARE(good.exitCode, 0);
    QCOMPARE(good.lines.size(), 2);
    QCOMPARE(objectOf(good.lines[0]).value(u"total").toString(), QStringLiteral("25"));
    QCOMPARE(objectOf(good.lines[0]).value(u"hours").toString(), QStringLiteral("27"));
    QCOMPARE(objectOf(good.lines[1]).value(u"hours").toString(), QStringLiteral("3"));
}

void TestTariffTool::badCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    // Hour 25 makes the entry time invalid; the exact message comes from FeeMessages.
    QTest::newRow("bad entry time") << QStringList {QStringLiteral("--entry-time"),
                                                    QStringLiteral("2024-05-01 25:00:00")}
                                    << FeeMessages::entryTimeInvalid(QStringLiteral("2024-05-01 25:00:00"));
    // Zero hours per day is rejected with the message built from the value 0.
    QTest::newRow("hours per day 0") << QStringList {QStringLiteral("--entry-time"),
                                                     QStringLiteral("2024-05-01"),
                                                     QStringLiteral("--hours-per-day"),
                                                     QStringLiteral("0"),
                                                     QStringLiteral("--now"),
                                                     QStringLiteral("2024-05-02")}
                                     << FeeMessages::hoursPerDayInvalid(0);
    // Rows with a null error only require some non-empty error text.
    QTest::newRow("unknown flag") << QStringList {QStringLiteral("--colour"), QStringLiteral("red")}
                                  << QString();
    QTest::newRow("missing entry time")
        << QStringList {QStringLiteral("--now"), QStringLiteral("2024-05-02")} << QString();
    QTest::newRow("flag without value") << QStringList {QStringLiteral("--entry-time")} << QString();
}

// Every bad command line must exit with 1 and print one object whose only key is a non-empty
// "error".
void TestTariffTool::badCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const Run run = runTariff(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.size(), 1);
    const QJsonObject result = objectOf(run.lines.first());
    QCOMPARE(result.size(), 1);
    QVERIFY(!result.value(u"error").toString().isEmpty());
    if (!error.isEmpty())
        QCOMPARE(result.value(u"error").toString(), error);
}

// With --amount the tool prints the spelled-out amount as plain text, not as JSON.
void TestTariffTool::chineseAmount()
{
    const Run run = runTariff({QStringLiteral("--amount"), QStringLiteral("1010")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.lines.value(0)), QStringLiteral("壹仟零壹拾元整"));
}

// Alone, the explanation follows the object as plain lines; with --jsonl it is one
// more key of each result, so that a line stays one case.
void TestTariffTool::explainFollowsTheResult()
{
    // 08:00 to 11:20 with 15 free minutes gives 3 hours × 5 = 15 and two explanation lines.
    const QStringList args = {QStringLiteral("--explain"),
                              QStringLiteral("--billing-mode=按小时计算"),
                              QStringLiteral("--free-minutes=15"),
                              QStringLiteral("--hour-price=5"),
                              QStringLiteral("--entry-time=2024-05-01 08:00:00"),
                              QStringLiteral("--now=2024-05-01 11:20:00")};
    const Run single = runTariff(args);
    QCOMPARE(single.exitCode, 0);
    // One JSON line plus the two explanation lines printed after it; the object itself has no
    // "explanation" key.
    QCOMPARE(single.lines.size(), 3);
    QCOMPARE(objectOf(single.lines.at(0)).value(u"total").toString(), QStringLiteral("15"));
    QVERIFY(!objectOf(single.lines.at(0)).contains(u"explanation"));
    QCOMPARE(QString::fromUtf8(single.lines.at(1)), QStringLiteral("按小时计算：3小时×5元=15元"));
    QCOMPARE(QString::fromUtf8(single.lines.at(2)), QStringLiteral("已超过免费停留15分钟"));

    // In --jsonl mode the explanation moves into the result object, and the invalid second line
    // still yields an error object and exit status 1.
    const Run many
        = runTariff({QStringLiteral("--jsonl"), QStringLiteral("--explain")},
                    QByteArrayLiteral("{\"entry-time\": \"2024-05-01 08:00:00\", \"now\": \"2024-05-01 "
                                      "11:20:00\", \"billing-mode\": \"按小时计算\", \"hour-price\": 5}\n"
                                      "{\"entry-time\": \"x\"}\n"));
    QCOMPARE(many.exitCode, 1);
    QCOMPARE(many.lines.size(), 2);
    QCOMPARE(objectOf(many.lines.at(0)).value(u"explanation").toString(),
             QStringLiteral("按小时计算：3小时×5元=15元"));
    QVERIFY(objectOf(many.lines.at(1)).contains(u"error"));
}

QTEST_GUILESS_MAIN(TestTariffTool)
#include "tst_tarifftool.moc"
