// The statistics page over a million visits: each of the seven statistics, counted
// in the database, timed as the median of several runs. The visits are spread over
// the last two years, so the year-long statistics group nearly every row.
//
//   carpark-bench-stats [--visits 1000000] [--runs 7] [--target postgresql://user@host:port/db]
//
// The server's password comes from CARPARK_DB_PASSWORD; its database must be empty.

#include "BenchTarget.h"
#include "MedianTime.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "records/Statistics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// One statement that makes the rows inside the engine: a million round trips
// would measure the network, not the statistics.
void fill(Db &db, int visits, const QDateTime &now)
{
    const qint64 span = 2LL * 365 * 24 * 3600;
    const qint64 step = span / visits;
    const bool server = db.dialect().name() == u"PostgreSQL";
    const QString entry = server
        ? QStringLiteral("CAST(:base AS timestamp) + x * interval '%1 seconds'").arg(step)
        : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', :base, '+' || (x * %1) || ' seconds')").arg(step);
    const QString exit = server
        ? QStringLiteral("CAST(:base AS timestamp) + (x * %1 + 5400) * interval '1 second'").arg(step)
        : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', :base, '+' || (x * %1 + 5400) || ' seconds')")
              .arg(step);
    // A few hundred vehicles at the end are still in the lot.
    const QString sql
        = QStringLiteral(
              "with recursive c(x) as (select 1 union all select x + 1 from c where x < :n) "
              "insert into 数据表(ID卡号,车牌号,车辆类型,车属单位,时价,录入员,进入时间,离开时间,总额,放行员) "
              "select '', '粤B' || (x %% 200000), case when x %% 7 = 0 then '摩托' when x %% 11 = 0 then '' "
              "else '小车' end, case x %% 5 when 0 then '本单位' when 1 then '外单位' when 2 then '' "
              "else null end, 5, 'admin', %1, case when x > :n - 300 then null else %2 end, "
              "case when x > :n - 300 then null else x %% 20 end, 'admin' from c")
              .arg(entry, exit)
              .replace(QStringLiteral("%%"), QStringLiteral("%"));
    db.execute(sql,
               {{QStringLiteral(":n"), visits},
                {QStringLiteral(":base"), DateTimeText::fromDateTime(now.addSecs(-span - 5400))}});
}

// The machines are shared: the CPU time of this process says what the file's
// engine costs when others take their turns on the cores.
double cpuMs()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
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
        const bool reuse = parser.isSet(reuseOption);
        auto db = reuse ? Db::open(path, password) : Db::create(path, password);
        out() << "engine: " << db->dialect().name() << Qt::endl;
        if (!reuse) {
            Schema::create(*db);
            QElapsedTimer timer;
            timer.start();
            fill(*db, visits, now);
            out() << "filled " << db->scalar(QStringLiteral("select count(*) from 数据表")).toLongLong()
                  << " visits in " << timer.elapsed() << " ms" << Qt::endl;
            db->execute(QStringLiteral("ANALYZE"));
        } else {
            upgradeIndexes(*db);
        }
        db.reset();
        db = Db::open(path, password);

        const QStringList names = Statistics::names();
        for (int i = 0; i < Statistics::Count; ++i) {
            const auto kind = static_cast<Statistics::Kind>(i);
            QList<Statistics::Bar> bars;
            QList<double> cpu;
            const double ms = medianMs(runs, [&] {
                const double before = cpuMs();
                bars = Statistics::run(*db, kind, now);
                cpu.append(cpuMs() - before);
            });
            std::sort(cpu.begin(), cpu.end());
            qint64 total = 0;
            for (const Statistics::Bar &bar : std::as_const(bars))
                total += bar.value;
            out() << names.at(i) << ": " << bars.size() << " bars, total " << total << ", " << ms
                  << " ms median (this process's CPU: " << cpu.at(cpu.size() / 2) << " ms)" << Qt::endl;
        }
    } catch (const DbError &error) {
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
