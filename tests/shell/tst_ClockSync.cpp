/*
 * Checks how the station clock is synchronised with the host. It covers turning a UTC instant into
 * the station's local time from a zone offset in minutes, NTP timestamp conversion in both
 * directions, which database paths trigger a time query, and full runs of ClockSync against a
 * FakeSntpServer. A RecordingClockSetter captures the time that would have been set. Each sync
 * test starts its own server and reads its request count afterwards, so a query that was never
 * sent can be told apart from one that got a bad answer.
 */
#include "FakeSntpServer.h"
#include "RecordingClockSetter.h"

#include "shell/ClockSync.h"
#include "shell/RemoteTimeOfDay.h"
#include "shell/SntpClient.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>

namespace {

// Milliseconds are part of the format so the tests can see that local times are cut to hundredths.
constexpr char Format[] = "yyyy-MM-dd HH:mm:ss.zzz";

// Parses the text, then rebuilds the value with Qt::UTC, so the expected instants do not depend on
// the zone of the machine running the tests.
QDateTime utc(const char *text)
{
    const QDateTime value = QDateTime::fromString(QString::fromLatin1(text), QString::fromLatin1(Format));
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

} // namespace

// Registers the enum with the meta-type system so that addColumn and QFETCH can carry it as a data
// column.
Q_DECLARE_METATYPE(FakeSntpServer::Reply)

class tst_ClockSync : public QObject
{
    Q_OBJECT

private slots:
    void hostLocalTime_data();
    void hostLocalTime();
    void ntpTimestamps_data();
    void ntpTimestamps();
    void onlyPathsBeginningWithOneAskTheHost_data();
    void onlyPathsBeginningWithOneAskTheHost();
    void answerSetsTheClock_data();
    void answerSetsTheClock();
    void unusableAnswerLeavesTheClock_data();
    void unusableAnswerLeavesTheClock();
    void stationEastOfUtcSetsTheInstantServed();
};

void tst_ClockSync::hostLocalTime_data()
{
    QTest::addColumn<QDateTime>("universal");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("expected");

    const QDateTime morning = utc("2024-05-03 06:07:09.456");
    // The zone is in minutes, and negative means east: -480 moves 06:07:09.456 forward eight hours
    // to 14:07:09.450. The result keeps hundredths only, so .456 becomes .450.
    QTest::newRow("zone unknown: universal time as it is") << morning << -1 << "2024-05-03 06:07:09.450";
    QTest::newRow("east of UTC (-480 minutes)") << morning << -480 << "2024-05-03 14:07:09.450";
    QTest::newRow("west of UTC (+300 minutes)") << morning << 300 << "2024-05-03 01:07:09.450";
    QTest::newRow("UTC itself (0)") << morning << 0 << "2024-05-03 06:07:09.450";
    QTest::newRow("into the next day") << utc("2024-05-03 20:00:00.000") << -480 << "2024-05-04 04:00:00.000";
    QTest::newRow("back over a leap day")
        << utc("2024-03-01 02:00:00.000") << 300 << "2024-02-29 21:00:00.000";
    QTest::newRow("into the new year") << utc("2023-12-31 23:30:00.000") << -60 << "2024-01-01 00:30:00.000";
    // Cutting to hundredths truncates rather than rounds: .999 becomes .990, so the seconds never
    // carry over.
    QTest::newRow("last hundredth of a second")
        << utc("2024-05-03 06:07:09.999") << -480 << "2024-05-03 14:07:09.990";
}

void tst_ClockSync::hostLocalTime()
{
    QFETCH(QDateTime, universal);
    QFETCH(int, zone);
    QFETCH(QString, expected);
    const QDateTime local = RemoteTimeOfDay::fromUtc(universal, zone).localTime();
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    QCOMPARE(local.toString(QString::fromLatin1(Format)), expected);
}

void tst_ClockSync::ntpTimestamps_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<quint32>("fraction");
    QTest::addColumn<QDateTime>("expected");

    // A fraction of 0x80000000 is half of 2^32, which is half a second, as the next row shows.
    QTest::newRow("2024") << quint32(3923889600U) << quint32(0) << utc("2024-05-05 09:20:00.000");
    QTest::newRow("half a second") << quint32(3923889600U) << quint32(0x80000000U)
                                   << utc("2024-05-05 09:20:00.500");
    // Both era rows pin the rule that the top bit of the seconds field chooses which era the count
    // starts from.
    QTest::newRow("top bit set: the era before 2036")
        << quint32(0x80000000U) << quint32(0) << utc("1968-01-20 03:14:08.000");
    QTest::newRow("top bit clear: the era from 2036")
        << quint32(1) << quint32(0) << utc("2036-02-07 06:28:17.000");
}

void tst_ClockSync::ntpTimestamps()
{
    QFETCH(quint32, seconds);
    QFETCH(quint32, fraction);
    QFETCH(QDateTime, expected);
    QCOMPARE(SntpClient::fromNtpTimestamp(seconds, fraction), expected);

    quint32 backSeconds = 0;
    quint32 backFraction = 0;
    // Converts back the other way to check that the two functions are inverse at these values.
    SntpClient::toNtpTimestamp(expected, &backSeconds, &backFraction);
    QCOMPARE(SntpClient::fromNtpTimestamp(backSeconds, backFraction), expected);
}

