// Several stations on one database at once, each in a process of its own, on the
// engine of the run: every row arrives exactly once, numbers are unique, nobody
// sees "database is locked", and a station reading a long list page by page never
// holds up the others' writes.

#include "data/Db.h"
#include "shell/VisitCounters.h"
#include "support/StationProcess.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstring>
#include <memory>

namespace {

// A station process: `role` is "writer" (log and visit rows, each its own
// transaction), "counter" (the three counters until the stop file exists) or
// "timed-writer" (single-row transactions, reporting the longest wait).
// Prints "ok <figure>" or "error <text>" and exits.
int runStation(const QStringList &args)
{
    QTextStream out(stdout);
    const QString role = args.value(0);
    const QString target = args.value(1);
    const QString password = args.value(2);
    const int rows = args.value(3).toInt();
    const QString name = args.value(4);
    try {
        auto db = Db::open(target, password);
        qint64 figure = 0;
        if (role == u"writer") {
            for (int i = 0; i < rows; ++i) {
                const QString what = QStringLiteral("%1-%2").arg(name).arg(i);
                Transaction log = db->transaction();
                db->execute(QStringLiteral("insert into 日志表(操作员, 操作, 时间) values(:o, :a, :t)"),
                            {{QStringLiteral(":o"), name},
                             {QStringLiteral(":a"), what},
                             {QStringLiteral(":t"), QDateTime::currentDateTime()}});
                log.commit();
                Transaction visit = db->transaction();
                db->execute(QStringLiteral("insert into 数据表(车牌号, 录入员, 进入时间) values(:p, :o, :t)"),
                            {{QStringLiteral(":p"), what},
                             {QStringLiteral(":o"), name},
                             {QStringLiteral(":t"), QDateTime::currentDateTime()}});
                visit.commit();
            }
        } else if (role == u"counter") {
            while (!QFile::exists(name)) {
                const QDateTime now = QDateTime::currentDateTime();
                VisitCounters::thisMonth(*db, now);
                VisitCounters::enteredToday(*db, now);
                VisitCounters::leftToday(*db, now);
                ++figure;
            }
        } else if (role == u"visit-writer") {
            QElapsedTimer timer;
            timer.start();
            Transaction transaction = db->transaction();
            db->execute(QStringLiteral("insert into 数据表(车牌号) values(:p)"),
                        {{QStringLiteral(":p"), name}});
            transaction.commit();
            figure = timer.elapsed();
        } else if (role == u"timed-writer") {
            for (int i = 0; i < rows; ++i) {
                QElapsedTimer timer;
                timer.start();
                Transaction transaction = db->transaction();
                db->execute(QStringLiteral("insert into 日志表(操作员, 操作) values(:o, :a)"),
                            {{QStringLiteral(":o"), name}, {QStringLiteral(":a"), QString::number(i)}});
                transaction.commit();
                figure = qMax(figure, timer.elapsed());
                QThread::msleep(5);
            }
        } else {
            out << "error unknown role " << role << Qt::endl;
            return 2;
        }
        out << "ok " << figure << Qt::endl;
        return 0;
    } catch (const DbError &error) {
        out << "error " << error.displayText().simplified() << " [" << error.statement() << "]" << Qt::endl;
        return 1;
    }
}

using Station = StationProcess;

} // namespace

class TestStations : public QObject
{
    Q_OBJECT

private slots:
    void everyRowArrivesOnce();
    void pagedListDoesNotHoldUpWriters();
    void heldTablesWaitForTheTransaction();
};

void TestStations::everyRowArrivesOnce()
{
    TestDatabase t;
    const QString stop = t.dir() + QStringLiteral("/stop");
    constexpr int Rows = 500;
    std::vector<std::unique_ptr<Station>> writers;
    for (int s = 1; s <= 4; ++s) {
        writers.push_back(std::make_unique<Station>(QStringLiteral("writer"), t.path(), Rows,
                                                    QStringLiteral("站%1").arg(s)));
    }
    Station counter(QStringLiteral("counter"), t.path(), 0, stop);
    for (auto &writer : writers) {
        const QString result = writer->result(600000);
        QVERIFY2(result.startsWith(QStringLiteral("ok")), qPrintable(result));
    }
    QFile(stop).open(QIODevice::WriteOnly);
    const QString counted = counter.result(60000);
    QVERIFY2(counted.startsWith(QStringLiteral("ok")), qPrintable(counted));
    QVERIFY2(counted.section(QLatin1Char(' '), 1).toLongLong() > 0, qPrintable(counted));

    Db &db = t.db();
    for (const QString &table : {QStringLiteral("日志表"), QStringLiteral("数据表")}) {
        const QString text = table == u"日志表" ? QStringLiteral("操作") : QStringLiteral("车牌号");
        QSet<qint64> ids;
        QSet<QString> texts;
        DbRows rows = db.exec(QStringLiteral("select ID, %1 from %2").arg(text, table));
        while (rows.next()) {
            ids.insert(rows.value(0).toLongLong());
            texts.insert(rows.text(1));
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong(), 4 * Rows);
        QCOMPARE(ids.size(), 4 * Rows);
        QCOMPARE(texts.size(), 4 * Rows);
    }
}

void TestStations::pagedListDoesNotHoldUpWriters()
{
    // One station scrolls through a long list, a page at a time with the pauses
    // of an operator between; another writes meanwhile.
    TestDatabase t;
    t.fill(QStringLiteral("数据表"), QStringLiteral("车牌号, 录入员"), QStringLiteral("'京A' || x, '甲'"),
           20000);
    Station writer(QStringLiteral("timed-writer"), t.path(), 100, QStringLiteral("写"));

    DbPageQuery request;
    request.select = QStringLiteral("select ID, 车牌号 from 数据表");
    request.keyColumn = QStringLiteral("ID");
    request.rows = 200;
    DbPage page = t.db().page(request);
    qint64 read = page.rows.size();
    QElapsedTimer scrolling;
    scrolling.start();
    while (!page.atEnd && scrolling.elapsed() < 20000) {
        QTest::qWait(20); // the window waits for the operator: nothing is open now
        page = t.db().page(request, &page);
        read += page.rows.size();
    }
    const QString result = writer.result(120000);
    QVERIFY2(result.startsWith(QStringLiteral("ok")), qPrintable(result));
    // The longest a write waited: at most about one page read, far from the
    // whole scroll.
    const qint64 longestWait = result.section(QLatin1Char(' '), 1).toLongLong();
    QVERIFY2(longestWait < 1000, qPrintable(result));
    QVERIFY(read >= 20000);
}

void TestStations::heldTablesWaitForTheTransaction()
{
    // A clock-out sums the takings and stores the settlement from them: a release
    // at another station meanwhile waits until it is done, on either engine.
    TestDatabase t;
    Transaction settling = t.db().transaction();
    t.db().dialect().holdWritesTo(t.db(), {QStringLiteral("数据表")});
    t.db().scalar(QStringLiteral("select count(*) from 数据表"));
    Station release(QStringLiteral("visit-writer"), t.path(), 1, QStringLiteral("京A1"));
    QTest::qWait(1500);
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from 数据表")).toLongLong(), 0);
    settling.commit();
    const QString result = release.result(30000);
    QVERIFY2(result.startsWith(QStringLiteral("ok")), qPrintable(result));
    QVERIFY2(result.section(QLatin1Char(' '), 1).toLongLong() >= 1000, qPrintable(result));
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from 数据表")).toLongLong(), 1);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], StationProcess::Option) == 0)
        return runStation(app.arguments().mid(2));
    TestStations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stations.moc"
