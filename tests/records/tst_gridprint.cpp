/*
 * Tests GridPrint in three ways: the Pagination placer on made-up row heights, the footer text and
 * title font, and whole printouts to PDF. The PDF text is read back with the poppler tools
 * pdftotext and pdfinfo. Rows reach a Job through a factory that builds a MemoryGridSource. The
 * printout checks are that every page repeats the title, the column titles and the footer line,
 * that footer rows appear only on the last page, and that long cells wrap into taller rows instead
 * of being cut.
 */
#include "records/GridPrint.h"
#include "records/MemoryGridSource.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed date lets the footer text be compared exactly.
const QDate PrintDate(2024, 6, 3);

// The rows of a visit list with `rows` rows; `remark` fills the last column.
std::function<std::unique_ptr<GridExportSource>()> visitRows(int rows, const QString &remark)
{
    // The lambda captures by value, so each call of the factory builds a new, independent source.
    return [rows, remark] {
        QList<QStringList> data;
        for (int i = 1; i <= rows; ++i)
            data.append({QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("粤B%1").arg(i),
                         QStringLiteral("%1").arg(i % 7 * 5), remark});
        // The single footer row puts 合计： in the first column and 1234 in the third.
        return std::make_unique<MemoryGridSource>(
            QStringList {QStringLiteral("流水号"), QStringLiteral("车牌号"), QStringLiteral("总额"),
                         QStringLiteral("备注")},
            QList<bool> {true, false, true, false}, data,
            QList<QStringList> {{QStringLiteral("合计："), QString(), QStringLiteral("1234"), QString()}});
    };
}

// Prints to a PDF and returns the page count the printout reported.
int printPdf(const QString &path, const GridPrint::Job &job)
{
    QPdfWriter pdf(path);
    // Resolution, page size and margins are fixed, so the two printouts in wrappedRowsGrowInHeight
    // have the same page area and their page counts can be compared.
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // The count GridPrint::print reports is later checked against what pdfinfo finds in the file.
    return GridPrint::print(pdf, job);
}

