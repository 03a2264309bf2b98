/*
 * Tests GridExport, which writes a grid's titles, rows and footer rows to a file in one of six
 * formats chosen by a 1-based position in the save dialog. Rows come from a GridExportSource:
 * MemoryGridSource for the fixed ten-row fixture, and GeneratedSource for long tables or tables
 * that fail partway. Each written file is read back by tests/records/read_export.py run under
 * /usr/bin/python3, which prints the sheets it finds as JSON. expectedTable predicts what each
 * format keeps of every cell. Other tests cover the dialog's extension rule and labels, cancelling
 * through the progress callback, and failures that must leave no file behind.
 */
#include "data/DbError.h"
#include "records/GridExport.h"
#include "records/MemoryGridSource.h"
#include "records/XlsTableWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList FixtureTitles
    = {QStringLiteral("车牌号"), QStringLiteral("车辆类型"), QStringLiteral("进入时间"),
       QStringLiteral("总额"),   QStringLiteral("时长"),     QStringLiteral("备注")};
// There is one flag per title, and expectedTable indexes it by column: only 总额 and 时长 are numeric.
const QList<bool> FixtureNumeric = {false, false, false, true, true, false};

// Ten rows with what tends to break a writer: CJK and a character outside the
// BMP, quotes, commas and a line break in one cell, markup and RTF specials,
// empty cells, text in a numeric column, a leading zero that must stay text.
QList<QStringList> fixtureRows()
{
    // Every row has exactly six cells, one per title, as expectedTable indexes FixtureNumeric by
    // column.
    return {
        {u"粤B12345"_qs, u"小车"_qs, u"2024-06-03 08:00:00"_qs, u"10"_qs, u"90"_qs, QString()},
        {u"粤B00007"_qs, u"摩托"_qs, u"2024-06-03 09:15:00"_qs, u"0"_qs, u"5"_qs, u"免费车"_qs},
        {u"007"_qs, u"小车"_qs, u"2024-06-03 10:00:00"_qs, u"12.5"_qs, u"60"_qs, u"他说\"好\",\n第二行"_qs},
        {u"𠀀A123"_qs, u"大车"_qs, u"2024-06-03 11:30:00"_qs, u"-3"_qs, QString(), u"a<b & c>\"d\""_qs},
        {QString(), u"小车"_qs, u"2024-06-03 12:00:00"_qs, QString(), QString(), QString()},
        {u"京A88888"_qs, u"小车"_qs, u"2024-06-03 13:00:00"_qs, u"免费"_qs, u"120"_qs, u"甲\t乙"_qs},
        {u"沪C1"_qs, u"小车"_qs, u"2024-06-03 14:00:00"_qs, u"1234567"_qs, u"30"_qs, u"反斜杠\\ {花括号}"_qs},
        {u"苏E2"_qs, u"货车"_qs, u"2024-06-03 15:00:00"_qs, u"0.1"_qs, u"45"_qs, u"=SUM(A1:A3)"_qs},
        {u"浙F3"_qs, u"小车"_qs, u"2024-06-03 16:00:00"_qs, u"7"_qs, u"15"_qs, u"Café ñ"_qs},
        {u"闽G4"_qs, u"小车"_qs, u"2024-06-03 17:00:00"_qs, u"0.5"_qs, u"20"_qs, u"最后一行"_qs},
    };
}

// Footer cells go through the same cell rules as body rows, so the footer's "1262.1" in the
// numeric 总额 column becomes a number in spreadsheets.
QList<QStringList> fixtureFooters()
{
    return {{u"合计："_qs, QString(), QString(), u"1262.1"_qs, u"385"_qs, QString()},
            {u"记录数"_qs, u"10"_qs, QString(), QString(), QString(), QString()}};
}

// Rows made up on the fly, as a grid reading pages from the database hands them.
class GeneratedSource : public GridExportSource
{
public:
    // A negative failAt never matches, because the row counter starts at 0 and only grows.
    GeneratedSource(qint64 rows, int columns, qint64 failAt = -1)
        : m_rows(rows)
        , m_columns(columns)
        , m_failAt(failAt)
    {
    }

