// The list grid over a million visits: how long the first screen and the footer's
// sums take, what scrolling all the way down costs, a jump to the end or the
// middle, a sort by a title, and the resident memory on the way (it must stay
// flat: only a few pages are held).
//
//   carpark-bench-grid [--rows 1000000] [--runs 5] [--target PATH|postgresql://...]
//
// Without --target a temporary encrypted file is filled. A target (an existing file,
// or an existing, possibly empty server database) is filled only when it holds
// fewer visits than asked; its password is CARPARK_DB_PASSWORD.

#include "MedianTime.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "records/GridModel.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// One stream over stdout shared by all the report lines.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Resident and peak resident memory now, in MiB.
std::pair<double, double> residentMiB()
{
    // Reads the Linux status file. If it cannot be opened, both figures stay 0.
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A line such as "VmRSS:   123456 kB" becomes ["VmRSS:", "123456", "kB"], so 123456 /
            // 1024 gives about 120.6 MiB. VmHWM is the peak.
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.first() == "VmRSS:")
                rss = parts.at(1).toDouble() / 1024;
            if (parts.size() >= 2 && parts.first() == "VmHWM:")
                peak = parts.at(1).toDouble() / 1024;
        }
    }
    return {rss, peak};
}

// Visits spread over three years, the last 300 still in the lot; one statement
// on the database itself, which takes seconds instead of minutes.
void fill(Db &db, qint64 rows)
{
    // The dialect name picks the statement: generate_series on PostgreSQL, a recursive CTE
    // otherwise. Both give the same columns for each i.
    const bool server = db.dialect().name() == u"PostgreSQL";
    const QString sql = server
        ? QStringLiteral(
            "INSERT INTO "
            "数据表(ID卡号,车牌号,车辆类型,车主名字,时价,日价,基价,录入员,进入时间,离开时间,总额,放行员) "
            "SELECT lpad(i::text, 7, '0'), '粤B' || lpad((i % 200000)::text, 5, '0'), "
            "CASE WHEN i % 7 = 0 THEN '摩托' ELSE '小车' END, 'N' || ((i % 1000) * 7919 % 1000), 5, 30, 10, "
            "'admin', "
            "timestamp '2021-06-01' + i * interval '94 seconds', "
            "CASE WHEN i > :rows - 300 THEN NULL ELSE timestamp '2021-06-01' + i * interval '94 seconds' "
            "+ interval '5400 seconds' END, CASE WHEN i > :rows - 300 THEN NULL ELSE i % 50 END, "
            "CASE WHEN i > :rows - 300 THEN NULL ELSE 'admin' END FROM generate_series(1, :rows) AS i")
        : QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
            "INSERT INTO "
            "数据表(ID卡号,车牌号,车辆类型,车主名字,时价,日价,基价,录入员,进入时间,离开时间,总额,放行员) "
            "SELECT substr('0000000' || i, -7), '粤B' || substr('00000' || (i % 200000), -5), "
            "CASE WHEN i % 7 = 0 THEN '摩托' ELSE '小车' END, 'N' || ((i % 1000) * 7919 % 1000), 5, 30, 10, "
            "'admin', "
            "datetime('2021-06-01', '+' || (i * 94) || ' seconds'), "
            "CASE WHEN i > :rows - 300 THEN NULL ELSE datetime('2021-06-01', '+' || (i * 94 + 5400) || ' "
            "seconds') "
            "END, CASE WHEN i > :rows - 300 THEN NULL ELSE i % 50 END, "
            "CASE WHEN i > :rows - 300 THEN NULL ELSE 'admin' END FROM n");
    Transaction transaction = db.transaction();
    // :rows is the number to add, not the table total, so a top-up numbers its cards from 1 again.
    db.execute(sql, {{QStringLiteral(":rows"), rows}});
    transaction.commit();
}

GridQuery visitList()
{
    GridQuery query;
    query.select = QStringLiteral("select * from 数据表");
    query.keyColumn = QStringLiteral("ID");
    // The key column ID, descending, orders the list for paging.
    query.descending = true; // newest first, as the record browser shows them
    return query;
}

// The footer puts a label in the ID column and the sum of 总额.
const QList<GridFooter> Footers = {GridFooter::label(QStringLiteral("ID"), QStringLiteral("合计：")),
                                   GridFooter::sum(QStringLiteral("总额"))};
// Counts as one screen: 40 rows.
constexpr int ScreenRows = 40;

