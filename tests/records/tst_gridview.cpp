/*
 * Drives a shown GridView over a test database with 60 rows in 数据表 using header clicks, header
 * moves and resizes, Ctrl+F and the export and print calls. init builds a fresh database and grid
 * before each test, and cleanup destroys them. The tests check that sorting comes from the
 * database and that the footer bar matches the header. They also check that layouts are saved and
 * restored by column name and kept across queries with the same columns, and that the find dialog
 * walks down row by row. Finally, export and print must follow the visible column order.
 */
#include "records/GridExportSource.h"
#include "records/GridModel.h"
#include "support/TestDatabase.h"
#include "ui/GridFindDialog.h"
#include "ui/GridFooterBar.h"
#include "ui/GridView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// These are logical column indices and follow the column order of the select in visits().
enum Column
{
    IdColumn,
    PlateColumn,
    TypeColumn,
    TotalColumn,
    ReleaserColumn
};

// The inserts run in one transaction. Row i gets the plate 粤B followed by i padded to four digits,
// and the type 摩托 when i is divisible by 3, else 小车. Its total is i * 7 % 23 (0 to 22), and the
// releaser is Li when i is divisible by 5, else admin. Of 60 rows, 20 are 摩托 and 12 are Li.
void fill(Db &db, int count)
{
    Transaction transaction = db.transaction();
    for (int i = 1; i <= count; ++i) {
        db.execute(QStringLiteral("insert into 数据表(车牌号,车辆类型,总额,放行员) values(:p,:t,:f,:r)"),
                   {{QStringLiteral(":p"), QStringLiteral("粤B%1").arg(i, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral(":t"), i % 3 ? QStringLiteral("小车") : QStringLiteral("摩托")},
                    {QStringLiteral(":f"), i * 7 % 23},
                    {QStringLiteral(":r"), i % 5 ? QStringLiteral("admin") : QStringLiteral("Li")}});
    }
    transaction.commit();
}

// An empty type selects every row; any other value adds a where clause with a bound parameter.
GridQuery visits(const QString &type = {})
{
    GridQuery query;
    query.select = QStringLiteral("select ID, 车牌号, 车辆类型, 总额, 放行员 from 数据表");
    if (!type.isEmpty()) {
        query.select += QStringLiteral(" where 车辆类型 = :type");
        query.params = {{QStringLiteral(":type"), type}};
    }
    query.keyColumn = QStringLiteral("ID");
    return query;
}

// The footer row holds a label in the ID column and the sum of 总额.
const QList<GridFooter> Footers = {GridFooter::label(QStringLiteral("ID"), QStringLiteral("合计：")),
                                   GridFooter::sum(QStringLiteral("总额"))};

void clickTitle(GridView &grid, int column)
{
    QHeaderView *titles = grid.table()->horizontalHeader();
    // sectionViewportPosition takes moved sections and horizontal scrolling into account, so the
    // click lands in the middle of the column's title as shown.
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
}

// Reads rows 0 to rows - 1 of one column through the model's default data role.
QStringList cellsOfColumn(const GridView &grid, int column, int rows)
{
    QStringList cells;
    for (int r = 0; r < rows; ++r)
        cells.append(grid.model().data(grid.model().index(r, column)).toString());
    return cells;
}

} // namespace

class tst_GridView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clickOnATitleSortsByTheDatabase();
    void footerFollowsTheColumns();
    void layoutSavedAndRestoredByColumnName();
    void sameColumnsKeepTheirLayoutAcrossQueries();
    void ctrlFFindsRowByRow();
    void exportAndPrintTakeTheColumnsAsShown();

private:
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<GridView> m_grid;
};

void tst_GridView::init()
{
    m_database = std::make_unique<TestDatabase>();
    fill(m_database->db(), 60);
    m_grid = std::make_unique<GridView>();
    m_grid->resize(640, 400);
    m_grid->model().setQuery(m_database->db(), visits(), Footers);
    m_grid->show();
    // Waiting for the window to be shown gives the header real geometry before the tests click on
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void tst_GridView::cleanup()
{
    // The grid, whose model was given the database's Db, is destroyed before the database.
    m_grid.reset();
    m_database.reset();
}

void tst_GridView::clickOnATitleSortsByTheDatabase()
{
    clickTitle(*m_grid, TotalColumn);
    QCOMPARE(m_grid->model().table().sortColumn(), int(TotalColumn));
    QVERIFY(!m_grid->model().table().descending());
    // Ascending, the smallest total i * 7 % 23 is 0 (i = 23 and 46). Descending, the largest is 22
    // (i = 13, 36, 59).
    QCOMPARE(m_grid->model().data(m_grid->model().index(0, TotalColumn)).toString(), QStringLiteral("0"));

    clickTitle(*m_grid, TotalColumn);
    QVERIFY(m_grid->model().table().descending());
    QCOMPARE(m_grid->model().data(m_grid->model().index(0, TotalColumn)).toString(), QStringLiteral("22"));
    QCOMPARE(m_grid->table()->horizontalHeader()->sortIndicatorSection(), int(TotalColumn));
    QCOMPARE(m_grid->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Equal values keep the key's order (here descending with the column).
    const QStringList types = cellsOfColumn(*m_grid, TypeColumn, 60);
    clickTitle(*m_grid, TypeColumn);
    QStringList sorted = cellsOfColumn(*m_grid, TypeColumn, 60);
    // The test expects the database's ordering of these values to agree with QString's < operator.
    QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend()));
    // The same number of 摩托 rows before and after sorting shows that no rows were lost or
    // duplicated.
    QCOMPARE(sorted.count(QStringLiteral("摩托")), types.count(QStringLiteral("摩托")));
}

