// The database at the size of a busy car park's history: a million visits.
// Fills a temporary encrypted file, then times what the gate does all day —
// the three counters, the first screen of the visit list, a plate lookup, the
// in-lot list — and prints the median of several runs of each.
//
//   carpark-bench-visits [--visits 1000000] [--runs 7]

#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "shell/VisitCounters.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void fill(Db &db, int visits, const QDateTime &now)
{
    Transaction transaction = db.transaction();
    const QString insert(QStringLiteral(
        "insert into 数据表(ID卡号,车牌号,车辆类型,时价,日价,基价,录入员,进入时间,离开时间,总额,放行员) "
        "values(:card,:plate,:type,5,30,10,'admin',:entry,:exit,:total,:releaser)"));
    // Visits spread over the last three years, a few hundred still in the lot.
    const qint64 span = 3LL * 365 * 24 * 3600;
    for (int i = 0; i < visits; ++i) {
        const QDateTime entry = now.addSecs(-span + span * i / visits);
        const bool inLot = i >= visits - 300;
        db.execute(
            insert,
            {{QStringLiteral(":card"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
             {QStringLiteral(":plate"), QStringLiteral("粤B%1").arg(i % 200000, 5, 10, QLatin1Char('0'))},
             {QStringLiteral(":type"), i % 7 ? QStringLiteral("小车") : QStringLiteral("摩托")},
             {QStringLiteral(":entry"), DateTimeText::fromDateTime(entry)},
             {QStringLiteral(":exit"), inLot ? QVariant() : DateTimeText::fromDateTime(entry.addSecs(5400))},
             {QStringLiteral(":total"), inLot ? QVariant() : QVariant(10)},
             {QStringLiteral(":releaser"), inLot ? QVariant() : QVariant(QStringLiteral("admin"))}});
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
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per measurement"),
                                  QStringLiteral("N"), QStringLiteral("7"));
    parser.addOptions({visitsOption, runsOption});
    parser.process(app);
    const int visits = parser.value(visitsOption).toInt();
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdm"));
    const QDateTime now = QDateTime::currentDateTime();
    try {
        auto db = Db::createFile(path, QStringLiteral("bench"));
        Schema::create(*db);
        QElapsedTimer timer;
        timer.start();
        fill(*db, visits, now);
        out() << "filled " << visits << " visits in " << timer.elapsed() << " ms" << Qt::endl;
        db.reset();

        db = Db::openFile(path, QStringLiteral("bench"));
        out() << "open (key derivation + probe): "
              << medianMs(runs, [&] { Db::openFile(path, QStringLiteral("bench")); }) << " ms median"
              << Qt::endl;

        const double counters = medianMs(runs, [&] {
            VisitCounters::thisMonth(*db, now);
            VisitCounters::enteredToday(*db, now);
            VisitCounters::leftToday(*db, now);
        });
        out() << "three counters (" << VisitCounters::thisMonth(*db, now) << ", "
              << VisitCounters::enteredToday(*db, now) << ", " << VisitCounters::leftToday(*db, now)
              << "): " << counters << " ms median" << Qt::endl;

        const double firstScreen = medianMs(runs, [&] {
            QSqlQueryModel model;
            DbRows query = db->exec(QStringLiteral("select * from 数据表 order by ID desc"), {}, true);
            model.setQuery(std::move(query));
            model.data(model.index(40, 2));
        });
        out() << "first screen of all visits, newest first: " << firstScreen << " ms median" << Qt::endl;

        const double plate = medianMs(runs, [&] {
            DbRows query
                = db->exec(QStringLiteral("select * from 数据表 where 车牌号 = :str1 order by ID desc"),
                           {{QStringLiteral(":str1"), QStringLiteral("粤B04711")}});
            query.next();
        });
        out() << "latest visit of one plate: " << plate << " ms median" << Qt::endl;

        const double inLot = medianMs(runs, [&] {
            DbRows query
                = db->exec(QStringLiteral("select * from 数据表 where 离开时间 is null order by 进入时间"));
            int rows = 0;
            while (query.next())
                ++rows;
        });
        out() << "vehicles in the lot: " << inLot << " ms median" << Qt::endl;
    } catch (const DbError &error) {
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
