// The grid export at the size of a long history list: 100,000 rows of twelve
// columns written to each file type. Each type runs in a child process of its
// own, so that its peak resident memory is its own; a child that only makes the
// rows shows what the process needs without any export.
//
//   carpark-bench-export [--rows 100000] [--runs 5]
//   carpark-bench-export --format xls|txt|csv|htm|rtf|xlsx|none ...   (one child)

#include "data/DbError.h"
#include "records/GridExport.h"
#include "records/GridExportSource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <optional>

namespace {

// One stream over stdout; in a child it carries the figures line the parent parses.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Rows like those of the visit list, made as they are read, the way a grid
// hands over the pages it reads from the database.
class VisitRows : public GridExportSource
{
public:
    explicit VisitRows(qint64 rows)
        : m_rows(rows)
    {
    }

    QStringList titles() const override
    {
        return {QStringLiteral("ID"),       QStringLiteral("ID卡号"),   QStringLiteral("车牌号"),
                QStringLiteral("车辆类型"), QStringLiteral("时价"),     QStringLiteral("日价"),
                QStringLiteral("进入时间"), QStringLiteral("离开时间"), QStringLiteral("总额"),
                QStringLiteral("录入员"),   QStringLiteral("放行员"),   QStringLiteral("备注")};
    }
    // Columns 0, 4, 5 and 8 (ID, the two prices, and the total) are the numeric ones.
    bool isNumeric(int column) const override
    {
        return column == 0 || column == 4 || column == 5 || column == 8;
    }
    qint64 rowCount() const override { return m_rows; }
    // Builds each row from its index only when asked, so the rows themselves take no memory that
    // grows with the count. After m_rows rows it returns false, and a source can be read only
    // once, which is why each run builds its own.
    bool nextRow(QStringList &cells) override
    {
        if (m_next >= m_rows)
            return false;
        const qint64 i = m_next++;
        // Entries are 97 s apart from a fixed start, so every run and every format writes the same
        // text.
        const QDateTime entry = m_start.addSecs(i * 97);
        cells = {QString::number(i + 1),
                 QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                 QStringLiteral("粤B%1").arg(i % 200000, 5, 10, QLatin1Char('0')),
                 i % 7 ? QStringLiteral("小车") : QStringLiteral("摩托"),
                 QStringLiteral("5"),
                 QStringLiteral("30"),
                 entry.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 entry.addSecs(5400).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QString::number(10 + i % 50),
                 QStringLiteral("admin"),
                 QStringLiteral("值班员%1").arg(i % 5),
                 i % 3 ? QString() : QStringLiteral("月卡车，备注\"%1\"").arg(i)};
        return true;
    }
    // One footer row: the label in the first cell and the total in the ninth, the numeric column
    // 8.
    QList<QStringList> footerRows() const override
    {
        return {{QStringLiteral("合计："), QString(), QString(), QString(), QString(), QString(), QString(),
                 QString(), QStringLiteral("3450000")}};
    }

private:
    qint64 m_rows;
    qint64 m_next = 0;
    QDateTime m_start = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
};

std::optional<ExportFormat> formatNamed(const QString &name)
{
    // Tries choices 1 to 6 and compares each extension without regard to case. "none" or an
    // unknown name matches nothing and gives nullopt.
    for (int choice = 1; choice <= 6; ++choice) {
        const ExportFormat format = GridExport::formatOfChoice(choice);
        if (GridExport::extension(format).compare(name, Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

long peakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak over the whole process life, which is why each format is measured in a
    // process of its own.
    return usage.ru_maxrss; // kilobytes on Linux
}

// One child: prints "<median ms> <peak RSS kB> <file bytes>".
int runChild(const QString &formatName, qint64 rows, int runs)
{
    const std::optional<ExportFormat> format = formatNamed(formatName);
    QTemporaryDir dir;
    // Every run overwrites the same file, so the size printed is that of the last run.
    const QString path = dir.filePath(QStringLiteral("导出.") + formatName);
    QList<double> times;
    try {
        for (int run = 0; run < runs; ++run) {
            VisitRows source(rows);
            QElapsedTimer timer;
            timer.start();
            if (format) {
                // The progress callback always returns true, so the export is never cancelled.
                GridExport::write(source, path, *format, [](qint64, qint64) { return true; });
            } else {
                QStringList cells;
                // With no format, the rows are only drained: this is the baseline of making the
                // rows.
                while (source.nextRow(cells)) { }
            }
            times.append(double(timer.nsecsElapsed()) / 1e6);
        }
    } catch (const DbError &error) {
        out() << error.displayText() << Qt::endl;
        return 1;
    }
    // The median is the upper middle of the sorted runs: 5 runs give index 2.
    std::sort(times.begin(), times.end());
    // Prints three space-separated figures that the parent splits. With no format nothing is
    // written, so the size is 0.
    out() << times.at(times.size() / 2) << ' ' << peakResidentKb() << ' ' << QFileInfo(path).size()
          << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("rows to export"),
                                  QStringLiteral("N"), QStringLiteral("100000"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("runs per format"),
                                  QStringLiteral("N"), QStringLiteral("5"));
    QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("run one format only (child)"),
                                    QStringLiteral("EXT"));
    parser.addOptions({rowsOption, runsOption, formatOption});
    parser.process(app);
    const qint64 rows = parser.value(rowsOption).toLongLong();
    const int runs = qMax(1, parser.value(runsOption).toInt());
    // With --format this process is a child; it measures that one format and ends.
    if (parser.isSet(formatOption))
        return runChild(parser.value(formatOption), rows, runs);

    out() << "export of " << rows << " rows x 12 columns, median of " << runs << " runs" << Qt::endl;
    // "none" comes first, so the baseline appears at the top of the table.
    const QStringList formats
        = {QStringLiteral("none"), QStringLiteral("xls"), QStringLiteral("txt"), QStringLiteral("csv"),
           QStringLiteral("htm"),  QStringLiteral("rtf"), QStringLiteral("xlsx")};
    for (const QString &format : formats) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--format"), format, QStringLiteral("--rows"), QString::number(rows),
                     QStringLiteral("--runs"), QString::number(runs)});
        // Waits without a time limit. A child that exits non-zero or does not finish normally
        // stops the whole bench, printing whatever it wrote.
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            out() << format << ": failed " << child.readAllStandardOutput() << Qt::endl;
            return 1;
        }
        // The figures are median ms, peak kB and file bytes. The last one still ends in a newline,
        // which is why it is trimmed before conversion.
        const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
        const QString what = format == QStringLiteral("none") ? QStringLiteral("rows only") : format;
        out() << qSetFieldWidth(10) << Qt::left << what << qSetFieldWidth(0) << Qt::right << figures.value(0)
              << " ms, peak RSS " << figures.value(1).toLongLong() / 1024 << " MiB";
        if (format != QStringLiteral("none"))
            out() << ", file " << figures.value(2).trimmed().toLongLong() / 1024 << " KiB";
        out() << Qt::endl;
    }
    return 0;
}