void tst_GridView::footerFollowsTheColumns()
{
    auto *footer = m_grid->findChild<GridFooterBar *>();
    QVERIFY(footer);
    QHeaderView *titles = m_grid->table()->horizontalHeader();
    // For each logical column the footer bar must match the header's hidden state and, for visible
    // columns, its position and size.
    auto sameGeometry = [&] {
        for (int column = 0; column < titles->count(); ++column) {
            if (footer->isSectionHidden(column) != titles->isSectionHidden(column))
                return false;
            if (!titles->isSectionHidden(column)
                && (footer->sectionViewportPosition(column) != titles->sectionViewportPosition(column)
                    || footer->sectionSize(column) != titles->sectionSize(column)))
                return false;
        }
        return true;
    };
    QVERIFY(sameGeometry());
    QCOMPARE(footer->model()->headerData(IdColumn, Qt::Horizontal, GridModel::FooterRole).toString(),
             QStringLiteral("合计："));

    // A move, a resize and a hide must each be mirrored by the footer.
    titles->moveSection(titles->visualIndex(TotalColumn), 0);
    titles->resizeSection(PlateColumn, 500);
    m_grid->setColumnHidden(TypeColumn, true);
    QVERIFY(sameGeometry());
    // Scrolled sideways, the footer moves with the rows.
    QScrollBar *scroll = m_grid->table()->horizontalScrollBar();
    // QTRY waits because the scroll range is updated after layout. A 500-wide section in a
    // 640-wide grid makes the view scroll sideways.
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QVERIFY(titles->offset() > 0);
    QCOMPARE(footer->offset(), titles->offset());
    QVERIFY(sameGeometry());
}

void tst_GridView::layoutSavedAndRestoredByColumnName()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("dbgirdset.ini"));
    QHeaderView *titles = m_grid->table()->horizontalHeader();
    titles->moveSection(titles->visualIndex(ReleaserColumn), 0);
    titles->resizeSection(PlateColumn, 171);
    m_grid->setColumnHidden(TypeColumn, true);
    // The arrangement is taken before saving so the restored grid can be compared with it.
    const QList<GridColumnLayout> arranged = m_grid->columnLayout();
    m_grid->saveLayout(ini, QStringLiteral("main"));

    // Another grid over a statement with one more column and the columns in another order.
    GridView other;
    GridQuery query;
    // The other grid has a different column order and one extra column, 车主名字, so the restore must
    // match columns by name.
    query.select = QStringLiteral("select 总额, ID, 车主名字, 车牌号, 放行员, 车辆类型 from 数据表");
    query.keyColumn = QStringLiteral("ID");
    other.model().setQuery(m_database->db(), query);
    other.restoreLayout(ini, QStringLiteral("main"));
    QList<GridColumnLayout> restored = other.columnLayout();
    QCOMPARE(restored.takeLast().name, QStringLiteral("车主名字")); // not in the layout: behind the others
    for (GridColumnLayout &column : restored) {
        // Widths other than 车牌号's are not part of the check. They are copied from arranged at the
        // same position, so the comparison covers names, order, flags and 车牌号's width of 171.
        if (column.name != u"车牌号")
            column.width = arranged.at(restored.indexOf(column)).width; // only 车牌号's width was set
    }
    QCOMPARE(restored, arranged);

    // A missing file or section leaves the grid as it is.
    const QList<GridColumnLayout> before = other.columnLayout();
    other.restoreLayout(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("main"));
    other.restoreLayout(ini, QStringLiteral("other"));
    QCOMPARE(other.columnLayout(), before);
}

