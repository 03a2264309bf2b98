/*
 * Drives the statistics page the way a user would. A statistic is picked in the combo box and the
 * show button is clicked, then the chart's context menu switches the drawing type, the background
 * and the export. Every test starts from a fresh fixture whose clock reads 15 May 2024 and whose
 * three cars left on 11, 13 and 15 May, paying 5, 7 and 3. A taking-by-day view therefore always
 * starts from three bars. Export is steered through whenShown, which answers the file dialog as it
 * opens.
 */
#include "VisitRows.h"
#include "WhenShown.h"
#include "records/Statistics.h"
#include "records/StatisticsChart.h"
#include "records/StatisticsPage.h"
#include "shell/ShellFixture.h"

#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Type = StatisticsChart::Type;

namespace {

// Searches the chart's menu by visible text and returns nullptr when no action matches.
QAction *menuItem(const StatisticsChart &chart, QStringView text)
{
    for (QAction *action : chart.menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Collects the checked drawing-type items in menu order, so a result of one item proves the types
// are exclusive.
QStringList tickedTypes(const StatisticsChart &chart)
{
    QStringList ticked;
    for (QStringView text :
         {Statistics::PieItem, Statistics::BarItem, Statistics::PointItem, Statistics::LineItem}) {
        if (menuItem(chart, text)->isChecked())
            ticked.append(text.toString());
    }
    return ticked;
}

} // namespace

class tst_StatisticsPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingChosen();
    void menuInOrder();
    void chartTypes_data();
    void chartTypes();
    void showResultDrawsBarsAgain();
    void largeTakingsShowEveryDigit();
    void visitsWithoutATypeHaveTheirOwnBar();
    void backgroundAndDepth();
    void exportWritesABitmapOnWhite();
    void cancelledExportWritesNothing();
    void databaseErrorLeavesTheChartEmpty();

private:
    void choose(Statistics::Kind kind);
    StatisticsChart &chart() { return *m_page->chart(); }

    std::unique_ptr<ShellFixture> m_fixture;
    // cleanup resets the page before the fixture, because the page was built on the fixture's
    // context.
    std::unique_ptr<StatisticsPage> m_page;
};

void tst_StatisticsPage::init()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->clock.set(QDateTime(QDate(2024, 5, 15), QTime(16, 30)));
    // All three visits are of the same type and entered on 10 May, so they count in the by-type
    // views and each exit day gets its own bar.
    for (const auto &[plate, exit, total] :
         {std::tuple {u"A"_s, u"2024-05-11 09:00:00"_s, 5}, std::tuple {u"B"_s, u"2024-05-13 09:00:00"_s, 7},
          std::tuple {u"C"_s, u"2024-05-15 09:00:00"_s, 3}}) {
        VisitRow {plate, u"小车"_s, {}, {}, {}, u"2024-05-10 08:00:00"_s, exit, total, {}}.insert(
            m_fixture->db());
    }
    m_page = std::make_unique<StatisticsPage>(m_fixture->context);
    m_page->resize(800, 600);
    m_page->show();
    // Waits for the window to be exposed, so the checks on scene items and viewport size see a
    // laid-out chart.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void tst_StatisticsPage::cleanup()
{
    m_page.reset();
    m_fixture.reset();
}

void tst_StatisticsPage::choose(Statistics::Kind kind)
{
    // Selects by index, so the combo's entries must follow the order of Statistics::Kind.
    m_page->findChild<QComboBox *>(u"statisticChoice"_s)->setCurrentIndex(int(kind));
    m_page->findChild<QPushButton *>(u"showButton"_s)->click();
}

void tst_StatisticsPage::nothingChosen()
{
    // The combo starts with no selection. Clicking show then gives only the NothingChosenMessage
    // prompt and no bars.
    QCOMPARE(m_page->findChild<QComboBox *>(u"statisticChoice"_s)->currentIndex(), -1);
    m_page->findChild<QPushButton *>(u"showButton"_s)->click();
    QCOMPARE(m_fixture->prompter.texts(), QStringList {Statistics::NothingChosenMessage.toString()});
    QVERIFY(chart().bars().isEmpty());
}

void tst_StatisticsPage::menuInOrder()
{
    QStringList items;
    for (const QAction *action : chart().menu()->actions())
        items.append(action->isSeparator() ? u"-"_s : action->text());
    // Separators appear as "-": the four drawing types, then background, then export, then the
    // last item, each group split off.
    QCOMPARE(items,
             (QStringList {u"饼状图"_s, u"柱状图"_s, u"点阵图"_s, u"折线图"_s, u"-"_s, u"背景"_s, u"-"_s,
                           u"导出分析图片"_s, u"-"_s, u"取消"_s}));
    // By default bars are ticked and the background is on.
    QCOMPARE(tickedTypes(chart()), QStringList {u"柱状图"_s});
    QVERIFY(menuItem(chart(), Statistics::BackgroundItem)->isChecked());
}

void tst_StatisticsPage::chartTypes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QAbstractSeries::SeriesType>("seriesType");

