// Stations releasing at once, each in a process of its own, on the engine of the
// run: a visit is released by one station only and its card charged once, and a
// station killed part-way through a confirmation leaves the visit either released
// whole or untouched.

#include "common/Clock.h"
#include "data/Db.h"
#include "release/Release.h"
#include "shell/ShellContext.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

// main compares the first argument with this string to run the executable as a station child
// instead of the test. stationArgs always puts it first.
constexpr char StationOption[] = "--station";
const QString Card = QStringLiteral("A001");
constexpr qint64 StartBalance = 1000000;
constexpr qint64 Fee = 30; // six hours at 5 yuan

// Rounds of the race and confirmations of the kill test: quick for CI; the
// environment variable asks for a long run.
int rounds(int ciDefault)
{
    // The call returns 0 when the variable is unset or not a number, so anything that is not
    // positive falls back to the CI count.
    const int asked = qEnvironmentVariableIntValue("CARPARK_RELEASE_ROUNDS");
    return asked > 0 ? asked : ciDefault;
}

QString plateOf(qint64 serial)
{
    // Each visit gets a plate unique to its serial, so that rows in 数据表, 充值记录表 and 日志表 can be
    // matched to one visit by plate.
    return QStringLiteral("粤K%1").arg(serial);
}

// A station: "race" waits for "go" on stdin before each confirmation and reports
// each outcome; "loop" releases the visits one after the other until killed.
int runStation(const QStringList &args)
{
    // The arguments after the option follow stationArgs: the role, the database path, the
    // password, then the visit serials.
    const QString role = args.value(0);
    const QString target = args.value(1);
    const QString password = args.value(2);
    const QStringList serials = args.mid(3);
    ScriptedPrompter prompter;
    SystemClock clock;
    ShellContext context(prompter, clock);
    try {
        // Each station process opens its own connection, so the stations contend through the
        // database engine itself.
        context.setDb(Db::open(target, password));
        // "open" lets the parent start the kill timer only after the database is open, not while
        // the process is still starting up.
        if (role == u"loop")
            std::cout << "open" << std::endl;
        Session &session = context.session();
        // The process id keeps each station's operator name distinct.
        session.currentOperator = QStringLiteral("站") + QString::number(QCoreApplication::applicationPid());
        session.currentPermission = Session::administratorPermission();
        session.onShift = true;
        // Every station uses the same billing settings, so each release charges the same Fee.
        session.settings.billingMode = QStringLiteral("按小时计算");
        session.settings.hoursPerDay = 24;
        session.settings.periodHours = QStringLiteral("8");
        for (const QString &serial : serials) {
            Release release(context);
            ReleaseForm &form = release.form();
            // The form is filled from the stored row, as a station would show the visit before
            // confirming it.
            DbRows row = context.db().exec(QStringLiteral("select ID卡号, 车牌号, 进入时间, 时价, 日价, 基价 "
                                                          "from 数据表 where ID=:id"),
                                           {{QStringLiteral(":id"), serial}});
            // An unknown serial ends the station with an "error" line and exit code 1.
            if (!row.next())
                throw DbError(QStringLiteral("no visit ") + serial);
            form.serialNo = serial;
            form.cardNo = row.text(0);
            form.plate = row.text(1);
            form.entryTime = row.text(2);
            form.hourPrice = row.text(3);
            form.dayPrice = row.text(4);
            form.basePrice = row.text(5);
            row.finish();
            // A step that is not Shown fails the station, reporting the prompter's last message.
            if (release.releaseStep() != Release::Step::Shown)
                throw DbError(QStringLiteral("release step refused: ") + prompter.lastText());
            if (role == u"race") {
                std::cout << "ready" << std::endl;
                // "go <ms>": both stations confirm at that moment of the clock.
                std::string line;
                // End of input on stdin ends the station quietly with 0.
                if (!std::getline(std::cin, line))
                    return 0;
                // mid(3) skips "go ", so "go 5020" yields the moment 5020.
                const qint64 at = QByteArray::fromStdString(line).mid(3).toLongLong();
                // The station spins until the shared moment, so both confirmations start as close
                // together as the clock allows.
                while (QDateTime::currentMSecsSinceEpoch() < at) { }
            }
            // In the loop role the outcome is ignored, and the parent checks the database instead.
            const Release::Confirmation outcome = release.confirm();
            if (role == u"race")
                std::cout << (outcome == Release::Confirmation::Released
                                  ? std::string("released")
                                  : "refused " + prompter.lastText().toStdString())
                          << std::endl;
        }
        // Both tests expect "done" as the last line, once every serial is handled.
        std::cout << "done" << std::endl;
        return 0;
    } catch (const DbError &error) {
        // simplified keeps the message on one line, so the parent's readLine gets it whole.
        std::cout << "error " << error.displayText().simplified().toStdString() << std::endl;
        return 1;
    }
}

