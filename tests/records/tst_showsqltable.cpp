/*
 * Tests the query result window. showQuery takes a title, a statement and bound parameters, then
 * fills a grid with a footer row and a record count. A refused statement becomes a warning prompt,
 * and a new request while the window is open changes only the title. The window closes on Escape
 * or its button. Export goes through a save dialog to a CSV file read back as GB18030, and the
 * print preview goes to a PDF whose text pdftotext extracts. init builds a fresh fixture per test,
 * with the clock at 13:00 on 2024-06-03, the seven visits, the window and a temporary folder.
 */
#include "WhenShown.h"
#include "data/TextCodec.h"
#include "records/GridExport.h"
#include "records/GridModel.h"
#include "records/QueryResult.h"
#include "records/SaveGrid.h"
#include "records/TShowSQLTable.h"
#include "shell/ShellFixture.h"
#include "ui/GridView.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shift's charge list as the settlement page hands it over.
const QString ShiftCharges = QStringLiteral(
    "select ID as 流水号,车牌号,车主名字,车辆类型,总额,录入员,放行员,进入时间,离开时间 from 数据表 "
    "where 离开时间>=:start and 放行员 =:op");
// The shift starts at 08:00 for admin. That selects 粤B10001, 10002, 10004 and 10006, so 4 rows
// with 10 + 25 + 0 + 7 = 42. 10003 exits at 07:30, 10005 was released by 张三, and 10007 has no
// exit.
const SqlParams ShiftParams = {{QStringLiteral(":start"), QStringLiteral("2024-06-03 08:00:00")},
                               {QStringLiteral(":op"), QStringLiteral("admin")}};

// Every release is a 小车 entered at 07:00 and recorded by admin. Only the plate, total, exit time
// and releaser vary.
void addRelease(Db &db, const QString &plate, int total, const QString &exit, const QString &releaser)
{
    db.execute(QStringLiteral("insert into 数据表(车牌号,车辆类型,总额,进入时间,离开时间,放行员,录入员) "
                              "values(:p,'小车',:t,'2024-06-03 07:00:00',:x,:r,'admin')"),
               {{QStringLiteral(":p"), plate},
                {QStringLiteral(":t"), total},
                {QStringLiteral(":x"), exit},
                {QStringLiteral(":r"), releaser}});
}

// Seven visits: four released by admin in the shift (10 + 25 + 0 + 7 yuan), one
// before it, one by another operator, one still in the lot.
void addVisits(Db &db)
{
    addRelease(db, QStringLiteral("粤B10001"), 10, QStringLiteral("2024-06-03 09:00:00"),
               QStringLiteral("admin"));
    addRelease(db, QStringLiteral("粤B10002"), 25, QStringLiteral("2024-06-03 10:00:00"),
               QStringLiteral("admin"));
    addRelease(db, QStringLiteral("粤B10003"), 99, QStringLiteral("2024-06-03 07:30:00"),
               QStringLiteral("admin"));
    addRelease(db, QStringLiteral("粤B10004"), 0, QStringLiteral("2024-06-03 11:00:00"),
               QStringLiteral("admin"));
    addRelease(db, QStringLiteral("粤B10005"), 50, QStringLiteral("2024-06-03 11:30:00"),
               QStringLiteral("张三"));
    addRelease(db, QStringLiteral("粤B10006"), 7, QStringLiteral("2024-06-03 12:00:00"),
               QStringLiteral("admin"));
    db.execute(
        QStringLiteral("insert into 数据表(车牌号,进入时间) values('粤B10007','2024-06-03 12:30:00')"));
}

// Reads each column's footer text from the horizontal header data under FooterRole.
QStringList footerOf(const GridView &grid)
{
    QStringList footer;
    for (int column = 0; column < grid.model().columnCount(); ++column)
        footer.append(grid.model().headerData(column, Qt::Horizontal, GridModel::FooterRole).toString());
    return footer;
}

// Finds the count panel by object name.
QString countPanel(const TShowSQLTable &window)
{
    return window.findChild<QLabel *>(QStringLiteral("countPanel"))->text();
}