    QTest::newRow("pie") << u"饼状图"_s << Type::Pie << QAbstractSeries::SeriesTypePie;
    QTest::newRow("points") << u"点阵图"_s << Type::Point << QAbstractSeries::SeriesTypeScatter;
    QTest::newRow("line") << u"折线图"_s << Type::Line << QAbstractSeries::SeriesTypeLine;
    QTest::newRow("bars") << u"柱状图"_s << Type::Bar << QAbstractSeries::SeriesTypeBar;
}

// Each type keeps the values, and the depth is drawn for it.
void tst_StatisticsPage::chartTypes()
{
    QFETCH(QString, item);
    QFETCH(Type, type);
    QFETCH(QAbstractSeries::SeriesType, seriesType);

    choose(Statistics::Kind::TakingsByDay);
    // Leaves bars first, so that the "bars" row also checks a real switch back.
    menuItem(chart(), Statistics::PieItem)->trigger(); // away from bars first
    m_page->findChild<QCheckBox *>(u"depthBox"_s)->setChecked(true);
    menuItem(chart(), item)->trigger();

    QCOMPARE(chart().type(), type);
    QCOMPARE(chart().series()->type(), seriesType);
    QCOMPARE(chart().chart()->series().size(), 1);
    // Three bars remain for 11, 13 and 15 May whatever the type, and the chart holds a single
    // series.
    QCOMPARE(chart().bars().size(), 3);
    QCOMPARE(tickedTypes(chart()), QStringList {item});
    QVERIFY(chart().depthItemCount() > 0);
}

void tst_StatisticsPage::showResultDrawsBarsAgain()
{
    choose(Statistics::Kind::TakingsByDay);
    menuItem(chart(), Statistics::LineItem)->trigger();
    // Showing a new result redraws as bars while the menu tick stays on the line item. LeftByType
    // gives one bar of 3, since all three cars share a type.
    choose(Statistics::Kind::LeftByType);
    QCOMPARE(chart().type(), Type::Bar);
    QCOMPARE(chart().series()->type(), QAbstractSeries::SeriesTypeBar);
    QCOMPARE(chart().bars(), (QList<Statistics::Bar> {{u"小车"_s, 3}}));
    QCOMPARE(tickedTypes(chart()), QStringList {u"折线图"_s});
}

void tst_StatisticsPage::largeTakingsShowEveryDigit()
{
    // A total of 4094330 on 14 May makes the largest label. The check waits up to 5 s for a
    // visible text item that reads exactly that number, then fails if any label uses exponent
    // notation.
    VisitRow {u"D"_s, u"小车"_s, {}, {}, {}, u"2024-05-14 08:00:00"_s, u"2024-05-14 09:00:00"_s, 4094330, {}}
        .insert(m_fixture->db());
    choose(Statistics::Kind::TakingsByDay);
    QStringList labels;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            labels.clear();
            for (const QGraphicsItem *item : chart().scene()->items()) {
                if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
                    text && text->isVisible())
                    labels.append(text->toPlainText());
            }
            return labels.contains(u"4094330"_s);
        }(),
        5000);
    QVERIFY2(!labels.join(u' ').contains(u"e+"_s), qPrintable(labels.join(u' ')));
}