QStringList addVisits(Db &db, int count)
{
    // Entry is six hours and one minute ago, which with an hourly price of 5 gives the Fee of 30
    // the tests expect.
    const QString entry
        = QDateTime::currentDateTime().addSecs(-6 * 3600 - 60).toString(u"yyyy-MM-dd HH:mm:ss");
    QStringList serials;
    // All visits are committed together, so a station sees either none of them or all of them.
    Transaction transaction = db.transaction();
    for (int i = 0; i < count; ++i) {
        const qint64 serial = db.insert(
            QStringLiteral("数据表"),
            QStringLiteral(
                "insert into 数据表(ID卡号,车牌号,进入时间,时价,日价,基价) values(:c,'-',:e,5,30,10)"),
            {{QStringLiteral(":c"), Card}, {QStringLiteral(":e"), entry}});
        // The plate is written after the insert, because it is built from the serial the insert
        // returns.
        db.execute(QStringLiteral("update 数据表 set 车牌号=:p where ID=:id"),
                   {{QStringLiteral(":p"), plateOf(serial)}, {QStringLiteral(":id"), serial}});
        serials.append(QString::number(serial));
    }
    transaction.commit();
    return serials;
}

// The checks read 余额 and count rows without a where clause, relying on this being the only card
// row.
void addCard(Db &db)
{
    // Expired long ago: the vehicles pay, from the balance.
    db.execute(QStringLiteral("insert into 月卡表(卡号,车牌号,车辆类型,到期时间,余额) "
                              "values(:c,'粤K0','小车','2020-01-31 00:00:00',:b)"),
               {{QStringLiteral(":c"), Card}, {QStringLiteral(":b"), StartBalance}});
}

QStringList stationArgs(const QString &role, const TestDatabase &t, const QStringList &serials)
{
    return QStringList {QString::fromLatin1(StationOption), role, t.path(), TestDatabase::password()}
    + serials;
}

QString readLine(QProcess &process)
{
    // Data may arrive in pieces, so the loop waits up to 60 s for each piece. A timeout returns a
    // text that fails every comparison made by the callers.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(60000))
            return QStringLiteral("error: no answer");
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

class TestReleaseStations : public QObject
{
    Q_OBJECT

private slots:
    void oneOfTwoStationsReleases();
    void killedConfirmationsLeaveWholeReleases();
};

void TestReleaseStations::oneOfTwoStationsReleases()
{
    TestDatabase t;
    addCard(t.db());
    const int n = rounds(40);
    const QStringList serials = addVisits(t.db(), n);
    QProcess stations[2];
    for (QProcess &station : stations) {
        // stderr goes straight to the test's own output, and stdout stays free for the
        // ready/go/outcome exchange.
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(QCoreApplication::applicationFilePath(),
                      stationArgs(QStringLiteral("race"), t, serials));
    }
    int released[2] = {0, 0};
    for (int round = 0; round < n; ++round) {
        for (QProcess &station : stations) {
            // Both stations must have shown the same unreleased visit before either is told to
            // confirm.
            const QString ready = readLine(station);
            QVERIFY2(ready == u"ready", qPrintable(ready));
        }
        // The moment is set 20 ms ahead, so both stations have read the line before it arrives.
        const QByteArray go = "go " + QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 20) + '\n';
        for (QProcess &station : stations)
            station.write(go);
        for (QProcess &station : stations)
            station.waitForBytesWritten(5000);
        int winners = 0;
        // Exactly one station may win each round. The other must be refused with the
        // already-released message.
        for (int s = 0; s < 2; ++s) {
            const QString outcome = readLine(stations[s]);
            // The one that comes second is told why.
            QVERIFY2(outcome == u"released"
                         || outcome == QStringLiteral("refused ") + Release::alreadyReleasedMessage(),
                     qPrintable(outcome));
            if (outcome == u"released") {
                ++winners;
                ++released[s];
            }
        }
        QVERIFY2(winners == 1,
                 qPrintable(QStringLiteral("round %1: %2 stations released").arg(round).arg(winners)));
    }
    for (QProcess &station : stations) {
        QCOMPARE(readLine(station), QStringLiteral("done"));
        QVERIFY(station.waitForFinished(10000));
    }
    qInfo("releases won: %d and %d of %d rounds", released[0], released[1], n);
    Db &db = t.db();
    // With the default 40 rounds, the balance is 1000000 - 40 × 30 = 998800.
    QCOMPARE(db.scalar(QStringLiteral("select 余额 from 月卡表")).toLongLong(), StartBalance - n * Fee);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 充值记录表")).toLongLong(), n);
    // 最新金额 must take n different values across the n rows, so no two charges recorded the same
    // value.
    QCOMPARE(db.scalar(QStringLiteral("select count(distinct 最新金额) from 充值记录表")).toLongLong(), n);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 日志表")).toLongLong(), n);
    // No visit is left without a 离开时间.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 数据表 where 离开时间 is null")).toLongLong(), 0);
}