// The text of one page (or all of them, page 0) with every blank removed, as
// poppler reads it.
QString pdfText(const QString &path, int page = 0)
{
    QStringList arguments;
    // -f and -l limit pdftotext to one page. Page 0 leaves them out and reads the whole document,
    // and "-" sends the text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    // After a 60 s timeout or a nonzero exit this returns an error message instead, so the
    // callers' contains() checks fail and show it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    // Stripping all whitespace makes "第 2 页" compare as "第2页" wherever pdftotext breaks or spaces
    // the text.
    return QString::fromUtf8(process.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// Returns -1 when pdfinfo times out or prints no "Pages:" line.
int pdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(60000))
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class tst_GridPrint : public QObject
{
    Q_OBJECT

private slots:
    void pagination_data();
    void pagination();
    void pageFooterText();
    void titleFontHasChinese();
    void everyPageCarriesTitleColumnsAndFooter();
    void wrappedRowsGrowInHeight();
};

void tst_GridPrint::pagination_data()
{
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QList<double>>("tops");
    QTest::addColumn<int>("pageCount");

    // Pages of 100 with column titles 10 high: 90 for the rows.
    QTest::newRow("no rows: one page of titles")
        << QList<double> {} << QList<int> {} << QList<double> {} << 1;
    // The first row starts under the titles at 10, and each next top adds the height before it:
    // 10, 40, 70.
    QTest::newRow("rows that fit") << QList<double> {30, 30, 30} << QList<int> {0, 0, 0}
                                   << QList<double> {10, 40, 70} << 1;
    // A fourth row at 100 would end at 130, past 100, so it starts page 1 at top 10.
    QTest::newRow("the next row opens a page under its titles")
        << QList<double> {30, 30, 30, 30} << QList<int> {0, 0, 0, 1} << QList<double> {10, 40, 70, 10} << 2;
    // After 40 + 40 the third row would run from 90 to 115, so it moves whole instead of being
    // split.
    QTest::newRow("a wrapped row moves whole to the next page")
        << QList<double> {40, 40, 25} << QList<int> {0, 0, 1} << QList<double> {10, 50, 10} << 2;
    // The 200-high row fits on no page, so it takes a fresh page, and the row after it starts
    // another.
    QTest::newRow("a row taller than a page gets its own")
        << QList<double> {20, 200, 20} << QList<int> {0, 1, 2} << QList<double> {10, 10, 10} << 3;
    // With nothing placed yet, the too-tall first row stays at top 10 of page 0 instead of leaving
    // a page with titles only.
    QTest::newRow("the first row taller than a page stays on the first")
        << QList<double> {200, 10} << QList<int> {0, 1} << QList<double> {10, 10} << 2;
}

void tst_GridPrint::pagination()
{
    QFETCH(QList<double>, heights);
    QFETCH(QList<int>, pages);
    QFETCH(QList<double>, tops);
    QFETCH(int, pageCount);

    // The constructor takes the title height 10 and the page height 100. place() returns the
    // zero-based page, and top() gives the top of the row just placed.
    GridPrint::Pagination pagination(10, 100);
    QList<int> placedPages;
    QList<double> placedTops;
    for (double height : heights) {
        placedPages.append(pagination.place(height));
        placedTops.append(pagination.top());
    }
    QCOMPARE(placedPages, pages);
    QCOMPARE(placedTops, tops);
    QCOMPARE(pagination.pages(), pageCount);
}

void tst_GridPrint::pageFooterText()
{
    // The footer gives the page number and the total, then ten spaces and the date as yyyy-MM-dd.
    QCOMPARE(GridPrint::pageFooter(2, 15, PrintDate),
             QStringLiteral("第 2 页  共 15 页          2024-06-03"));
}

void tst_GridPrint::titleFontHasChinese()
{
    const QFont font = GridPrint::titleFont();
    QVERIFY(font.bold());
    QCOMPARE(font.pointSizeF(), 14.0);
    // The family must support Simplified Chinese so the Chinese titles can print; a failure shows
    // the family name.
    QVERIFY2(
        QFontDatabase::writingSystems(GridPrint::titleFamily()).contains(QFontDatabase::SimplifiedChinese),
        qPrintable(GridPrint::titleFamily()));
}

void tst_GridPrint::everyPageCarriesTitleColumnsAndFooter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    GridPrint::Job job;
    // The title has blanks around it; the page checks strip all blanks anyway.
    job.title = QStringLiteral(" 交班收费明细 ");
    job.widths = {60, 90, 50, 200};
    job.date = PrintDate;
    job.rows = visitRows(150, QStringLiteral("无"));
    const int pages = printPdf(path, job);
    // 150 rows must need more than two pages so that middle pages, which are neither first nor
    // last, are checked too.
    QVERIFY(pages > 2);
    QCOMPARE(pdfPages(path), pages);

    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(path, page);
        QVERIFY2(text.contains(QStringLiteral("交班收费明细")), qPrintable(text.left(200)));
        QVERIFY2(text.contains(QStringLiteral("第%1页共%2页2024-06-03").arg(page).arg(pages)),
                 qPrintable(text.right(200)));
        QVERIFY(text.contains(QStringLiteral("流水号")) && text.contains(QStringLiteral("车牌号")));
        // The footer row 合计： must appear on the last page and on no other.
        QCOMPARE(text.contains(QStringLiteral("合计：")), page == pages);
    }
    const QString all = pdfText(path);
    // Every plate must appear somewhere, so no row is lost at a page break.
    for (int i = 1; i <= 150; ++i)
        QVERIFY2(all.contains(QStringLiteral("粤B%1").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(pdfText(path, 1).contains(QStringLiteral("000001")));
    QVERIFY(pdfText(path, pages).contains(QStringLiteral("1234")));
}

void tst_GridPrint::wrappedRowsGrowInHeight()
{
    QTemporaryDir dir;
    GridPrint::Job job;
    job.title = QStringLiteral("车辆数据明细");
    job.widths = {60, 90, 50, 200};
    job.date = PrintDate;
    job.rows = visitRows(40, QStringLiteral("短"));
    const int shortPages = printPdf(dir.filePath(QStringLiteral("short.pdf")), job);

    // The remark is repeated four times with a marker at its end. Finding the marker 40 times
    // shows that each wrapped cell was printed to the last character.
    const QString remark = QStringLiteral("车主要求开具发票并留下联系电话，下次来时带上月卡。").repeated(4)
        + QStringLiteral("终点标记");
    job.rows = visitRows(40, remark);
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    const int longPages = printPdf(path, job);
    // The same 40 rows with long remarks need more pages, which is only possible if the rows grew
    // taller.
    QVERIFY2(longPages > shortPages, qPrintable(QStringLiteral("%1 <= %2").arg(longPages).arg(shortPages)));
    // The whole text of every cell is on paper, down to its end.
    QCOMPARE(pdfText(path).count(QStringLiteral("终点标记")), 40);
}

QTEST_MAIN(tst_GridPrint)
#include "tst_gridprint.moc"