void tst_StatisticsPage::visitsWithoutATypeHaveTheirOwnBar()
{
    // Making A's type NULL splits the single bar into two: the NULL category, shown as a null
    // QString first, and the remaining two cars.
    m_fixture->db().execute(u"update 数据表 set 车辆类型 = NULL where 车牌号 = 'A'"_s);
    choose(Statistics::Kind::LeftByType);
    QCOMPARE(chart().bars().size(), 2);
    const QList<QAbstractAxis *> axes = chart().chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    auto *categories = qobject_cast<QBarCategoryAxis *>(axes.first());
    QVERIFY(categories);
    QCOMPARE(categories->categories(), (QStringList {QString(), u"小车"_s}));
}

void tst_StatisticsPage::backgroundAndDepth()
{
    choose(Statistics::Kind::TakingsByDay);
    // The default background is a linear gradient. Each trigger of the background item toggles
    // between that gradient and plain white.
    QCOMPARE(chart().chart()->backgroundBrush().style(), Qt::LinearGradientPattern);
    menuItem(chart(), Statistics::BackgroundItem)->trigger();
    QCOMPARE(chart().chart()->backgroundBrush(), QBrush(Qt::white));
    menuItem(chart(), Statistics::BackgroundItem)->trigger();
    QCOMPARE(chart().chart()->backgroundBrush().style(), Qt::LinearGradientPattern);

    QCOMPARE(chart().depthItemCount(), 0);
    m_page->findChild<QCheckBox *>(u"depthBox"_s)->setChecked(true);
    // Three bars times a side and a top gives 6 items. Unticking the box removes them all again.
    QCOMPARE(chart().depthItemCount(), 2 * 3); // a side and a top per bar
    m_page->findChild<QCheckBox *>(u"depthBox"_s)->setChecked(false);
    QCOMPARE(chart().depthItemCount(), 0);
}

void tst_StatisticsPage::exportWritesABitmapOnWhite()
{
    choose(Statistics::Kind::TakingsByDay);
    // With the background off, the corner pixel checked at (1, 1) must be white.
    menuItem(chart(), Statistics::BackgroundItem)->trigger(); // the ground shows at the corners
    QTemporaryDir dir;
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        // The name is typed without an extension, and the file opened afterwards carries ".BMP",
        // so the export is expected to add it.
        dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(dir.filePath(u"图"_s));
        static_cast<QDialog *>(dialog)->accept();
    });
    menuItem(chart(), Statistics::ExportItem)->trigger();

    QCOMPARE(filters, QStringList {Statistics::ExportFilter.toString()});
    QFile file(dir.filePath(u"图.BMP"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A BMP file starts with the two bytes "BM".
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    QImage image;
    QVERIFY(image.load(file.fileName(), "BMP"));
    // The picture is expected at the viewport's size.
    QCOMPARE(image.size(), chart().viewport()->size());
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    // Something red was drawn: the bars.
    bool red = false;
    // Samples every second pixel in both directions and stops at the first one that is clearly
    // red.
    for (int y = 0; y < image.height() && !red; y += 2) {
        for (int x = 0; x < image.width() && !red; x += 2) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    }
    QVERIFY(red);
}

void tst_StatisticsPage::cancelledExportWritesNothing()
{
    QTemporaryDir dir;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(dir.path());
        static_cast<QDialog *>(dialog)->reject();
    });
    // A rejected dialog makes exportPicture return false, writes no file and shows no prompt.
    QVERIFY(!chart().exportPicture());
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(m_fixture->prompter.shown.isEmpty());
}

void tst_StatisticsPage::databaseErrorLeavesTheChartEmpty()
{
    choose(Statistics::Kind::TakingsByDay);
    QCOMPARE(chart().bars().size(), 3);
    // With the table gone, the next query fails. The test then expects exactly one "warn" prompt
    // that names the table, and a chart with no bars.
    m_fixture->db().execute(u"drop table 数据表"_s);
    choose(Statistics::Kind::TakingsByMonth);
    QCOMPARE(m_fixture->prompter.shown.size(), 1);
    QCOMPARE(m_fixture->prompter.shown.first().kind, u"warn"_s);
    QVERIFY(m_fixture->prompter.shown.first().text.contains(u"数据表"_s));
    QVERIFY(chart().bars().isEmpty());
}

QTEST_MAIN(tst_StatisticsPage)
#include "tst_statisticspage.moc"