// Lines are split on every comma with no quoting, which holds for this data. A file that cannot be
// opened gives an empty list, so the size check fails.
QList<QStringList> readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QString &line : TextCodec::splitLines(TextCodec::fromGb18030(file.readAll())))
        rows.append(line.split(QLatin1Char(',')));
    return rows;
}

} // namespace

class tst_ShowSQLTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void footerAndCount_data();
    void footerAndCount();
    void refusedStatementShowsTheDatabaseText();
    void newRequestWhileOpenTakesOnlyTheTitle();
    void escapeAndCloseButtonClose();
    void exportThroughTheSaveDialog_data();
    void exportThroughTheSaveDialog();
    void cancelledSaveDialogStillSaysDone();
    void unwritableFileStopsWithThePlatformText();
    void printPreviewCarriesTheTitle();

private:
    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<TShowSQLTable> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ShowSQLTable::init()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->clock.set(QDateTime(QDate(2024, 6, 3), QTime(13, 0)));
    addVisits(m_fixture->db());
    m_window = std::make_unique<TShowSQLTable>(m_fixture->context);
    m_dir = std::make_unique<QTemporaryDir>();
}

// The window is destroyed before the fixture whose context it was built with. The temporary
// folder, and every file written into it, goes last.
void tst_ShowSQLTable::cleanup()
{
    m_window.reset();
    m_fixture.reset();
    m_dir.reset();
}

void tst_ShowSQLTable::footerAndCount_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<SqlParams>("params");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("footer");

    QTest::newRow("shift charges: 总额 summed, the serial number not")
        << ShiftCharges << ShiftParams << 4
        << QStringList {QStringLiteral("合计："), {}, {}, {}, QStringLiteral("42"), {}, {}, {}, {}};
    // Every admin release: 10 + 25 + 99 + 0 + 7 = 141 over 5 rows. ID is not summed even though it
    // is not in the first column.
    QTest::newRow("an auto-number not in front is not summed")
        << QStringLiteral("select 车牌号, ID, 总额 from 数据表 where 放行员 = :op")
        << SqlParams {{QStringLiteral(":op"), QStringLiteral("admin")}} << 5
        << QStringList {QStringLiteral("合计："), {}, QStringLiteral("141")};
    // The numeric 总额 in front shows the label instead of its sum. 时价 is never set by any insert
    // here, and its sum reads 0.
    QTest::newRow("a numeric first column reads 合计： all the same")
        << QStringLiteral("select 总额, 车牌号, 时价 from 数据表") << SqlParams {} << 7
        << QStringList {QStringLiteral("合计："), {}, QStringLiteral("0")};
    // With no rows, the summed column still shows 0 rather than staying blank.
    QTest::newRow("no rows: sums of nothing")
        << QStringLiteral("select ID as 流水号, 车牌号, 总额 from 数据表 where 放行员 = :op")
        << SqlParams {{QStringLiteral(":op"), QStringLiteral("无人")}} << 0
        << QStringList {QStringLiteral("合计："), {}, QStringLiteral("0")};
}

void tst_ShowSQLTable::footerAndCount()
{
    QFETCH(QString, sql);
    QFETCH(SqlParams, params);
    QFETCH(int, rows);
    QFETCH(QStringList, footer);

    // The title label keeps the given spaces, while the window title is always 查询结果.
    m_window->showQuery(QStringLiteral(" 交班收费明细 "), sql, params);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("查询结果"));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
             QStringLiteral(" 交班收费明细 "));
    QCOMPARE(m_window->grid()->model().rowCount(), rows);
    // QTRY_COMPARE retries, so the footer may be filled after showQuery returns.
    QTRY_COMPARE(footerOf(*m_window->grid()), footer);
    QCOMPARE(countPanel(*m_window), QStringLiteral("记录总数：%1").arg(rows));
    QVERIFY(m_fixture->prompter.shown.isEmpty());
}

