// The database at the size of a busy car park's history: a million visits.
// Fills a temporary encrypted file (or an empty server database), then times what
// the gate does all day — the three counters, the first screen of the visit
// list, a plate lookup, the in-lot list — and prints the median of several runs.
//
//   carpark-bench-visits [--visits 1000000] [--runs 7] [--target postgresql://user@host:port/db]
//
// The server's password comes from CARPARK_DB_PASSWORD; its database must be empty.

#include "BenchTarget.h"
#include "MedianTime.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "shell/VisitCounters.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// One stream on stdout, made on the first call and shared by every report line.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Inserts the visits as multi-row INSERTs of up to 100 rows each, all inside one transaction that
// is committed at the end.
void fill(Db &db, int visits, const QDateTime &now)
{
    // Many rows a statement: the server is a round trip away.
    constexpr int PerStatement = 100;
    // %1 becomes the row's position within the statement, giving names :c0 to :c99. The names
    // repeat in each statement because k starts again at 0.
    const QString tuple = QStringLiteral("(:c%1,:p%1,:y%1,5,30,10,'admin',:e%1,:x%1,:t%1,:r%1)");
    Transaction transaction = db.transaction();
    // Visits spread over the last three years, a few hundred still in the lot.
    const qint64 span = 3LL * 365 * 24 * 3600;
    for (int start = 0; start < visits; start += PerStatement) {
        // The last statement may be shorter: with 1050 visits, the one starting at 1000 carries 50
        // rows.
        const int count = qMin(PerStatement, visits - start);
        QStringList tuples;
        SqlParams params;
        for (int k = 0; k < count; ++k) {
            const int i = start + k;
            // Spreads entries evenly from span seconds ago up to now: i = 0 enters three years
            // back, and i = visits / 2 enters halfway. The product uses 64-bit arithmetic because
            // span is qint64.
            const QDateTime entry = now.addSecs(-span + span * i / visits);
            // The last 300 visits get no exit time, total or releaser, so they count as still in
            // the lot.
            const bool inLot = i >= visits - 300;
            const QString n = QString::number(k);
            tuples.append(tuple.arg(n));
            params.append(
                {QStringLiteral(":c") + n, QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
            params.append(
                {QStringLiteral(":p") + n, QStringLiteral("粤B%1").arg(i % 200000, 5, 10, QLatin1Char('0'))});
            params.append(
                {QStringLiteral(":y") + n, i % 7 ? QStringLiteral("小车") : QStringLiteral("摩托")});
            params.append({QStringLiteral(":e") + n, DateTimeText::fromDateTime(entry)});
            params.append({QStringLiteral(":x") + n,
                           inLot ? QVariant() : DateTimeText::fromDateTime(entry.addSecs(5400))});
            params.append({QStringLiteral(":t") + n, inLot ? QVariant() : QVariant(10)});
            params.append({QStringLiteral(":r") + n, inLot ? QVariant() : QVariant(QStringLiteral("admin"))});
        }
        db.execute(QStringLiteral(
                       "insert into "
                       "数据表(ID卡号,车牌号,车辆类型,时价,日价,基价,录入员,进入时间,离开时间,总额,放行员) "
                       "values ")
                       + tuples.join(QLatin1Char(',')),
                   params);
    }
    transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption visitsOption(QStringLiteral("visits"), QStringLiteral("visits to create"),
                                    QStringLiteral("N"), QStringLiteral("1000000"));
    QCommandLineOption reuseOption(QStringLiteral("reuse"),
                                   QStringLiteral("measure a target filled by an earlier run"));
    parser.addOptions({visitsOption, reuseOption});
    const BenchTarget target(parser, 7);
    parser.process(app);
    const int visits = parser.value(visitsOption).toInt();
    const int runs = target.runs();

    const QString path = target.path();
    const QString password = target.password();
    const QDateTime now = QDateTime::currentDateTime();
    try {
        // --reuse opens the existing target and skips creating and filling it.
        auto db = parser.isSet(reuseOption) ? Db::open(path, password) : Db::create(path, password);
        out() << "engine: " << db->dialect().name() << Qt::endl;
        if (!parser.isSet(reuseOption)) {
            Schema::create(*db);
            QElapsedTimer timer;
            timer.start();
            fill(*db, visits, now);
            out() << "filled " << visits << " visits in " << timer.elapsed() << " ms" << Qt::endl;
        }
        // A database in use has its statistics; a freshly filled one gets them now.
        db->execute(QStringLiteral("ANALYZE"));
        // The handle used for filling is closed before a new one is opened for the measurements.
        db.reset();

        db = Db::open(path, password);
        // Each timed open creates its own handle and drops it at once; the handle held in db is
        // not used for this timing.
        out() << "open (key derivation + probe, or connection): "
              << medianMs(runs, [&] { Db::open(path, password); }) << " ms median" << Qt::endl;

        const double counters = medianMs(runs, [&] {
            VisitCounters::thisMonth(*db, now);
            VisitCounters::enteredToday(*db, now);
            VisitCounters::leftToday(*db, now);
        });
        // The counters are called again outside the timing only to print their values.
        out() << "three counters (" << VisitCounters::thisMonth(*db, now) << ", "
              << VisitCounters::enteredToday(*db, now) << ", " << VisitCounters::leftToday(*db, now)
              << "): " << counters << " ms median" << Qt::endl;

        DbPageQuery screen;
        screen.select = QStringLiteral("select * from 数据表");
        screen.keyColumn = QStringLiteral("ID");
        // Fifty rows per screen.
        screen.rows = 50;
        const double firstScreen = medianMs(runs, [&] { db->page(screen); });
        out() << "first screen of all visits, newest first: " << firstScreen << " ms median" << Qt::endl;
        DbPage last;
        // Asks for the screen that follows key 1000, far from the newest rows in a million-row
        // table.
        last.lastKey = 1000;
        const double deepScreen = medianMs(runs, [&] { db->page(screen, &last); });
        out() << "a screen a million rows down (keyset): " << deepScreen << " ms median" << Qt::endl;
        const double count
            = medianMs(runs, [&] { db->scalar(QStringLiteral("select count(*) from 数据表")); });
        out() << "count of all visits: " << count << " ms median" << Qt::endl;

        const double plate = medianMs(runs, [&] {
            DbRows query
                = db->exec(QStringLiteral("select * from 数据表 where 车牌号 = :str1 order by ID desc"),
                           {{QStringLiteral(":str1"), QStringLiteral("粤B04711")}});
            // Reads only the first row, which is the latest visit of that plate.
            query.next();
        });
        out() << "latest visit of one plate: " << plate << " ms median" << Qt::endl;

        const double inLot = medianMs(runs, [&] {
            // Steps through every matching row, 300 after this program's fill, so the timing
            // covers reading the whole list.
            DbRows query
                = db->exec(QStringLiteral("select * from 数据表 where 离开时间 is null order by 进入时间"));
            int rows = 0;
            while (query.next())
                ++rows;
        });
        out() << "vehicles in the lot: " << inLot << " ms median" << Qt::endl;
    } catch (const DbError &error) {
        // Any database failure prints its text on stdout and makes the exit code 1.
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