void tst_ClockSync::onlyPathsBeginningWithOneAskTheHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("asks");

    QTest::newRow("host address") << "127.0.0.1" << true;
    // The rows show the rule: the path must begin with the character '1'. A leading space or an
    // empty path does not ask.
    QTest::newRow("anything after a leading 1") << "1号服务器" << true;
    QTest::newRow("default file") << "ProjData.fdm" << false;
    QTest::newRow("network share") << "\\\\192.168.1.5\\car\\ProjData.fdm" << false;
    QTest::newRow("leading space") << " 127.0.0.1" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ClockSync::onlyPathsBeginningWithOneAskTheHost()
{
    QFETCH(QString, path);
    QFETCH(bool, asks);
    QCOMPARE(ClockSync::appliesTo(path), asks);

    // For paths that do not apply, a live server stands ready anyway. It must see zero requests,
    // and nothing may be set.
    if (!asks) {
        RecordingClockSetter setter;
        FakeSntpServer server(FakeSntpServer::Reply::Time, utc("2024-05-03 06:07:09.000"));
        ClockSync sync(setter, server.port(), 300);
        QVERIFY(!sync.synchronise(path));
        QVERIFY(setter.times.isEmpty());
        QCOMPARE(server.requests(), 0);
    }
}

void tst_ClockSync::answerSetsTheClock_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("expected");

    QTest::newRow("station zone -480") << -480 << "2024-05-03 14:07:09.450";
    QTest::newRow("zone unknown (-1)") << -1 << "2024-05-03 06:07:09.450";
}

void tst_ClockSync::answerSetsTheClock()
{
    QFETCH(int, zone);
    QFETCH(QString, expected);

    RecordingClockSetter setter;
    FakeSntpServer server(FakeSntpServer::Reply::Time, utc("2024-05-03 06:07:09.456"));
    // The lambda supplies the zone offset that ClockSync uses for the served instant. -1 leaves
    // universal time unchanged.
    ClockSync sync(setter, server.port(), 2000, [zone](const QDateTime &) { return zone; });
    QVERIFY(sync.synchronise(QStringLiteral("127.0.0.1")));
    // Exactly one query was sent and exactly one time was set, shown in the station's zone and cut
    // to hundredths.
    QCOMPARE(server.requests(), 1);
    QCOMPARE(setter.times.size(), 1);
    QCOMPARE(setter.times.first().toString(QString::fromLatin1(Format)), expected);
}

void tst_ClockSync::unusableAnswerLeavesTheClock_data()
{
    QTest::addColumn<FakeSntpServer::Reply>("reply");

    QTest::newRow("no answer") << FakeSntpServer::Reply::Silence;
    QTest::newRow("kiss-o'-death") << FakeSntpServer::Reply::KissOfDeath;
    QTest::newRow("not a server's answer") << FakeSntpServer::Reply::ClientMode;
    QTest::newRow("answer to another request") << FakeSntpServer::Reply::OtherRequest;
    QTest::newRow("unsynchronised server") << FakeSntpServer::Reply::Unsynchronised;
}

void tst_ClockSync::unusableAnswerLeavesTheClock()
{
    QFETCH(FakeSntpServer::Reply, reply);

    RecordingClockSetter setter;
    FakeSntpServer server(reply, utc("2024-05-03 06:07:09.000"));
    ClockSync sync(setter, server.port(), 400);
    QVERIFY(!sync.synchronise(QStringLiteral("127.0.0.1")));
    // Even a Silence server counts the datagram it received, so this proves the query went out and
    // only the answer was rejected.
    QCOMPARE(server.requests(), 1);
    QVERIFY(setter.times.isEmpty());
}

// A station in China (UTC+8, the zone the program is used in) with the zone
// left to the default: the clock is set to the instant the host served, shown
// as the station's wall-clock time, not moved by the zone once more.
void tst_ClockSync::stationEastOfUtcSetsTheInstantServed()
{
    // TZ is saved together with whether it was set at all, so the guard can restore an unset
    // variable by unsetting it.
    const QByteArray previous = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Shanghai");
    // tzset makes the C library take up the new TZ before any local-time conversion.
    tzset();
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    });
    const QDateTime served = utc("2024-05-03 22:07:09.450");
    // This confirms the process really runs at UTC+8 before the clock check depends on it.
    QCOMPARE(served.toLocalTime().offsetFromUtc(), 8 * 3600);

    RecordingClockSetter setter;
    FakeSntpServer server(FakeSntpServer::Reply::Time, served);
    ClockSync sync(setter, server.port(), 2000);
    QVERIFY(sync.synchronise(QStringLiteral("127.0.0.1")));
    QCOMPARE(setter.times.size(), 1);
    const QDateTime set = setter.times.first();
    // Adding eight hours to 22:07:09.450 moves the local wall-clock time to the next day, at
    // 06:07:09.450.
    QCOMPARE(set.toString(QString::fromLatin1(Format)), QStringLiteral("2024-05-04 06:07:09.450"));
    // What the system clock is given: the instant served.
    QCOMPARE(set.toMSecsSinceEpoch(), served.toMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(tst_ClockSync)
#include "tst_ClockSync.moc"
