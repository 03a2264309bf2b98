// The record browser over a million visits: the first screen and the count of
// "所有数据", a column search for a part of a plate, the other modes, and the
// resident memory on the way.
//
//   carpark-bench-records [--visits 1000000] [--runs 7] [--target PATH|postgresql://...]
//
// Without --target a temporary encrypted file is filled (carpark-fill's visits).
// A target is filled only when it holds fewer visits than asked; its password is
// CARPARK_DB_PASSWORD.

#include "BenchTarget.h"
#include "MedianTime.h"
#include "VisitFill.h"
#include "data/Db.h"
#include "data/InitialData.h"
#include "records/GridModel.h"
#include "records/RecordQueries.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// One stream on stdout, made on the first call, serves every report line, so all lines go through
// the same buffer in order.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Reads the VmRSS line of /proc/self/status: "VmRSS:   123456 kB" simplifies to "VmRSS: 123456
// kB", so parts.at(1) is "123456" and the result is 123456 / 1024 ≈ 120.6 MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.first() == "VmRSS:")
                return parts.at(1).toDouble() / 1024;
        }
    }
    // Gives 0 when the file cannot be opened or has no VmRSS line, so the report still prints.
    return 0;
}

// Rows asked for per first screen; every cell of each row is requested.
constexpr int ScreenRows = 40;

// What the grid asks for to paint its first screen.
void firstScreen(const GridModel &model)
{
    // Stops at rowCount when fewer rows exist, so a search with no match asks for no cells at all.
    // The values are thrown away, because only the cost of fetching them is wanted.
    for (int r = 0; r < ScreenRows && r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            model.data(model.index(r, c));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption visitsOption(QStringLiteral("visits"), QStringLiteral("visits in the database"),
                                    QStringLiteral("N"), QStringLiteral("1000000"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per measurement"),
                                  QStringLiteral("N"), QStringLiteral("7"));
    QCommandLineOption targetOption(QStringLiteral("target"),
                                    QStringLiteral("database file or postgresql:// URI"),
                                    QStringLiteral("TARGET"));
    parser.addOptions({visitsOption, runsOption, targetOption});
    parser.process(app);
    // Not clamped. A value that is not a number reads as 0, so present < visits fails and nothing
    // is filled.
    const qint64 visits = parser.value(visitsOption).toLongLong();
    // A zero, negative or unreadable count becomes one run.
    const int runs = qMax(1, parser.value(runsOption).toInt());

    // Declared outside the try block so that the directory, and the file in it, outlives the Db
    // that uses it.
    QTemporaryDir dir;
    try {
        std::unique_ptr<Db> db;
        if (parser.isSet(targetOption)) {
            db = Db::open(parser.value(targetOption), qEnvironmentVariable("CARPARK_DB_PASSWORD"));
            // Only a target without the visit table is given its initial data, so an existing
            // target keeps its rows.
            if (!db->dialect().tableExists(*db, QStringLiteral("数据表")))
                InitialData::populate(*db, {});
        } else {
            db = Db::createFile(dir.filePath(QStringLiteral("bench.fdm")), QStringLiteral("bench"));
            InitialData::populate(*db, {});
        }
        const qint64 present
            = integerOf(db->scalar(QStringLiteral("select count(*) from 数据表")), u"count"_qs);
        // Only the shortfall is filled. A target holding 400000 visits with 1000000 asked gets
        // 600000 more.
        if (present < visits) {
            QElapsedTimer timer;
            timer.start();
            VisitFill::Plan plan;
            plan.visits = visits - present;
            VisitFill::fill(*db, plan);
            out() << "filled " << plan.visits << " visits in " << timer.elapsed() << " ms" << Qt::endl;
        }
        if (parser.isSet(targetOption)) {
            // Measured on a fresh connection, as the program opens it.
            upgradeIndexes(*db);
            // The filling connection is closed before the measured one is opened.
            db.reset();
            db = Db::open(parser.value(targetOption), qEnvironmentVariable("CARPARK_DB_PASSWORD"));
        }
        out() << db->dialect().name() << ", "
              << integerOf(db->scalar(QStringLiteral("select count(*) from 数据表")), u"count"_qs)
              << " visits" << Qt::endl;
        out() << "resident at start: " << residentMiB() << " MiB" << Qt::endl;

        // The window runs from 31 days back to tomorrow and is fixed once, so every mode is
        // measured over the same bounds.
        const QDate today = QDate::currentDate();
        auto request = [&](QStringView mode, const QString &value) {
            return RecordQueries::Request {mode.toString(), value, today.addDays(-31), today.addDays(1)};
        };
        // Each run builds a new GridModel, so no run reuses rows fetched by an earlier one. The
        // row count shown is the one from the last run.
        auto measure = [&](const char *what, const RecordQueries::Request &r) {
            qint64 rows = 0;
            const double ms = medianMs(runs, [&] {
                GridModel model;
                model.setQuery(*db, RecordQueries::query(*db, r), RecordQueries::footers());
                firstScreen(model);
                rows = model.totalRows();
            });
            out() << what << ": " << ms << " ms median (" << rows << " rows); resident " << residentMiB()
                  << " MiB" << Qt::endl;
        };

        // Opens the table without asking for any cell, which separates the cost of the columns and
        // the count from the first screen measured next.
        const double count = medianMs(runs, [&] {
            PagedTable table;
            table.open(*db, RecordQueries::query(*db, request(RecordQueries::AllMode, {})),
                       RecordQueries::footers());
        });
        out() << "所有数据, columns and count: " << count << " ms median" << Qt::endl;
        measure("所有数据, first screen with its count", request(RecordQueries::AllMode, {}));
        measure("车牌号 contains \"B\" (capped at 3000)", request(u"车牌号", QStringLiteral("B")));
        measure("车牌号 contains \"K0123\"", request(u"车牌号", QStringLiteral("K0123")));
        measure("车主名字 contains \"车主123\"", request(u"车主名字", QStringLiteral("车主123")));
        // Measures a search whose result is empty.
        measure("车牌号 contains a plate no visit has", request(u"车牌号", QStringLiteral("Z9999X")));
        measure("车属单位 contains \"物业管\" (one unit, many visits)",
                request(u"车属单位", QStringLiteral("物业管")));
        measure("车位信息 contains \"A-12\"", request(u"车位信息", QStringLiteral("A-12")));
        measure("流水号 000456", request(RecordQueries::SerialMode, QStringLiteral("000456")));
        measure("已离开车辆, last 31 days", request(RecordQueries::LeftMode, {}));
        measure("最近放行的车辆", request(RecordQueries::RecentMode, {}));
        measure("在场车辆", request(RecordQueries::InLotMode, {}));

        // Reopens the table each run, so the sums are timed together with the opening.
        const double sums = medianMs(runs, [&] {
            PagedTable table;
            table.open(*db, RecordQueries::query(*db, request(RecordQueries::AllMode, {})),
                       RecordQueries::footers());
            table.readSums();
        });
        out() << "所有数据, footer sums (after the first screen): " << sums << " ms median" << Qt::endl;
        out() << "resident at the end: " << residentMiB() << " MiB" << Qt::endl;
    } catch (const DbError &error) {
        QTextStream(stderr) << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
