// The record browser page: its search bar and menu, a query through the grid,
// the refusal of a typed mode, a correction shown at once, the double click to
// the release page, and the column layout kept between runs.

#include "records/GridModel.h"
#include "records/RecordQueries.h"
#include "records/RecordsPage.h"
#include "shell/ShellFixture.h"
#include "ui/GridView.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

namespace {

// Three visits with the same times and amounts, which differ only in ID and plate (粤B455 to
// 粤B457).
void addVisits(Db &db)
{
    for (int id : {455, 456, 457}) {
        db.execute(QStringLiteral("insert into 数据表(ID,车牌号,进入时间,离开时间,总额,免收金额) "
                                  "values(:i,:p,'2024-05-02 08:00:00','2024-05-02 09:00:00',10,1)"),
                   {{QStringLiteral(":i"), id}, {QStringLiteral(":p"), QStringLiteral("粤B%1").arg(id)}});
    }
}

// The fixture is declared before the page, so it is built first and its context exists when the
// page is constructed. The visits go in before sessionReady.
struct Page
{
    ShellFixture f;
    RecordsPage page {f.context};

    Page()
    {
        addVisits(f.db());
        page.sessionReady();
    }
    // The mode box is editable, so any text can be set as the mode, including one that is not
    // offered.
    void query(const QString &mode, const QString &value)
    {
        page.modeBox()->setCurrentText(mode);
        page.valueEdit()->setText(value);
        page.runQuery();
    }
    GridModel &model() const { return page.grid()->model(); }
    // The model's raw value, without the column's display formatting.
    QString shown(int row, const QString &column) const
    {
        return model().index(row, model().columnIndex(column)).data().toString();
    }
    // The delegate's formatting is included here, so the serial 456 reads 000456 as the view shows
    // it.
    QString cellText(int row, const QString &column) const
    {
        // As the view paints it: through the column's delegate.
        QTableView *table = page.grid()->table();
        const QModelIndex index = model().index(row, model().columnIndex(column));
        auto *delegate = qobject_cast<QStyledItemDelegate *>(table->itemDelegateForIndex(index));
        return delegate->displayText(index.data(), QLocale());
    }
};

} // namespace

class TestRecordsPage : public QObject
{
    Q_OBJECT

private slots:
    void searchBarAndMenu()
    {
        Page p;
        QComboBox *modes = p.page.modeBox();
        QStringList items;
        for (int i = 0; i < modes->count(); ++i)
            items.append(modes->itemText(i));
        QCOMPARE(items, RecordQueries::modes());
        QCOMPARE(modes->currentText(), u"车牌号"_qs);
        QVERIFY(modes->isEditable());
        // Before any query, the count label uses the "：" form. After a query it reads "记录总数[ n ]"
        // (see queryIntoTheGrid).
        QCOMPARE(p.page.countLabel()->text(), u"记录总数：[ 0 ]"_qs);
        QCOMPARE(p.model().rowCount(), 0); // the columns only, before any query
        QCOMPARE(p.page.fromEdit()->date(), QDate(2024, 4, 2));
        QCOMPARE(p.page.toEdit()->date(), QDate(2024, 5, 4));

        QStringList menu;
        for (QAction *action : p.page.contextMenu()->actions())
            menu.append(action->isSeparator() ? u"-"_qs : action->text());
        QCOMPARE(
            menu,
            QStringList({u"刷新数据"_qs, u"-"_qs, u"删除所选数据"_qs, u"修改收费总额"_qs, u"修改免收总额"_qs,
                         u"修改车主电话"_qs, u"-"_qs, u"导出到EXCEL"_qs, u"打印预览"_qs, u"-"_qs,
                         u"收费统计表"_qs, u"月份统计表"_qs, u"-"_qs, u"取消"_qs}));
    }

    // The serial mode finds one row. Every column in hiddenColumns is hidden in the header, while
    // 天数 stays visible.
    void queryIntoTheGrid()
    {
        Page p;
        p.query(u"流水号"_qs, u"000456"_qs);
        QCOMPARE(p.page.countLabel()->text(), u"记录总数[ 1 ]"_qs);
        QCOMPARE(p.cellText(0, u"流水号"_qs), u"000456"_qs);
        QCOMPARE(p.model().headerData(0, Qt::Horizontal).toString(), u"流水号"_qs);
        const QHeaderView *titles = p.page.grid()->table()->horizontalHeader();
        for (const QString &hidden : RecordQueries::hiddenColumns())
            QVERIFY2(titles->isSectionHidden(p.model().columnIndex(hidden)), qPrintable(hidden));
        QVERIFY(!titles->isSectionHidden(p.model().columnIndex(u"天数"_qs)));

        // The newest ID, 457, comes first, and a successful query shows no prompt.
        p.query(u"所有数据"_qs, QString());
        QCOMPARE(p.page.countLabel()->text(), u"记录总数[ 3 ]"_qs);
        QCOMPARE(p.shown(0, u"车牌号"_qs), u"粤B457"_qs);
        QVERIFY(p.f.prompter.shown.isEmpty());
    }