// A page runs its statement again with new values (dates, a filter): the operator's
// arrangement stays; another statement's columns start afresh.
void tst_GridView::sameColumnsKeepTheirLayoutAcrossQueries()
{
    QHeaderView *titles = m_grid->table()->horizontalHeader();
    titles->moveSection(titles->visualIndex(TotalColumn), 0);
    titles->resizeSection(PlateColumn, 155);
    // This click sorts by the total, so the test can then check that the next query drops the
    // sort.
    clickTitle(*m_grid, TotalColumn);
    const QList<GridColumnLayout> arranged = m_grid->columnLayout();

    m_grid->model().setQuery(m_database->db(), visits(QStringLiteral("摩托")), Footers);
    // Twenty rows, since 摩托 is every third of the 60.
    QCOMPARE(m_grid->model().rowCount(), 20);
    QCOMPARE(m_grid->columnLayout(), arranged);
    // The new rows are in the statement's order, and the titles say so.
    QCOMPARE(titles->sortIndicatorSection(), -1);
    // In statement order the first 摩托 row is i = 3, which is ID 3.
    QCOMPARE(m_grid->model().data(m_grid->model().index(0, IdColumn)).toString(), QStringLiteral("3"));

    m_grid->model().refresh();
    QCOMPARE(m_grid->columnLayout(), arranged);

    GridQuery query;
    query.select = QStringLiteral("select ID, 车牌号 from 数据表");
    query.keyColumn = QStringLiteral("ID");
    // A statement with other columns resets the header, so each visual index again equals its
    // logical one.
    m_grid->model().setQuery(m_database->db(), query);
    QCOMPARE(titles->visualIndex(0), 0);
    QCOMPARE(titles->visualIndex(1), 1);
}

void tst_GridView::ctrlFFindsRowByRow()
{
    m_grid->table()->setFocus();
    QTest::keyClick(m_grid->table(), Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *dialog = m_grid->findDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // "li" in lower case must find "Li". Rows 4, 9 and 14 are the zero-based rows of IDs 5, 10 and
    // 15.
    dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("li"));
    auto *findNext = dialog->findChild<QPushButton *>(QStringLiteral("findNext"));
    auto *result = dialog->findChild<QLabel *>(QStringLiteral("findResult"));

    // Rows 5, 10, ... (IDs 5, 10, ...) were released by "Li".
    for (int expected : {4, 9, 14}) {
        findNext->click();
        QCOMPARE(m_grid->currentRow(), expected);
        // A successful find leaves the result label empty.
        QCOMPARE(result->text(), QString());
    }
    QVERIFY(m_grid->table()->selectionModel()->isRowSelected(14, {}));

    // From the last row on there is nothing more.
    m_grid->selectRow(59);
    findNext->click();
    QCOMPARE(m_grid->currentRow(), 59);
    QCOMPARE(result->text(), GridFindDialog::NotFound.toString().arg(QStringLiteral("li")));

    // Found far below the screen, in a sorted list: the grid scrolls to it.
    clickTitle(*m_grid, PlateColumn);
    m_grid->selectRow(0);
    dialog->findChild<QLineEdit *>(QStringLiteral("findText"))->setText(QStringLiteral("粤B0055"));
    findNext->click();
    QCOMPARE(m_grid->currentRow(), 54);
    QVERIFY(m_grid->table()->verticalScrollBar()->value() > 0);
}

void tst_GridView::exportAndPrintTakeTheColumnsAsShown()
{
    QHeaderView *titles = m_grid->table()->horizontalHeader();
    titles->moveSection(titles->visualIndex(TotalColumn), 0);
    m_grid->setColumnHidden(TypeColumn, true);
    titles->resizeSection(PlateColumn, 123);
    // The second click makes the total sort descending.
    clickTitle(*m_grid, TotalColumn);
    clickTitle(*m_grid, TotalColumn);

    std::unique_ptr<GridExportSource> source = m_grid->exportSource();
    // Titles come in visual order, and the hidden 车辆类型 is left out.
    QCOMPARE(source->titles(),
             (QStringList {QStringLiteral("总额"), QStringLiteral("ID"), QStringLiteral("车牌号"),
                           QStringLiteral("放行员")}));
    QStringList cells;
    QVERIFY(source->nextRow(cells));
    // The first exported row is the top of the descending sort: 22.
    QCOMPARE(cells.first(), QStringLiteral("22"));
    int rows = 1;
    while (source->nextRow(cells))
        ++rows;
    // All 60 rows are exported, not only those on screen.
    QCOMPARE(rows, 60);
    QCOMPARE(source->footerRows().size(), 1);
    // With 总额 moved to the front, ID is second, so its footer label is at position 1.
    QCOMPARE(source->footerRows().first().at(1), QStringLiteral("合计："));

    const GridPrint::Job job = m_grid->printJob(QStringLiteral("车辆数据明细"), QDate(2024, 6, 3));
    QCOMPARE(job.widths.size(), 4);
    // Position 2 is 车牌号 in visual order, and its width comes from the header resize.
    QCOMPARE(job.widths.at(2), 123);
    QCOMPARE(job.rows()->titles(), source->titles());
}

QTEST_MAIN(tst_GridView)
#include "tst_gridview.moc"
