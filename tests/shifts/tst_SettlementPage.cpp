/*
 * Drives the main window with the clock-out page in its slot: clocking in at login, continuing a
 * shift left open, computing the takings when the page is opened, clocking out, and the detail
 * buttons. MainWindow sets the fixture clock, then hands a new connection to startSession after
 * closing the context's own one. Before clock-out the takings are recomputed, and a changed amount
 * brings a second question. Page fields and buttons are found by object name. Prompts and query
 * requests are observed through the fixture's prompter and the shell's request signal.
 */
#include "ShiftFixture.h"

#include "shell/TForm1.h"
#include "shifts/SettlementPage.h"
#include "shifts/ShiftService.h"
#include "support/RecordingTicketPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace ShiftFixture;

namespace {

// The main window with the clock-out page in its slot, logged in as "admin"
// at 08:00 on the fixture's day.
struct MainWindow
{
    // Members are built in declaration order, so the fixture exists before the form and page that
    // use its context and the printer.
    ShellFixture f;
    RecordingTicketPrinter printer;
    TForm1 form {f.context};
    SettlementPage *page = new SettlementPage(f.context, printer);

    MainWindow() { form.setPage(TForm1::Page::Settlement, page); }

    void start()
    {
        // The clock is set before the session starts, so the clock-in is stamped 08:00, as
        // loginClocksIn expects.
        f.clock.set(at(QStringLiteral("2024-05-03 08:00:00")));
        std::unique_ptr<Db> connection = f.newConnection();
        // The connection is taken first, then the context's own is closed, so the session runs on
        // the connection moved in.
        f.context.closeDb();
        form.startSession(std::move(connection));
    }

    QString field(const char *name) const
    {
        // The names must match the page's objects; findChild returns nullptr for a name it does
        // not find.
        return page->findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    }
    QStringList fields() const
    {
        // The order here is the order of the expected lists in openingComputes.
        return {field("shiftOperator"),     field("shiftStart"),      field("releaseTakings"),
                field("monthlyFeeTakings"), field("rechargeTakings"), field("totalTakings")};
    }
    QCheckBox *printTicket() const { return page->findChild<QCheckBox *>(QStringLiteral("printTicket")); }
    void click(const char *button)
    {
        QTest::mouseClick(page->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    void clickTree(const QString &entry)
    {
        auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("navigationTree"));
        const QList<QTreeWidgetItem *> items = tree->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
        // Clicks the centre of the first item matching the text, so the entry must exist in the
        // tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
    }
};

} // namespace

class tst_SettlementPage : public QObject
{
    Q_OBJECT

private slots:
    void loginClocksIn();
    void loginContinuesTheShiftLeftOpen();
    void openingComputes_data();
    void openingComputes();
    void clockOut_data();
    void clockOut();
    void detailButtons_data();
    void detailButtons();
};

void tst_SettlementPage::loginClocksIn()
{
    MainWindow w;
    w.start();
    // No open shift, so no message is shown and a new duty row is opened.
    QVERIFY(w.f.prompter.shown.isEmpty());
    QVERIFY(w.f.context.session().onShift);
    QCOMPARE(dutyRows(w.f.context.db()), QStringList {QStringLiteral("2024-05-03 08:00:00|admin|")});
}

// The message comes last, over the main window, with the in-lot list on top.
void tst_SettlementPage::loginContinuesTheShiftLeftOpen()
{
    MainWindow w;
    // With a shift left open from the evening before, the 08:00 login continues it and adds no
    // second duty row.
    openShift(w.f.db(), Admin, QStringLiteral("2024-05-02 20:00:00"));
    TForm1::Page pageWhenTold = TForm1::Page::Records;
    // Records which page is current when prepared is emitted, showing the in-lot list is on top by
    // then.
    QObject::connect(&w.form, &TForm1::prepared, &w.form, [&] { pageWhenTold = w.form.currentPage(); });
    w.start();

    QCOMPARE(w.f.prompter.texts(),
             QStringList {ShiftService::continuationMessage(QStringLiteral("2024-05-02 20:00:00"))});
    QCOMPARE(w.f.prompter.shown.first().kind, QStringLiteral("inform"));
    QCOMPARE(w.f.prompter.shown.first().window, &w.form);
    QCOMPARE(pageWhenTold, TForm1::Page::InLot);
    QVERIFY(w.f.context.session().onShift);
    QCOMPARE(dutyRows(w.f.context.db()), QStringList {QStringLiteral("2024-05-02 20:00:00|admin|")});
}

void tst_SettlementPage::openingComputes_data()
{
    QTest::addColumn<QString>("how"); // the menu item or the tree entry
    QTest::addColumn<bool>("autoPrint");

    QTest::newRow("menu") << QStringLiteral("menuSettlement") << true;
    QTest::newRow("tree") << QStringLiteral("下班结算") << false;
}

void tst_SettlementPage::openingComputes()
{
    QFETCH(QString, how);
    QFETCH(bool, autoPrint);

    MainWindow w;
    // Setting 6 decides whether the print box starts checked.
    w.f.db().execute(QStringLiteral("update 设置表 set 值 = :v where ID = 6"),
                     {{QStringLiteral(":v"), autoPrint ? QStringLiteral("1") : QStringLiteral("0")}});
    w.start();
    // Right after login the fields are still empty or 0; the page computes only when it is opened.
    QCOMPARE(w.fields(),
             QStringList({QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("0")}));
    Db &db = w.f.context.db();
    // The release of 30, the fee of 200 and the recharge of 50 give the total of 280 checked
    // below.
    add(db,
        {Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30},
         Money {Money::Fee, Admin, QStringLiteral("2024-05-03 10:00:00"), 200},
         Money {Money::Recharge, Admin, QStringLiteral("2024-05-03 11:00:00"), 50}});
    // Moving the clock to 12:00 puts all three amounts inside the shift that began at 08:00.
    w.f.clock.set(at(QStringLiteral("2024-05-03 12:00:00")));