    // A typed mode is refused with one message, and the grid gets no rows.
    void typedModeRefused()
    {
        Page p;
        const QString typed = u"车牌号='x' or 1=1 --"_qs;
        p.query(typed, u"x"_qs);
        QCOMPARE(p.f.prompter.texts(), QStringList {RecordQueries::unknownModeMessage(typed)});
        QCOMPARE(p.model().rowCount(), 0);
    }

    // All data lists 457, 456 and 455, so row 1 is visit 456. After the total is changed to 99,
    // row 1 shows the new value without another query, and the current row stays on 1.
    void correctionShowsAtOnce()
    {
        Page p;
        p.query(u"所有数据"_qs, QString());
        p.page.grid()->selectRow(1);
        p.f.prompter.textAnswers = {u"99"_qs};
        p.page.changeTotal();
        QCOMPARE(p.f.prompter.texts().last(), u"更改成功,请稍候3-5秒钟缓冲,再查询数据."_qs);
        QCOMPARE(p.shown(1, u"总额"_qs), u"99"_qs);
        QCOMPARE(p.page.grid()->currentRow(), 1);

        // The queued true accepts the delete confirmation. Removing 456 leaves two rows, with 455
        // moving up to row 1 and the count label following.
        p.f.prompter.answers = {true};
        p.page.deleteSelected();
        QCOMPARE(p.model().rowCount(), 2);
        QCOMPARE(p.page.countLabel()->text(), u"记录总数[ 2 ]"_qs);
        QCOMPARE(p.shown(1, u"车牌号"_qs), u"粤B455"_qs);
    }

    // Activating row 1 sends the release request with that visit's serial as text, "456". The
    // 月份统计表 menu entry sends vehicleTypeTakingsRequested.
    void doubleClickHandsTheVisitOver()
    {
        Page p;
        p.query(u"所有数据"_qs, QString());
        QSignalSpy release(&p.f.context.requests(), &ShellRequests::releaseRequested);
        QSignalSpy combined(&p.f.context.requests(), &ShellRequests::vehicleTypeTakingsRequested);
        emit p.page.grid()->rowActivated(1);
        QCOMPARE(release.size(), 1);
        QCOMPARE(release.first().first().toString(), u"456"_qs);
        for (QAction *action : p.page.contextMenu()->actions()) {
            if (action->text() == u"月份统计表")
                action->trigger();
        }
        QCOMPARE(combined.size(), 1);
    }

    // Moves the plate column to the front, widens it to 177, hides 天数 and shows 放行员, then saves
    // the layout to layoutFile.
    void layoutKeptBetweenRuns()
    {
        Page p;
        p.query(u"所有数据"_qs, QString());
        QHeaderView *titles = p.page.grid()->table()->horizontalHeader();
        const int plate = p.model().columnIndex(u"车牌号"_qs);
        titles->moveSection(titles->visualIndex(plate), 0);
        titles->resizeSection(plate, 177);
        p.page.grid()->setColumnHidden(p.model().columnIndex(u"天数"_qs), true);
        p.page.grid()->setColumnHidden(p.model().columnIndex(u"放行员"_qs), false);
        p.page.saveLayout();
        QVERIFY(QFile::exists(RecordsPage::layoutFile()));

        // A second page on the same context restores the order, width and hidden state during
        // sessionReady, and runQuery does not reset them.
        RecordsPage next(p.f.context);
        next.sessionReady();
        const QHeaderView *restored = next.grid()->table()->horizontalHeader();
        QCOMPARE(restored->logicalIndex(0), plate);
        QCOMPARE(restored->sectionSize(plate), 177);
        QVERIFY(restored->isSectionHidden(next.grid()->model().columnIndex(u"天数"_qs)));
        QVERIFY(!restored->isSectionHidden(next.grid()->model().columnIndex(u"放行员"_qs)));
        // And it stays through a query.
        next.runQuery();
        QCOMPARE(restored->logicalIndex(0), plate);
    }
};

// The page is made of widgets, so a full GUI application is needed.
QTEST_MAIN(TestRecordsPage)
#include "tst_recordspage.moc"
