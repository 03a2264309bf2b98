// The settlement and duty records: their date windows and operator filter, the
// count and footer, and the administrator's adjustment of a settlement's total.

#include "records/PagedTable.h"
#include "shifts/ShiftFixture.h"
#include "shifts/ShiftRecords.h"

#include <QTest>

using namespace ShiftFixture;
using IdList = QList<qint64>;

namespace {

// The window's start; the settlements below sit just before, at and after it.
const QDate From(2024, 4, 2);
const QDate Today(2024, 5, 3);

void addSettlement(Db &db, const QString &operatorName, const QString &time, qint64 total)
{
    // The time, start and end all take the same value, with a charge count of 0.
    db.execute(
        QStringLiteral("insert into 结算表(时间,结算员,起时,止时,收费次数,总额) values(:t,:o,:t,:t,0,:a)"),
        {{QStringLiteral(":t"), time}, {QStringLiteral(":o"), operatorName}, {QStringLiteral(":a"), total}});
}

// 编号 1..5
void addSettlements(Db &db)
{
    // One second before the From date's midnight, so it is never listed.
    addSettlement(db, Admin, QStringLiteral("2024-04-01 23:59:59"), 100); // before the window
    addSettlement(db, Admin, QStringLiteral("2024-04-02 00:00:00"), 20);
    addSettlement(db, Clerk, QStringLiteral("2024-04-20 12:00:00"), 30);
    addSettlement(db, Clerk, QStringLiteral("2024-05-03 00:00:00"), 40);
    // Listed only when the to-date is tomorrow; to-date today keeps the midnight row 4 but not
    // this 09:00 one.
    addSettlement(db, Admin, QStringLiteral("2024-05-03 09:00:00"), 50); // today
}

// Returns each listed row's 编号 in table order, which is newest first, as the expected lists show.
IdList listed(Db &db, const GridQuery &query, PagedTable &table)
{
    table.open(db, query, ShiftRecords::settlementFooters());
    IdList ids;
    for (qint64 r = 0; r < table.rowCount(); ++r)
        ids.append(table.row(r)->at(table.columnIndex(u"编号"_qs)).toLongLong());
    return ids;
}

} // namespace

class TestShiftRecords : public QObject
{
    Q_OBJECT

private slots:
    void settlements_data()
    {
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<IdList>("expected");
        QTest::addColumn<QString>("total"); // the footer's sum
        // Rows 4, 3 and 2 give 40 + 30 + 20 = 90.
        QTest::newRow("everyone, to-date today") << u"全部"_qs << Today << IdList {4, 3, 2} << u"90"_qs;
        QTest::newRow("everyone, to-date tomorrow")
            << u"全部"_qs << Today.addDays(1) << IdList {5, 4, 3, 2} << u"140"_qs;
        // Only the clerk's rows 4 and 3, for 40 + 30 = 70.
        QTest::newRow("one operator") << Clerk << Today.addDays(1) << IdList {4, 3} << u"70"_qs;
        // With no rows the sum's footer reads 0 rather than staying empty.
        QTest::newRow("an operator without settlements") << u"nobody"_qs << Today << IdList {} << u"0"_qs;
    }

    void settlements()
    {
        QFETCH(QString, operatorName);
        QFETCH(QDate, to);
        QFETCH(IdList, expected);
        QFETCH(QString, total);
        ShellFixture f;
        addSettlements(f.db());
        const std::optional<GridQuery> query = ShiftRecords::settlementQuery(operatorName, From, to);
        QVERIFY(query);
        PagedTable table;
        QCOMPARE(listed(f.db(), *query, table), expected);
        QCOMPARE(table.columns().size(), 7);
        QCOMPARE(table.columns().at(0).name, u"编号"_qs);
        QCOMPARE(table.columns().at(6).name, u"止时"_qs);
        // The sums have to be read before the footers are checked.
        table.readSums();
        // The charge count column's footer carries the label, not a sum.
        QCOMPARE(table.footerText(table.columnIndex(u"收费次数"_qs)), u"小计："_qs);
        QCOMPARE(table.footerText(table.columnIndex(u"总额"_qs)), total);
    }

    void noOperatorChosen()
    {
        // No operator chosen gives no query at all, which the page turns into a prompt.
        QVERIFY(!ShiftRecords::settlementQuery(QString(), From, Today));
        QCOMPARE(ShiftRecords::operatorChoices({Admin, Clerk}), (QStringList {u"全部"_qs, Admin, Clerk}));
        QCOMPARE(ShiftRecords::countText(12), u"共 [ 12 ] 条"_qs);
    }