    // A name starting with "menu" is an action's object name; anything else is a tree entry's
    // text.
    if (how.startsWith(u"menu"))
        w.form.findChild<QAction *>(how)->trigger();
    else
        w.clickTree(how);

    QCOMPARE(w.form.currentPage(), TForm1::Page::Settlement);
    QVERIFY(w.f.prompter.shown.isEmpty());
    QCOMPARE(
        w.fields(),
        QStringList({QStringLiteral("admin"), QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("30"),
                     QStringLiteral("200"), QStringLiteral("50"), QStringLiteral("280")}));
    QCOMPARE(w.printTicket()->isChecked(), autoPrint);
    QVERIFY(w.page->findChild<QLineEdit *>(QStringLiteral("totalTakings"))->isReadOnly());

    // The box is the operator's to change before the clock-out.
    w.printTicket()->click();
    // Clicking flips the box, and the page's form state follows it.
    QCOMPARE(w.page->form().printTicket, !autoPrint);
}

void tst_SettlementPage::clockOut_data()
{
    QTest::addColumn<bool>("takenAfterComputation");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("total"); // on the page afterwards

    // Nothing new: one yes settles, and the total stays 30.
    QTest::newRow("settled") << false << QList<bool> {true} << true << QStringLiteral("30");
    // The 20 taken after computing brings a second question; saying yes settles at 30 + 20 = 50.
    QTest::newRow("new amount, settled") << true << QList<bool> {true, true} << true << QStringLiteral("50");
    // Saying no to the second question still shows 50, but nothing is stored and the window stays
    // open.
    QTest::newRow("new amount, stopped")
        << true << QList<bool> {true, false} << false << QStringLiteral("50");
}

void tst_SettlementPage::clockOut()
{
    QFETCH(bool, takenAfterComputation);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, ends);
    QFETCH(QString, total);

    MainWindow w;
    w.start();
    add(w.f.context.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 09:00:00"), 30});
    w.f.clock.set(at(QStringLiteral("2024-05-03 12:00:00")));
    // Opening computes at 12:00 with only the 30 recorded.
    w.form.open(Navigation::Target::Settlement);
    if (takenAfterComputation)
        add(w.f.context.db(), Money {Money::Release, Admin, QStringLiteral("2024-05-03 12:00:00"), 20});
    QSignalSpy finished(&w.form, &TForm1::finished);
    w.f.prompter.answers = answers;

    w.click("clockOutButton");

    QCOMPARE(w.field("totalTakings"), total);
    QCOMPARE(finished.count(), ends ? 1 : 0);
    QCOMPARE(w.form.isVisible(), !ends);
    // The last message is parented to the page, not to the main window.
    QCOMPARE(w.f.prompter.shown.last().window, w.page);
    // A separate connection sees only committed rows, so this checks that the settlement was
    // written.
    std::unique_ptr<Db> db = w.f.newConnection();
    QCOMPARE(settlements(*db).size(), ends ? 1 : 0);
    if (ends)
        QVERIFY(settlements(*db).first().endsWith(QLatin1Char('|') + total));
}

void tst_SettlementPage::detailButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");

    // The leading and trailing spaces in the titles are compared as well.
    QTest::newRow("收费") << QStringLiteral("releaseDetailsButton") << QStringLiteral(" 交班收费明细 ");
    QTest::newRow("缴费") << QStringLiteral("feeDetailsButton") << QStringLiteral(" 交班缴费明细 ");
    QTest::newRow("充值") << QStringLiteral("rechargeDetailsButton") << QStringLiteral(" 交班充值明细 ");
}

// Each button hands its list to the query result window through the shell.
void tst_SettlementPage::detailButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, title);

    MainWindow w;
    w.start();
    QStringList titles;
    // Starting at -1 means a 0 afterwards proves the handler ran and executed the query.
    qsizetype rows = -1;
    QObject::connect(&w.f.context.requests(), &ShellRequests::queryResultRequested, &w.form,
                     [&](const QString &shownTitle, const QString &sql, const SqlParams &params) {
                         titles.append(shownTitle);
                         // Runs the handed SQL with its parameters; a session with no takings
                         // yields no rows.
                         DbRows result = w.f.context.db().exec(sql, params);
                         rows = 0;
                         while (result.next())
                             ++rows;
                     });
    w.click(button.toLatin1().constData());
    QCOMPARE(titles, QStringList {title});
    QCOMPARE(rows, 0);
    QVERIFY(w.f.prompter.shown.isEmpty());
}

QTEST_MAIN(tst_SettlementPage)
#include "tst_SettlementPage.moc"