    QStringList titles() const override
    {
        QStringList titles;
        for (int column = 0; column < m_columns; ++column)
            titles.append(QStringLiteral("列%1").arg(column));
        return titles;
    }
    bool isNumeric(int column) const override { return column == 0; }
    qint64 rowCount() const override { return m_rows; }
    bool nextRow(QStringList &cells) override
    {
        // The check comes before the end test and before the counter moves, so failAt 600 hands
        // out rows 0 to 599 and then throws on the next call.
        if (m_next == m_failAt)
            throw DbError(QStringLiteral("读取失败"));
        if (m_next >= m_rows)
            return false;
        cells.clear();
        cells.append(QString::number(m_next));
        // The text names the row and column, for example "第2999行粤B3" for row 2999, column 3.
        for (int column = 1; column < m_columns; ++column)
            cells.append(QStringLiteral("第%1行粤B%2").arg(m_next).arg(column));
        ++m_next;
        return true;
    }
    // The single footer row has one cell, fewer than there are titles.
    QList<QStringList> footerRows() const override { return {{QStringLiteral("合计：")}}; }

private:
    qint64 m_rows;
    int m_columns;
    qint64 m_failAt;
    qint64 m_next = 0;
};

QString suffixOf(ExportFormat format)
{
    // extension() gives the upper-case form, for example "CSV"; the lower-case form serves both as
    // a file suffix and as read_export.py's format argument.
    return GridExport::extension(format).toLower();
}