    void duties()
    {
        ShellFixture f;
        openShift(f.db(), Admin, QStringLiteral("2024-04-01 08:00:00"));
        openShift(f.db(), Clerk, QStringLiteral("2024-04-02 00:00:00"));
        openShift(f.db(), Admin, QStringLiteral("2024-05-03 08:00:00"));
        f.db().execute(QStringLiteral("update 上班表 set 下班时间 = '2024-04-02 18:00:00' where 编号 = 2"));
        PagedTable table;
        // The 08:00 shift before From is left out, so two rows remain.
        table.open(f.db(), ShiftRecords::dutyQuery(From, Today.addDays(1)));
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.columns().size(), 4);
        // Newest first; the open shift has no end.
        QCOMPARE(table.row(0)->at(1).toString(), Admin);
        // Row 0 is the newest, the admin's open shift, whose end is null.
        QVERIFY(table.row(0)->at(3).isNull());
        QCOMPARE(table.row(1)->at(3).toString(), u"2024-04-02 18:00:00"_qs);
    }

    void adjustment_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<qint64>("total"); // stored afterwards
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("message"); // the last one shown
        const QString admin = Session::administratorPermission();
        QTest::newRow("adjusted")
            << admin << std::optional<QString>(u"150"_qs) << qint64(150)
            << QStringList {u"admin|更改结算总额 编号:1总额 20 改为 150|2024-05-03 14:07:09"_qs}
            << RecordCorrections::DoneMessage.toString();
        QTest::newRow("not an administrator")
            << u"操作员"_qs << std::optional<QString>(u"150"_qs) << qint64(20) << QStringList {}
            << Session::noPermissionMessage();
        // A blank answer changes nothing, logs nothing and shows no message.
        QTest::newRow("empty answer")
            << admin << std::optional<QString>(u" "_qs) << qint64(20) << QStringList {} << QString();
        QTest::newRow("not digits") << admin << std::optional<QString>(u"1.5"_qs) << qint64(20)
                                    << QStringList {} << QString();
        // 4294967296 is one past the largest unsigned 32-bit value and is refused with the range
        // message.
        QTest::newRow("beyond 32 bits") << admin << std::optional<QString>(u"4294967296"_qs) << qint64(20)
                                        << QStringList {} << RecordCorrections::amountOutOfRangeMessage();
    }

    void adjustment()
    {
        QFETCH(QString, permission);
        QFETCH(std::optional<QString>, answer);
        QFETCH(qint64, total);
        QFETCH(QStringList, log);
        QFETCH(QString, message);
        ShellFixture f;
        f.logInAs(Admin, permission);
        addSettlement(f.db(), Admin, QStringLiteral("2024-05-02 18:00:00"), 20);
        f.prompter.textAnswers = {answer};
        // The 20 is the total the caller last saw; it is compared with the stored value before
        // changing it.
        ShiftRecords::adjustTotal(f.context, 1, qint64(20));
        QCOMPARE(f.db().scalar(QStringLiteral("select 总额 from 结算表 where 编号 = 1")).toLongLong(), total);
        QCOMPARE(ShellFixture::logRows(f.db()), log);
        if (!message.isEmpty())
            QCOMPARE(f.prompter.texts().last(), message);
        // Non-administrators are refused before the prompt, so only administrator rows check its
        // caption.
        if (permission == Session::administratorPermission())
            QCOMPARE(f.prompter.shown.first().caption, u"请输入新总额!"_qs);
    }

    void adjustmentOfASettlementChangedMeanwhile()
    {
        ShellFixture f;
        addSettlement(f.db(), Admin, QStringLiteral("2024-05-02 18:00:00"), 20);
        // Another connection changes the total to 25, so the seen 20 no longer matches: the change
        // is refused, the message names 25, and nothing is logged.
        f.newConnection()->execute(QStringLiteral("update 结算表 set 总额 = 25"));
        f.prompter.textAnswers = {u"150"_qs};
        QCOMPARE(ShiftRecords::adjustTotal(f.context, 1, qint64(20)), RecordCorrections::Outcome::Refused);
        QCOMPARE(f.prompter.texts().last(), RowChange::changedMessage(u"总额"_qs, u"25"_qs));
        QVERIFY(ShellFixture::logRows(f.db()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShiftRecords)
#include "tst_ShiftRecords.moc"
