// Fills a database with visits spread realistically over time, to try the lists,
// the statistics and the benchmarks at the size of a busy car park's history.
//
//   carpark-fill TARGET [--visits 1000000] [--days 1095] [--end "YYYY-MM-DD HH:MM:SS"]
//
// TARGET is a database file or a postgresql:// URI; its password comes from
// CARPARK_DB_PASSWORD (as for carpark-db). A missing file, or a server database
// without the tables, is created first with the rows of a new installation.

#include "VisitFill.h"
#include "data/AppConfig.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/InitialData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("往数据库里写入按时间分布的车辆进出记录"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("TARGET"), QStringLiteral("数据库文件或 postgresql:// 地址"));
    QCommandLineOption visitsOption(QStringLiteral("visits"), QStringLiteral("记录条数"), QStringLiteral("N"),
                                    QStringLiteral("1000000"));
    QCommandLineOption daysOption(QStringLiteral("days"), QStringLiteral("分布在多少天里"),
                                  QStringLiteral("DAYS"), QStringLiteral("1095"));
    QCommandLineOption endOption(QStringLiteral("end"), QStringLiteral("最后的时间（默认现在）"),
                                 QStringLiteral("TIME"));
    parser.addOptions({visitsOption, daysOption, endOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString target = parser.positionalArguments().first();

    VisitFill::Plan plan;
    bool ok = false;
    plan.visits = parser.value(visitsOption).toLongLong(&ok);
    if (!ok || plan.visits < 0) {
        err << "--visits: " << parser.value(visitsOption) << Qt::endl;
        return 2;
    }
    plan.days = qMax(1, parser.value(daysOption).toInt());
    if (parser.isSet(endOption)) {
        plan.end = DateTimeText::parse(parser.value(endOption));
        if (!plan.end.isValid()) {
            err << "--end: " << parser.value(endOption) << Qt::endl;
            return 2;
        }
    }

    try {
        const QString password = AppConfig::databasePassword();
        std::unique_ptr<Db> db;
        if (!Db::isServerTarget(target) && !QFileInfo::exists(target))
            db = Db::create(target, password);
        else
            db = Db::open(target, password);
        if (!db->dialect().tableExists(*db, QStringLiteral("数据表"))) {
            InitialData::populate(*db, {});
        }
        QElapsedTimer timer;
        timer.start();
        VisitFill::fill(*db, plan,
                        [&](qint64 written) { out << "\r" << written << " / " << plan.visits << Qt::flush; });
        out << "\n"
            << plan.visits << " visits in " << timer.elapsed() / 1000.0 << " s; 数据表 now holds "
            << integerOf(db->scalar(QStringLiteral("select count(*) from 数据表")), u"count"_qs) << Qt::endl;
    } catch (const DbError &error) {
        err << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