// The file as its format's own reader sees it (see read_export.py).
QJsonObject readBack(ExportFormat format, const QString &path, bool summary = false)
{
    QProcess python;
    QStringList arguments = {QDir(qEnvironmentVariable("CARPARK_TEST_SOURCE"))
                                 .filePath(QStringLiteral("tests/records/read_export.py")),
                             suffixOf(format), path};
    if (summary)
        arguments.append(QStringLiteral("summary"));
    // Debian's interpreter, which the readers of scripts/deps.txt are installed for.
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // The wait allows five minutes for the largest workbook. On any failure the script's error
    // output is logged and an empty object is returned, so the later checks fail instead of
    // crashing.
    if (!python.waitForFinished(300000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Row by row, so that a failure names the row and shows it readably.
void compareRows(const QJsonArray &actual, const QJsonArray &expected)
{
    // The loop runs to the longer of the two arrays; at() past the end yields an empty array, so a
    // missing or extra row shows as [].
    for (qsizetype i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        const QString got
            = QString::fromUtf8(QJsonDocument(actual.at(i).toArray()).toJson(QJsonDocument::Compact));
        const QString want
            = QString::fromUtf8(QJsonDocument(expected.at(i).toArray()).toJson(QJsonDocument::Compact));
        QVERIFY2(got == want, qPrintable(QStringLiteral("row %1: %2, expected %3").arg(i).arg(got, want)));
    }
}

// What each format keeps of a cell: spreadsheets turn numbers of numeric
// columns into numbers, a tab-separated file has no room for tabs or line breaks.
QJsonValue expectedCell(ExportFormat format, const QString &text, bool numeric, bool header)
{
    if (format == ExportFormat::Xls || format == ExportFormat::Xlsx) {
        bool isNumber = false;
        // Only a body cell in a numeric column that parses as a number becomes one: "免费" in 总额 and
        // "007" in the text column 车牌号 stay text.
        const double value = text.toDouble(&isNumber);
        if (numeric && !header && isNumber)
            return value;
        return text;
    }
    if (format == ExportFormat::Txt) {
        QString flat = text;
        // Tabs and line feeds each become a single space.
        flat.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return flat;
    }
    return text;
}

QJsonArray expectedTable(ExportFormat format)
{
    QJsonArray table;
    auto add = [&](const QStringList &cells, bool header) {
        QJsonArray row;
        for (int column = 0; column < cells.size(); ++column)
            row.append(expectedCell(format, cells.at(column), FixtureNumeric.at(column), header));
        table.append(row);
    };
    add(FixtureTitles, true);
    for (const QStringList &row : fixtureRows())
        add(row, false);
    for (const QStringList &row : fixtureFooters())
        add(row, false);
    return table;
}

} // namespace

Q_DECLARE_METATYPE(ExportFormat)

class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    void extensionRule_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("fileName");
        // Positions 1 to 6 are xls, txt, csv, htm, rtf and xlsx, and 0 falls back to the first.
        QTest::newRow("csv without extension")
            << 3 << u"结算记录"_qs << ExportFormat::Csv << u"结算记录.CSV"_qs;
        QTest::newRow("csv already") << 3 << u"a.csv"_qs << ExportFormat::Csv << u"a.csv"_qs;
        QTest::newRow("csv in mixed case") << 3 << u"/tmp/A.CsV"_qs << ExportFormat::Csv << u"/tmp/A.CsV"_qs;
        // The format's extension is appended in upper case unless the typed name already ends with
        // it, compared without regard to case.
        QTest::newRow("other extension kept") << 3 << u"a.txt"_qs << ExportFormat::Csv << u"a.txt.CSV"_qs;
        // Only the last letters are compared, without a dot, so "acsv" already counts as ending in
        // csv.
        QTest::newRow("last letters without dot") << 3 << u"acsv"_qs << ExportFormat::Csv << u"acsv"_qs;
        QTest::newRow("xls") << 1 << u"车辆明细表"_qs << ExportFormat::Xls << u"车辆明细表.XLS"_qs;
        QTest::newRow("xlsx name as xls") << 1 << u"a.xlsx"_qs << ExportFormat::Xls << u"a.xlsx.XLS"_qs;
        QTest::newRow("txt") << 2 << u"a.TXT"_qs << ExportFormat::Txt << u"a.TXT"_qs;
        QTest::newRow("htm") << 4 << u"a.html"_qs << ExportFormat::Htm << u"a.html.HTM"_qs;
        QTest::newRow("rtf") << 5 << u"a"_qs << ExportFormat::Rtf << u"a.RTF"_qs;
        // The name must end with all four letters "xlsx"; "a.xls" does not, so the extension is
        // added.
        QTest::newRow("xlsx compares four letters")
            << 6 << u"a.xls"_qs << ExportFormat::Xlsx << u"a.xls.XLSX"_qs;
        QTest::newRow("xlsx already") << 6 << u"a.XlsX"_qs << ExportFormat::Xlsx << u"a.XlsX"_qs;
        QTest::newRow("no choice is the first") << 0 << u"a"_qs << ExportFormat::Xls << u"a.XLS"_qs;
    }
    void extensionRule()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(ExportFormat, format);
        QFETCH(QString, fileName);
        const ExportTarget target = GridExport::target(choice, typed);
        QCOMPARE(target.format, format);
        QCOMPARE(target.fileName, fileName);
    }

    // The dialog shows labels and answers with a position: each label must name
    // the file type that its position writes.
    void filterLabelsMatchTheirFormats()
    {
        const QStringList labels = GridExport::filterLabels();
        QCOMPARE(labels.size(), 6);
        QCOMPARE(labels.first(), u"Excel   文档   (*.xls)"_qs);
        // Label i-1 must end with "(*.ext)" for the format that position i writes.
        for (int choice = 1; choice <= labels.size(); ++choice) {
            const QString pattern
                = QStringLiteral("(*.%1)").arg(suffixOf(GridExport::formatOfChoice(choice)));
            QVERIFY2(labels.at(choice - 1).endsWith(pattern), qPrintable(labels.at(choice - 1)));
        }
        QVERIFY(GridExport::filterText().startsWith(GridExport::ClassicFilter));
    }

    void readsBackInItsReader_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("xls") << ExportFormat::Xls;
        QTest::newRow("txt") << ExportFormat::Txt;
        QTest::newRow("csv") << ExportFormat::Csv;
        QTest::newRow("htm") << ExportFormat::Htm;
        QTest::newRow("rtf") << ExportFormat::Rtf;
        QTest::newRow("xlsx") << ExportFormat::Xlsx;
    }
    void readsBackInItsReader()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"结算记录."_qs + suffixOf(format));
        MemoryGridSource source(FixtureTitles, FixtureNumeric, fixtureRows(), fixtureFooters());
        QList<std::pair<qint64, qint64>> progress;
        // The callback receives rows done and the row total, and returning true lets the export go
        // on.
        const ExportResult result = GridExport::write(source, path, format, [&](qint64 done, qint64 total) {
            progress.append({done, total});
            return true;
        });
        QCOMPARE(result, ExportResult::Written);
        // The last report is 10 of 10, so progress counts body rows only, not titles or footers.
        QCOMPARE(progress.last(), std::make_pair(qint64(10), qint64(10)));

        const QJsonObject file = readBack(format, path);
        const QJsonArray sheets = file.value(u"sheets").toArray();
        QCOMPARE(sheets.size(), 1);
        const QJsonObject sheet = sheets.first().toObject();
        compareRows(sheet.value(u"rows").toArray(), expectedTable(format));
        // A QVERIFY2 failure inside compareRows only leaves that helper, so the test stops here
        // itself.
        if (QTest::currentTestFailed())
            return;
        // Text and CSV files carry no sheet name; the other formats name the sheet after the
        // file's base name.
        if (format != ExportFormat::Txt && format != ExportFormat::Csv)
            QCOMPARE(sheet.value(u"name").toString(), u"结算记录"_qs);

        if (format == ExportFormat::Txt || format == ExportFormat::Csv) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QCOMPARE(bytes.count("\r\n"), 1 + 10 + 2); // titles, rows, footers; the cell's own break stays LF
            QVERIFY(bytes.endsWith("\r\n"));
        }
    }

    // A query that found nothing still exports its titles.
    void emptyTableKeepsItsTitles_data() { readsBackInItsReader_data(); }
    void emptyTableKeepsItsTitles()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"空表."_qs + suffixOf(format));
        // The source has no rows and no footers.
        MemoryGridSource source(FixtureTitles, FixtureNumeric, {});
        QCOMPARE(GridExport::write(source, path, format), ExportResult::Written);
        const QJsonArray sheets = readBack(format, path).value(u"sheets").toArray();
        QCOMPARE(sheets.size(), 1);
        compareRows(sheets.first().toObject().value(u"rows").toArray(),
                    QJsonArray {QJsonArray::fromStringList(FixtureTitles)});
    }

    // Long enough for every writer's buffering to run over several chunks and for
    // the document writer's held-back first rows to be let go.
    void everyRowOfALongTable_data() { readsBackInItsReader_data(); }
    void everyRowOfALongTable()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"长表."_qs + suffixOf(format));
        // 3000 rows of 4 columns.
        GeneratedSource source(3000, 4);
        QCOMPARE(GridExport::write(source, path, format), ExportResult::Written);

        // In summary mode the checks below read a sheet's rows as its first two and its last two,
        // alongside a total count.
        const QJsonObject sheet = readBack(format, path, true).value(u"sheets").toArray().first().toObject();
        // The titles, the 3000 rows and the one footer row.
        QCOMPARE(sheet.value(u"count").toInt(), 1 + 3000 + 1);
        const QJsonArray rows = sheet.value(u"rows").toArray();
        QCOMPARE(rows.at(1).toArray().at(3).toString(), u"第0行粤B3"_qs);
        QCOMPARE(rows.at(2).toArray().at(3).toString(), u"第2999行粤B3"_qs);
        QCOMPARE(rows.at(3).toArray().at(0).toString(), u"合计："_qs);
    }

    // 65,536 rows a sheet in Excel 97–2003: the titles, 65,535 rows, then a
    // second sheet with the titles again, the last row and the footer. The
    // workbook is large enough that its FAT needs DIFAT sectors and the string
    // table runs over many CONTINUE records.
    void longXlsGoesOnOnAnotherSheet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"车辆明细表.xls"_qs);
        // The first sheet takes the titles and 65,535 rows, so this source has one row too many
        // for it, and that row goes to the second sheet.
        GeneratedSource source(XlsTableWriter::MaxRowsPerSheet, 10);
        QCOMPARE(GridExport::write(source, path, ExportFormat::Xls), ExportResult::Written);
        // The header lists 109 FAT sectors, each mapping 128 sectors of 512 bytes, so a file
        // larger than this product needs DIFAT sectors.
        QVERIFY(QFileInfo(path).size() > 109LL * 128 * 512);

        const QJsonArray sheets = readBack(ExportFormat::Xls, path, true).value(u"sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject first = sheets.at(0).toObject();
        const QJsonObject second = sheets.at(1).toObject();
        QCOMPARE(first.value(u"name").toString(), u"车辆明细表"_qs);
        // Each further sheet takes the base name followed by " (2)", and so on.
        QCOMPARE(second.value(u"name").toString(), u"车辆明细表 (2)"_qs);
        QCOMPARE(first.value(u"count").toInt(), 65536);
        QCOMPARE(second.value(u"count").toInt(), 3);

        const QJsonArray firstRows = first.value(u"rows").toArray();
        QCOMPARE(firstRows.at(0).toArray().at(1).toString(), u"列1"_qs);
        // The numeric column reads back as numbers, not as text.
        QCOMPARE(firstRows.at(1).toArray().at(0).toDouble(), 0.0);
        QCOMPARE(firstRows.at(3).toArray().at(0).toDouble(), 65534.0);
        QCOMPARE(firstRows.at(3).toArray().at(9).toString(), u"第65534行粤B9"_qs);
        const QJsonArray secondRows = second.value(u"rows").toArray();
        QCOMPARE(secondRows.at(0).toArray().at(0).toString(), u"列0"_qs);
        QCOMPARE(secondRows.at(1).toArray().at(0).toDouble(), 65535.0);
        QCOMPARE(secondRows.at(1).toArray().at(5).toString(), u"第65535行粤B5"_qs);
        QCOMPARE(secondRows.at(3).toArray().at(0).toString(), u"合计："_qs);
    }

    void cancelKeepsTheOldFile_data() { readsBackInItsReader_data(); }
    void cancelKeepsTheOldFile()
    {
        QFETCH(ExportFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"旧文件."_qs + suffixOf(format));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        GeneratedSource source(1000, 4);
        qint64 lastTotal = 0;
        const ExportResult result = GridExport::write(source, path, format, [&](qint64 done, qint64 total) {
            lastTotal = total;
            // Returning false once 512 rows are done cancels the export; the total reported is
            // still the full 1000.
            return done < 512;
        });
        QCOMPARE(result, ExportResult::Cancelled);
        QCOMPARE(lastTotal, qint64(1000));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        // Only the old file is left, with no partial or hidden temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QFileInfo(path).fileName()});
    }

    void failureLeavesNoFile_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("missingFolder");
        QTest::newRow("source fails, xls") << ExportFormat::Xls << 4 << false;
        QTest::newRow("source fails, csv") << ExportFormat::Csv << 4 << false;
        QTest::newRow("source fails, xlsx") << ExportFormat::Xlsx << 4 << false;
        QTest::newRow("folder missing") << ExportFormat::Htm << 4 << true;
        // One column more than an xls sheet holds must also fail with a DbError.
        QTest::newRow("too wide for xls") << ExportFormat::Xls << XlsTableWriter::MaxColumns + 1 << false;
    }
    void failureLeavesNoFile()
    {
        QFETCH(ExportFormat, format);
        QFETCH(int, columns);
        QFETCH(bool, missingFolder);
        QTemporaryDir dir;
        const QString folder = missingFolder ? dir.filePath(u"不存在"_qs) : dir.path();
        const QString path = QDir(folder).filePath(u"导出."_qs + suffixOf(format));
        // failAt 600 makes the source throw a DbError partway through the rows.
        GeneratedSource source(1000, columns, 600);
        try {
            GridExport::write(source, path, format);
            QFAIL("the export did not fail");
        } catch (const DbError &error) {
            QVERIFY(!error.message().isEmpty());
            if (missingFolder) {
                // For a missing folder, the message names the target path and databaseText carries
                // the platform's reason.
                QVERIFY(error.message().contains(path));
                QVERIFY(!error.databaseText().isEmpty()); // the platform's reason
            }
        }
        // The directory must be left completely empty, with no partial, temporary or hidden file
        // and not even the missing folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestGridExport)
#include "tst_gridexport.moc"