void tst_ShowSQLTable::refusedStatementShowsTheDatabaseText()
{
    // The database text is shown in one warning parented to the window, and the grid is left with
    // no rows or columns.
    m_window->showQuery(QStringLiteral("错"), QStringLiteral("select 没有的列 from 数据表"));
    QCOMPARE(m_fixture->prompter.shown.size(), 1);
    QCOMPARE(m_fixture->prompter.shown.first().kind, QStringLiteral("warn"));
    QVERIFY(m_fixture->prompter.shown.first().text.contains(QStringLiteral("没有的列")));
    QCOMPARE(m_fixture->prompter.shown.first().window, m_window.get());
    QCOMPARE(m_window->grid()->model().rowCount(), 0);
    QCOMPARE(m_window->grid()->model().columnCount(), 0);
    QCOMPARE(countPanel(*m_window), QStringLiteral("记录总数：0"));
}

// While open, a new request brings the window up with the new title; its rows stay
// those it opened with until it opens again.
void tst_ShowSQLTable::newRequestWhileOpenTakesOnlyTheTitle()
{
    // The second request keeps the four shift rows even though its statement would return all
    // seven. After close, the next request runs its statement again.
    m_window->showQuery(QStringLiteral(" 交班收费明细 "), ShiftCharges, ShiftParams);
    QCOMPARE(m_window->grid()->model().rowCount(), 4);
    m_window->showQuery(QStringLiteral(" 交班缴费明细 "), QStringLiteral("select * from 数据表"));
    QCOMPARE(m_window->title(), QStringLiteral(" 交班缴费明细 "));
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
             QStringLiteral(" 交班缴费明细 "));
    QCOMPARE(m_window->grid()->model().rowCount(), 4);

    m_window->close();
    m_window->showQuery(QStringLiteral(" 显示记录"), QStringLiteral("select * from 数据表"));
    QCOMPARE(m_window->grid()->model().rowCount(), 7);
    QCOMPARE(countPanel(*m_window), QStringLiteral("记录总数：7"));
}

void tst_ShowSQLTable::escapeAndCloseButtonClose()
{
    m_window->showQuery(QStringLiteral("甲"), ShiftCharges, ShiftParams);
    // Waits until the window is on screen, so the key press reaches a visible table.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::keyClick(m_window->grid()->table(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());

    m_window->showQuery(QStringLiteral("乙"), ShiftCharges, ShiftParams);
    auto *close = m_window->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QCOMPARE(close->text(), QStringLiteral("关  闭"));
    close->click();
    QVERIFY(!m_window->isVisible());
}

void tst_ShowSQLTable::exportThroughTheSaveDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // No extension gets .CSV appended, and csv in any case is kept as typed. Any other extension
    // stays, with .CSV added after it.
    QTest::newRow("no extension: .CSV appended") << "shift"
                                                 << "shift.CSV";
    QTest::newRow("already csv in any case") << "shift.Csv"
                                             << "shift.Csv";
    QTest::newRow("another extension: .CSV after it") << "a.txt"
                                                      << "a.txt.CSV";
}

// The dialog proposes the title as the name, offers the six types and adds no
// extension of its own; the file holds every row of the visible columns, the
// footer, and "操作完毕" follows.
void tst_ShowSQLTable::exportThroughTheSaveDialog()
{
    // 录入员 is hidden before the export, so the CSV must leave that column out.
    QFETCH(QString, typed);
    QFETCH(QString, written);

    m_window->showQuery(QStringLiteral(" 交班收费明细 "), ShiftCharges, ShiftParams);
    m_window->grid()->setColumnHidden(m_window->grid()->model().columnIndex(QStringLiteral("录入员")), true);
    QString proposed;
    QStringList filters;
    // The callback runs once the dialog appears. It records the proposed name and offered types,
    // then picks the third filter label, types the path in the temporary folder and accepts.
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        const auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            filters.append(types->itemText(i));
        dialog->selectNameFilter(GridExport::filterLabels().at(2));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(m_dir->filePath(typed));
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog, public in QDialog
    });
    m_window->findChild<QPushButton *>(QStringLiteral("exportButton"))->click();

    // The proposed name is the title without its surrounding spaces.
    QCOMPARE(proposed, QStringLiteral("交班收费明细"));
    QCOMPARE(filters, GridExport::filterLabels());
    QCOMPARE(m_fixture->prompter.texts(), QStringList {QStringLiteral("操作完毕")});
    const QList<QStringList> rows = readCsv(m_dir->filePath(written));
    // One header line, four shift rows and the footer line. The header has eight columns, with 录入员
    // missing.
    QCOMPARE(rows.size(), 1 + 4 + 1);
    QCOMPARE(rows.first(),
             (QStringList {QStringLiteral("流水号"), QStringLiteral("车牌号"), QStringLiteral("车主名字"),
                           QStringLiteral("车辆类型"), QStringLiteral("总额"), QStringLiteral("放行员"),
                           QStringLiteral("进入时间"), QStringLiteral("离开时间")}));
    QCOMPARE(rows.at(1).mid(0, 2), (QStringList {QStringLiteral("1"), QStringLiteral("粤B10001")}));
    // The fourth data row is 粤B10006, which exits at 12:00.
    QCOMPARE(rows.at(4).at(7), QStringLiteral("2024-06-03 12:00:00"));
    QCOMPARE(rows.last(),
             (QStringList {QStringLiteral("合计："), {}, {}, {}, QStringLiteral("42"), {}, {}, {}}));
    // When an extension was added, no file may exist under the name as typed.
    if (written != typed)
        QVERIFY(!QFile::exists(m_dir->filePath(typed)));
}