// Reads every cell of up to 40 rows from `first`, stopping at the row count, so the model must
// load whatever pages hold them. The values are thrown away.
void touchScreen(const GridModel &model, int first)
{
    for (int r = first; r < first + ScreenRows && r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            model.data(model.index(r, c));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the widgets run without a display unless the caller has chosen a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("visits in the list"),
                                  QStringLiteral("N"), QStringLiteral("1000000"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per measurement"),
                                  QStringLiteral("N"), QStringLiteral("5"));
    QCommandLineOption targetOption(QStringLiteral("target"),
                                    QStringLiteral("database file or postgresql:// URI"),
                                    QStringLiteral("TARGET"));
    parser.addOptions({rowsOption, runsOption, targetOption});
    parser.process(app);
    const qint64 rows = parser.value(rowsOption).toLongLong();
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QTemporaryDir dir;
    try {
        std::unique_ptr<Db> db;
        if (parser.isSet(targetOption)) {
            db = Db::open(parser.value(targetOption), qEnvironmentVariable("CARPARK_DB_PASSWORD"));
            // An opened target with no visit table gets the schema first, so an empty server
            // database works.
            if (!db->dialect().tableExists(*db, QStringLiteral("数据表")))
                Schema::create(*db); // an empty server database
        } else {
            db = Db::createFile(dir.filePath(QStringLiteral("bench.fdm")), QStringLiteral("bench"));
            Schema::create(*db);
        }
        const qint64 present
            = integerOf(db->scalar(QStringLiteral("select count(*) from 数据表")), u"count"_qs);
        // Only the shortfall is added: asking for 1,000,000 with 400,000 present adds 600,000.
        if (present < rows) {
            QElapsedTimer timer;
            timer.start();
            fill(*db, rows - present);
            out() << "filled " << rows - present << " visits in " << timer.elapsed() << " ms" << Qt::endl;
        }
        out() << db->dialect().name() << ", "
              << integerOf(db->scalar(QStringLiteral("select count(*) from 数据表")), u"count"_qs)
              << " visits" << Qt::endl;
        out() << "resident at start: " << residentMiB().first << " MiB" << Qt::endl;

        // The count and footer sums are timed on PagedTable alone, without a model or view.
        const double sums = medianMs(runs, [&] {
            PagedTable table;
            table.open(*db, visitList(), Footers);
            table.readSums();
        });
        out() << "count and footer sums (read just after the first screen is shown): " << sums << " ms median"
              << Qt::endl;

        const double first = medianMs(runs, [&] {
            GridModel model;
            model.setQuery(*db, visitList(), Footers);
            touchScreen(model, 0);
        });
        out() << "first screen (count, first page): " << first << " ms median" << Qt::endl;

        // Scrolling all the way down a screen at a time, as the wheel or Page Down does.
        {
            GridModel model;
            model.setQuery(*db, visitList(), Footers);
            const auto before = residentMiB();
            double highest = before.first;
            QElapsedTimer timer;
            timer.start();
            // Steps a screen at a time. Since 100,000 / 40 = 2500, memory is sampled every 2500
            // screens.
            for (int r = 0; r < model.rowCount(); r += ScreenRows) {
                touchScreen(model, r);
                if (r % 100000 == 0)
                    highest = std::max(highest, residentMiB().first);
            }
            const qint64 ms = timer.elapsed();
            const auto after = residentMiB();
            // The time per screen divides by the --rows figure: 5000 ms over 1,000,000 rows gives
            // 5000 × 1000 × 40 / 1,000,000 = 200 µs. The number of pages held at the end shows
            // whether memory stayed bounded.
            out() << "scroll to the end, screen by screen: " << ms << " ms ("
                  << double(ms) * 1000 * ScreenRows / rows << " us a screen); resident " << before.first
                  << " -> " << after.first << " MiB, highest " << std::max(highest, after.first)
                  << " MiB; pages held " << model.table().heldPages() << Qt::endl;
        }

        const double end = medianMs(runs, [&] {
            GridModel model;
            model.setQuery(*db, visitList(), Footers);
            touchScreen(model, 0);
            // Starts the last screen at rowCount − 40, the rows a thumb dragged to the bottom
            // shows.
            touchScreen(model, model.rowCount() - ScreenRows);
        });
        out() << "first screen, then the thumb dragged to the end: " << end << " ms median" << Qt::endl;

        const double middle = medianMs(runs, [&] {
            GridModel model;
            model.setQuery(*db, visitList(), Footers);
            touchScreen(model, 0);
            touchScreen(model, model.rowCount() / 2);
        });
        out() << "first screen, then the thumb dragged to the middle: " << middle << " ms median" << Qt::endl;

        // Sorts descending by each column in turn, then reads the first screen and the one
        // starting at row 400.
        for (const QString &column : {QStringLiteral("进入时间"), QStringLiteral("车主名字")}) {
            const double sorted = medianMs(runs, [&] {
                GridModel model;
                model.setQuery(*db, visitList(), Footers);
                model.sort(model.columnIndex(column), Qt::DescendingOrder);
                touchScreen(model, 0);
                touchScreen(model, ScreenRows * 10);
            });
            out() << "sorted by " << column << ", two screens: " << sorted << " ms median" << Qt::endl;
        }

        {
            GridModel model;
            model.setQuery(*db, visitList(), Footers);
            QElapsedTimer timer;
            timer.start();
            // The search starts at the middle row, and the row printed is whatever find returned.
            const qint64 row = model.table().find(QStringLiteral("粤B00001"), model.columnIndex(u"车牌号"_qs),
                                                  model.rowCount() / 2, true);
            out() << "find a plate from the middle down (row " << row << "): " << timer.elapsed() << " ms"
                  << Qt::endl;
        }

        // The window as the operator sees it: from the statement to the first painted screen.
        const double painted = medianMs(runs, [&] {
            GridView grid;
            grid.resize(1000, 700);
            grid.model().setQuery(*db, visitList(), Footers);
            grid.show();
            grid.table()->viewport()->repaint();
        });
        out() << "grid window shown and painted: " << painted << " ms median" << Qt::endl;
        // The second figure is VmHWM, the peak over the whole bench, fill included.
        const auto last = residentMiB();
        out() << "resident at the end: " << last.first << " MiB, peak " << last.second << " MiB" << Qt::endl;
    } catch (const DbError &error) {
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    return 0;
}
