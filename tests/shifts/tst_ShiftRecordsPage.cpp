// The settlement and duty record pages: their search bars filled from the
// session and the accounts, the operator that must be chosen, the counts and the
// adjustment refused to an operator.

#include "ShiftFixture.h"

#include "records/GridModel.h"
#include "shifts/ShiftRecords.h"
#include "shifts/ShiftRecordsPage.h"
#include "ui/GridView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>

using namespace ShiftFixture;

class TestShiftRecordsPage : public QObject
{
    Q_OBJECT

private slots:
    void settlementPage()
    {
        ShellFixture f;
        f.db().execute(QStringLiteral("insert into 结算表(时间,结算员,起时,止时,收费次数,总额) "
                                      "values('2024-05-02 18:00:00','admin','2024-05-02 08:00:00',"
                                      "'2024-05-02 18:00:00',0,120)"));
        f.context.referenceLists().accounts = {Admin, Clerk};
        ShiftRecordsPage page(f.context, ShiftRecordsPage::Kind::Settlements);
        // Called by hand, as the shell would call them, to fill the dates and the operator list.
        page.sessionReady();
        page.referenceListsLoaded();
        QCOMPARE(page.fromEdit()->date(), QDate(2024, 4, 2));
        // The dates match the From and the day after Today used in the ShiftRecords test.
        QCOMPARE(page.toEdit()->date(), QDate(2024, 5, 4));
        QComboBox *operators = page.operatorBox();
        QCOMPARE(operators->count(), 3);
        QCOMPARE(operators->itemText(0), u"全部"_qs);
        QCOMPARE(operators->itemText(2), Clerk);
        // No operator is selected at first, so the first query prompts for one.
        QCOMPARE(operators->currentText(), QString());
        QCOMPARE(page.countLabel()->text(), u"数据总数"_qs);

        page.runQuery();
        QCOMPARE(f.prompter.texts(), QStringList {u"请选择结算员"_qs});
        // The refused query leaves the grid empty.
        QCOMPARE(page.grid()->model().rowCount(), 0);

        // Index 0 is 全部, which finds the one settlement.
        operators->setCurrentIndex(0);
        page.runQuery();
        QCOMPARE(page.countLabel()->text(), u"共 [ 1 ] 条"_qs);
        // Index 2 is the clerk, who has none; the settlement belongs to admin.
        operators->setCurrentIndex(2);
        page.runQuery();
        QCOMPARE(page.countLabel()->text(), u"共 [ 0 ] 条"_qs);

        // Logged in as a plain operator, the adjustment is refused before any prompt.
        f.logInAs(Clerk, QStringLiteral("操作员"));
        page.adjustTotal();
        QCOMPARE(f.prompter.texts().last(), Session::noPermissionMessage());
    }

    void dutyPage()
    {
        ShellFixture f;
        openShift(f.db(), Admin, QStringLiteral("2024-05-03 08:00:00"));
        ShiftRecordsPage page(f.context, ShiftRecordsPage::Kind::Duties);
        page.sessionReady();
        page.referenceListsLoaded();
        // The duty page has no operator filter, so the box is null.
        QVERIFY(!page.operatorBox());
        page.runQuery();
        QCOMPARE(page.countLabel()->text(), u"共 [ 1 ] 条"_qs);
        QCOMPARE(page.grid()->model().headerData(1, Qt::Horizontal).toString(), u"操作员"_qs);
        QVERIFY(f.prompter.shown.isEmpty());
    }
};

QTEST_MAIN(TestShiftRecordsPage)
#include "tst_ShiftRecordsPage.moc"