void tst_ShowSQLTable::cancelledSaveDialogStillSaysDone()
{
    m_window->showQuery(QStringLiteral("甲"), ShiftCharges, ShiftParams);
    // Rejecting the dialog still ends with "操作完毕", and no file is written to the folder.
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    m_window->exportGrid();
    QCOMPARE(m_fixture->prompter.texts(), QStringList {QStringLiteral("操作完毕")});
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_ShowSQLTable::unwritableFileStopsWithThePlatformText()
{
    m_window->showQuery(QStringLiteral("甲"), ShiftCharges, ShiftParams);
    // A folder already has the name the file would get.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.CSV")));
    // Typing "taken" under the third filter makes the file name taken.CSV, which is the folder
    // made above. The warning must name that path, and the folder must still be a folder
    // afterwards.
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectNameFilter(GridExport::filterLabels().at(2));
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(m_dir->filePath(QStringLiteral("taken")));
        static_cast<QDialog *>(dialog)->accept(); // protected in QFileDialog, public in QDialog
    });
    m_window->exportGrid();
    QCOMPARE(m_fixture->prompter.shown.size(), 1);
    QCOMPARE(m_fixture->prompter.shown.first().kind, QStringLiteral("warn"));
    QVERIFY(m_fixture->prompter.shown.first().text.contains(QStringLiteral("taken.CSV")));
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("taken.CSV"))).isDir());
}

// The preview prints the window's present title on its pages, with every row.
void tst_ShowSQLTable::printPreviewCarriesTheTitle()
{
    m_window->showQuery(QStringLiteral(" 交班收费明细 "), ShiftCharges, ShiftParams);
    // Sent while the window is open, so only the title changes and the rows stay the shift's four.
    m_window->showQuery(QStringLiteral(" 交班充值明细 "), ShiftCharges,
                        ShiftParams); // while open: the title only
    const QString pdf = m_dir->filePath(QStringLiteral("preview.pdf"));
    // Prints the preview to a PDF in the temporary folder, then closes the dialog.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        QPrinter *printer = dialog->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        dialog->findChild<QPrintPreviewWidget *>()->print();
        dialog->reject();
    });
    m_window->findChild<QPushButton *>(QStringLiteral("previewButton"))->click();

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(60000));
    // All whitespace is removed, so the checks below do not depend on how the PDF text was laid
    // out.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput())
                             .remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(text.contains(QStringLiteral("交班充值明细")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("交班收费明细")));
    // The page line reads page 1 of 1, followed by the fixture clock's date.
    QVERIFY(text.contains(QStringLiteral("第1页共1页2024-06-03")));
    for (const char16_t *plate : {u"粤B10001", u"粤B10002", u"粤B10006"})
        QVERIFY(text.contains(QString::fromUtf16(plate)));
    QVERIFY(text.contains(QStringLiteral("合计：")));
}

// The window is made of widgets, so a full GUI application is needed.
QTEST_MAIN(tst_ShowSQLTable)
#include "tst_showsqltable.moc"