void TestReleaseStations::killedConfirmationsLeaveWholeReleases()
{
    TestDatabase t;
    addCard(t.db());
    const int n = rounds(60);
    QStringList waiting = addVisits(t.db(), n);
    // The test's connection is closed while a station runs, and reopened only to check between
    // stations.
    t.close();
    int kills = 0;
    // A fixed seed makes the kill points repeat from run to run.
    QRandomGenerator random(20240503);
    // Each pass starts a station on the visits still waiting, so the work of a killed station is
    // retried until every visit is released.
    while (!waiting.isEmpty()) {
        QProcess station;
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(QCoreApplication::applicationFilePath(),
                      stationArgs(QStringLiteral("loop"), t, waiting));
        // The kill delay of 1 to 79 ms starts counting only after the station has opened the
        // database.
        QCOMPARE(readLine(station), QStringLiteral("open"));
        // Killed a moment into its work, at a different point each time.
        if (!station.waitForFinished(int(random.bounded(1, 80)))) {
            ::kill(pid_t(station.processId()), SIGKILL);
            // Waiting after SIGKILL lets the process be reaped before the database is reopened.
            QVERIFY(station.waitForFinished(10000));
            ++kills;
        } else {
            // A station that finished in time must have handled every visit and printed "done".
            const QString out = QString::fromUtf8(station.readAllStandardOutput()).trimmed();
            QVERIFY2(out.endsWith(u"done"), qPrintable(out));
        }

        t.reopen();
        Db &db = t.db();
        // integrity_check runs only on a local file, not when the run is on the server.
        if (!TestDatabase::onServer())
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Every visit released whole (row, deduction, log line) or not at all.
        const auto counted = [&db](const QString &sql) {
            // The map is keyed by the first column's text and holds the second column as a count.
            QHash<QString, qint64> counts;
            DbRows rows = db.exec(sql);
            while (rows.next())
                counts.insert(rows.text(0), rows.value(1).toLongLong());
            return counts;
        };
        const QHash<QString, qint64> left
            = counted(QStringLiteral("select 车牌号, count(离开时间) from 数据表 group by 车牌号"));
        const QHash<QString, qint64> deductions
            = counted(QStringLiteral("select 车牌号, count(*) from 充值记录表 group by 车牌号"));
        const QHash<QString, qint64> logs
            = counted(QStringLiteral("select 操作, count(*) from 日志表 group by 操作"));
        QStringList still;
        for (const QString &serial : waiting) {
            const QString plate = plateOf(serial.toLongLong());
            // value() gives 0 for a plate with no row, which counts as not released.
            const qint64 released = left.value(plate);
            const qint64 deducted = deductions.value(plate);
            const qint64 logged = logs.value(Release::releaseLogText(plate, QStringLiteral("0")));
            // Each visit must be whole: either 0 of everything, or one exit, one deduction and one
            // log line.
            QVERIFY2(released <= 1 && deducted == released && logged == released,
                     qPrintable(QStringLiteral("visit %1: left %2, %3 deductions, %4 log lines")
                                    .arg(serial)
                                    .arg(released)
                                    .arg(deducted)
                                    .arg(logged)));
            if (released == 0)
                still.append(serial);
        }
        // Only unreleased visits are carried into the next station.
        waiting = still;
        const qint64 releasedCount = n - waiting.size();
        // For example, after 12 releases the balance is 1000000 - 12 × 30 = 999640.
        QCOMPARE(db.scalar(QStringLiteral("select 余额 from 月卡表")).toLongLong(),
                 StartBalance - releasedCount * Fee);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from 充值记录表")).toLongLong(), releasedCount);
        t.close();
    }
    qInfo("%d confirmations, %d stations killed", n, kills);
    // At least one kill is required, otherwise the run never interrupted a confirmation.
    QVERIFY(kills > 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Everything after the program name and the option is passed on to the station.
    if (argc >= 2 && std::strcmp(argv[1], StationOption) == 0)
        return runStation(app.arguments().mid(2));
    TestReleaseStations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_releasestations.moc"
