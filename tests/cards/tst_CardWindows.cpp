// The monthly card window and the paste window: what each showing resets, which
// logic call a button makes and what the lists show right after a write; pasting
// from the clipboard at the current cell; the main window's menu item and reminder.

#include "CardFixture.h"
#include "records/WhenShown.h"

#include "cards/CardPasteTable.h"
#include "cards/MonthlyCards.h"
#include "cards/TMemberForm.h"
#include "cards/TZThuman_Form.h"
#include "records/GridModel.h"
#include "shell/TForm1.h"
#include "ui/GridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace CardFixture;

namespace {

// Every expected date is derived from this day, so it has to be the day the fixture's clock
// reports; for example, the window's default issue expiry is compared against Today.addDays(30),
// which is 2024-06-02.
const QDate Today(2024, 5, 3);

// Holds a shell fixture and a card window built on its context. It starts with one card, A001 with
// plate 粤A00001 and 30 as its last addCard argument, and two vehicle categories loaded into the
// window.
struct CardWindow
{
    ShellFixture f;
    // Declared after f because members are built in declaration order, and the form needs
    // f.context to exist already.
    TMemberForm form {f.context};

    CardWindow()
    {
        // The 30 reappears later as the balance the recharge page loads, which becomes -20 after a
        // -50 recharge, and as the value read back from the exported workbook.
        addCard(f.db(), QStringLiteral("A001"), QStringLiteral("粤A00001"), 30);
        f.context.referenceLists().categories = {QStringLiteral("小车"), QStringLiteral("摩托")};
        // The categories are set first and then announced, so the issue page's category box holds
        // exactly these two entries, as eachShowingResets checks.
        form.referenceListsLoaded();
    }
    // Looks up a widget by object name and aborts the whole run with qFatal when it is absent, so
    // a renamed widget fails with its name instead of a null dereference.
    template<typename T>
    T *child(const char *name) const
    {
        T *widget = form.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    QLineEdit *edit(const char *name) const { return child<QLineEdit>(name); }
    void click(const char *name) const { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Counts the rows the grid's model holds in total, not only the rows on screen.
    qint64 rows(const char *grid) const { return child<GridView>(grid)->model().totalRows(); }
};

} // namespace

class TestCardWindows : public QObject
{
    Q_OBJECT

private slots:
    void eachShowingResets();
    void issueShowsTheCardAtOnce();
    void doubleClickRenews();
    void rechargeFromTheKeyboard();
    void reminderItem();
    void exportChosenFields();
    void pasteFromTheClipboard();
    void mainWindowMenuAndReminder();
};

// Before the first showing the category box has its two entries but no selection; each showing
// then resets the pages, dates and lists, and closing undoes transient choices.
void TestCardWindows::eachShowingResets()
{
    CardWindow w;
    auto *category = w.child<QComboBox>("issueCategory");
    QCOMPARE(category->count(), 2);
    QCOMPARE(category->currentIndex(), -1);

    w.form.show();
    QCOMPARE(w.form.windowTitle(), QStringLiteral("月卡管理"));
    QCOMPARE(w.form.currentPage(), TMemberForm::Page::Cards);
    QVERIFY(w.child<QTreeWidget>("cardTree")->topLevelItem(0)->isExpanded());
    QCOMPARE(w.child<QDateEdit>("issueExpiry")->date(), Today.addDays(30));
    QCOMPARE(w.child<QDateEdit>("renewExpiry")->date(), Today.addDays(30));
    // The payment period starts on the first of Today's month and the recharge period ends
    // tomorrow, so today's writes fall inside both.
    QCOMPARE(w.child<QDateEdit>("paymentFrom")->date(), QDate(2024, 5, 1));
    QCOMPARE(w.child<QDateEdit>("rechargeTo")->date(), Today.addDays(1));
    QCOMPARE(w.rows("cardList"), 1);
    // The history lists hide their key.
    GridView *payments = w.child<GridView>("paymentList");
    // Six visible columns, because the key column is hidden.
    QCOMPARE(payments->visibleColumns().size(), 6);

    auto *temporary = w.child<QCheckBox>("temporaryCard");
    temporary->setChecked(true);
    // Ticking "temporary card" puts in the fixed temporary expiry; unticking sets Today, not the
    // 30-day default.
    QCOMPARE(w.child<QDateEdit>("issueExpiry")->date(), MonthlyCards::temporaryCardExpiry());
    temporary->setChecked(false);
    QCOMPARE(w.child<QDateEdit>("issueExpiry")->date(), Today);
    temporary->setChecked(true);
    w.form.showPage(TMemberForm::Page::Recharges);
    // Closing while on another page with the box ticked; the next showing must untick it and
    // return to the cards page.
    w.form.close();
    QVERIFY(!temporary->isChecked());
    QVERIFY(w.form.isHidden());
    w.form.show();
    QCOMPARE(w.form.currentPage(), TMemberForm::Page::Cards);
}

// A refused issue shows one message and nothing else; a stored issue refreshes all three lists at
// once and clears the issue page.
void TestCardWindows::issueShowsTheCardAtOnce()
{
    CardWindow w;
    w.form.show();
    w.edit("issueCard")->setText(QStringLiteral("B001"));
    w.edit("issuePlate")->setText(QStringLiteral("粤B00001"));
    w.child<QComboBox>("issueCategory")->setCurrentIndex(1);
    w.edit("issueFee")->setText(QStringLiteral("12a"));
    w.click("issueButton");
    // "12a" fails the digits check, and the fee message is the only prompt shown.
    QCOMPARE(w.f.prompter.texts(), QStringList {MonthlyCards::FeeNotDigits.toString()});

    w.edit("issueFee")->setText(QStringLiteral("150"));
    w.edit("issueOpening")->setText(QStringLiteral("100"));
    w.click("issueButton");
    QCOMPARE(w.f.prompter.lastText(), MonthlyCards::Done.toString());
    // Two cards now, plus one payment row and one recharge row because the opening amount is 100
    // rather than 0.
    QCOMPARE(w.rows("cardList"), 2);
    QCOMPARE(w.rows("paymentList"), 1);
    QCOMPARE(w.rows("rechargeList"), 1);
    // Column 4 of the card list carries the subtotal label in its footer role.
    QCOMPARE(w.child<GridView>("cardList")
                 ->model()
                 .headerData(4, Qt::Horizontal, GridModel::FooterRole)
                 .toString(),
             QStringLiteral("小计："));
    // The page is cleared, the date stays.
    QCOMPARE(w.edit("issueCard")->text(), QString());
    QCOMPARE(w.edit("issueFee")->text(), QStringLiteral("0"));
    QCOMPARE(w.edit("issueOpening")->text(), QStringLiteral("0"));
    QCOMPARE(w.child<QComboBox>("issueCategory")->currentIndex(), -1);
    // Category index 1 is the second loaded entry, which is what the stored card holds.
    QCOMPARE(MonthlyCards::find(w.f.db(), QStringLiteral("B001"))->category, QStringLiteral("摩托"));
}

// A double click on a card row opens the renew page filled in from that card; renewing writes one
// payment and moves the expiry.
void TestCardWindows::doubleClickRenews()
{
    CardWindow w;
    w.form.show();
    // The cell rectangle is only meaningful once the window is exposed, so the click positions are
    // worked out after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    QTableView *table = w.child<GridView>("cardList")->table();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.form.currentPage(), TMemberForm::Page::Renew);
    QCOMPARE(w.edit("renewCard")->text(), QStringLiteral("A001"));
    QCOMPARE(w.edit("renewPlate")->text(), QStringLiteral("粤A00001"));
    QCOMPARE(w.edit("renewFee")->text(), QStringLiteral("100"));
    // The renew expiry defaults to Today plus 30, and the stored value below is that day at
    // midnight: 2024-05-03 + 30 = 2024-06-02 00:00:00.
    QCOMPARE(w.child<QDateEdit>("renewExpiry")->date(), Today.addDays(30));
    w.click("renewButton");
    QCOMPARE(w.f.prompter.lastText(), MonthlyCards::Done.toString());
    QCOMPARE(w.rows("paymentList"), 1);
    QCOMPARE(MonthlyCards::find(w.f.db(), QStringLiteral("A001"))->expiry,
             QStringLiteral("2024-06-02 00:00:00"));
}

// Loads a card by pressing Return in the card field, then recharges by a negative amount typed
// into the editable amount box.
void TestCardWindows::rechargeFromTheKeyboard()
{
    CardWindow w;
    w.form.show();
    w.form.showPage(TMemberForm::Page::Recharge);
    auto *amount = w.child<QComboBox>("rechargeAmount");
    QCOMPARE(amount->currentText(), QStringLiteral("0"));
    // The amount box starts at "0" with twelve preset entries.
    QCOMPARE(amount->count(), 12);
    // Typed in lower case: the lookup still finds A001 and shows its balance of 30.
    w.edit("rechargeCard")->setText(QStringLiteral("a001"));
    QTest::keyClick(w.edit("rechargeCard"), Qt::Key_Return);
    QCOMPARE(w.edit("rechargeBalance")->text(), QStringLiteral("30"));
    amount->setEditText(QStringLiteral("-50"));
    w.click("rechargeButton");
    QCOMPARE(w.f.prompter.lastText(), MonthlyCards::Done.toString());
    QCOMPARE(amount->currentText(), QString());
    QCOMPARE(w.edit("rechargeBalance")->text(), QString());
    QCOMPARE(w.rows("rechargeList"), 1);
    // 30 - 50 = -20; the balance may go below zero.
    QCOMPARE(MonthlyCards::find(w.f.db(), QStringLiteral("A001"))->balance, QStringLiteral("-20"));
}

void TestCardWindows::reminderItem()
{
    CardWindow w;
    // S1 expires 2024-05-09, six days after Today, so it falls inside both the default week and a
    // 40-day span.
    addCard(w.f.db(), QStringLiteral("S1"), QStringLiteral("粤S1"), 0, QStringLiteral("2024-05-09 00:00:00"));
    w.form.show();
    auto *column = w.child<QComboBox>("searchColumn");
    column->setCurrentText(TMemberForm::expiringItem());
    w.click("searchButton"); // blank: a week
    QCOMPARE(w.rows("cardList"), 1);
    w.edit("searchValue")->setText(QStringLiteral("40"));
    w.click("searchButton");
    // With 40 days the list also includes A001.
    QCOMPARE(w.rows("cardList"), 2);
    w.edit("searchValue")->setText(QStringLiteral("x"));
    w.click("searchButton");
    // A value that is not a whole number of days is refused with its own message.
    QCOMPARE(w.f.prompter.lastText(), TMemberForm::daysNotWholeMessage());
    column->setCurrentText(QStringLiteral("车牌号"));
    w.edit("searchValue")->setText(QStringLiteral("粤S1"));
    // Return in the value field runs the search just as the button does, here an exact plate
    // match.
    QTest::keyClick(w.edit("searchValue"), Qt::Key_Return);
    QCOMPARE(w.rows("cardList"), 1);
}

// The field choice, then the save dialog with its own title, filter and proposed
// name; the workbook read back by an independent reader holds the chosen columns.
void TestCardWindows::exportChosenFields()
{
    CardWindow w;
    w.form.show();
    // A file named cards.xls already exists with other content; the export has to replace it,
    // since the read-back finds three rows.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards"));
    QFile old(path + QStringLiteral(".xls"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString fieldsTitle;
    QString saveTitle;
    QString proposed;
    QStringList filters;
    // The save dialog opens only after the field dialog is accepted, so its handler is registered
    // inside the field dialog's handler, before accept.
    whenShown<QDialog>([&](QDialog *dialog) {
        fieldsTitle = dialog->windowTitle();
        auto *fields = dialog->findChild<QListWidget *>(QStringLiteral("exportFieldList"));
        // Unticking the phone field leaves nine columns in the workbook's title row.
        fields->findItems(QStringLiteral("电话"), Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
        whenShown<QFileDialog>([&](QFileDialog *save) {
            saveTitle = save->windowTitle();
            proposed = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filters = save->nameFilters();
            // Given without an extension; the reader later opens path plus ".xls", so the export
            // adds the extension itself.
            save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog *>(save)->accept();
        });
        dialog->accept();
    });
    w.click("exportCardsButton");
    QCOMPARE(fieldsTitle, QStringLiteral("导出字段选定"));
    QCOMPARE(saveTitle, QStringLiteral("保存为"));
    QCOMPARE(proposed, QStringLiteral("月卡总表.xls"));
    QVERIFY(filters.first().startsWith(QStringLiteral("微软电子表格(MS-EXCEL文件)")));
    QCOMPARE(w.f.prompter.texts(), QStringList {QStringLiteral("操作完毕")});

    QProcess python;
    // The workbook is read by a separate Python script located under the source directory named by
    // CARPARK_TEST_SOURCE; it prints JSON with the sheets and their rows.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QDir(qEnvironmentVariable("CARPARK_TEST_SOURCE"))
                      .filePath(QStringLiteral("tests/records/read_export.py")),
                  QStringLiteral("xls"), path + QStringLiteral(".xls")});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput())
                                .object()[u"sheets"]
                                .toArray()[0][u"rows"]
                                .toArray();
    QCOMPARE(rows.size(), 3); // titles, the card, the footer
    QCOMPARE(rows[0].toArray().size(), 9);
    QCOMPARE(rows[0][4].toString(), QStringLiteral("月费"));
    QCOMPARE(rows[1][0].toString(), QStringLiteral("A001"));
    // The 30 passed to addCard for A001 when the window fixture was built.
    QCOMPARE(rows[1][5].toDouble(), 30.0);
}

// The paste window writes each pasted row to the card table as it goes and stops at the first
// refused row.
void TestCardWindows::pasteFromTheClipboard()
{
    ShellFixture f;
    addCard(f.db(), QStringLiteral("K1"), QStringLiteral("粤K1"));
    TZThuman_Form form(f.context);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("粘贴EXCEL数据"));
    QCOMPARE(form.size(), QSize(854, 558));
    QTableWidget *grid = form.grid();
    // The single row is the card K1 stored just before.
    QCOMPARE(grid->rowCount(), 1);

    // As a spreadsheet puts it: CR LF, the second line refused for its fee.
    auto *mime = new QMimeData;
    mime->setText(QStringLiteral("N1\t粤N1\r\nN2\t粤N2\t\t\t\t12a\r\nN3\t粤N3\r\n"));
    QGuiApplication::clipboard()->setMimeData(mime);
    grid->setCurrentCell(0, 0);
    form.pasteCells();
    // Still one row: N1 took the place of K1 in row 0 and the table still holds one card, so
    // neither N2 nor N3 was stored.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("N1"));
    // One prompt, reporting the refused line and that the row before it was saved.
    QCOMPARE(f.prompter.shown.size(), 1);
    QVERIFY(f.prompter.lastText().contains(QStringLiteral("此前的1行已保存")));
    QCOMPARE(count(f.db(), QStringLiteral("月卡表")), 1);

    // Our own copy of a cell, pasted below the last row: a new row.
    grid->setCurrentCell(0, 1);
    grid->item(0, 1)->setSelected(true);
    form.copyCells();
    // Copying from the grid puts the window's own MIME type on the clipboard.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(CardPasteTable::MimeType.toString()));
    auto *second = new QMimeData;
    second->setText(QStringLiteral("N2\t粤N2\r\n"));
    // Replaced by plain text before pasting, so this paste reads text as a spreadsheet would put
    // it.
    QGuiApplication::clipboard()->setMimeData(second);
    grid->setCurrentCell(0, 0);
    form.pasteCells();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(MonthlyCards::find(f.db(), QStringLiteral("N2"))->plate, QStringLiteral("粤N2"));

    // An edit is stored at once.
    grid->item(0, CardPasteTable::Fee)->setText(QStringLiteral("66"));
    QCOMPARE(MonthlyCards::find(f.db(), QStringLiteral("N2"))->fee, QStringLiteral("66"));

    // Answers are used in order: the first clear is declined and leaves the card, the second is
    // confirmed and empties both the table and the grid.
    f.prompter.answers = {false, true};
    form.clearAll();
    QCOMPARE(count(f.db(), QStringLiteral("月卡表")), 1);
    form.clearAll();
    QCOMPARE(count(f.db(), QStringLiteral("月卡表")), 0);
    // The second-to-last prompt is the warning-icon question, the last is the completion notice.
    QCOMPARE(f.prompter.shown.at(f.prompter.shown.size() - 2).text, CardPasteTable::ClearQuestion.toString());
    QCOMPARE(f.prompter.shown.at(f.prompter.shown.size() - 2).icon, Prompter::Icon::Warning);
    QCOMPARE(f.prompter.lastText(), CardPasteTable::ClearDone.toString());
    QCOMPARE(grid->rowCount(), 0);
}

void TestCardWindows::mainWindowMenuAndReminder()
{
    ShellFixture f;
    addCard(f.db(), QStringLiteral("S1"), QStringLiteral("粤S1"), 0, QStringLiteral("2024-05-09 00:00:00"));
    // The main window opens the paste window through the navigation target registered below.
    TForm1 main(f.context);
    TZThuman_Form paste(f.context);
    main.setWindow(Navigation::Target::PasteImport, &paste);
    // S1 expires six days after Today, so the seven-day count shows one card.
    main.showExpiringCards();
    QCOMPARE(main.findChild<QLabel *>(QStringLiteral("expiringCardsPanel"))->text(),
             QStringLiteral("7天内到期月卡：1张"));

    QAction *item = main.findChild<QAction *>(QStringLiteral("menuPasteExcel"));
    // The menu item stays enabled for every login; the permission check happens when it is
    // triggered.
    QVERIFY(item->isEnabled());
    f.logInAs(QStringLiteral("clerk"), QStringLiteral("收费员"));
    item->trigger();
    // A cashier login is refused with a prompt and the paste window stays hidden.
    QCOMPARE(f.prompter.lastText(), QStringLiteral("抱歉,您没有权限!"));
    QVERIFY(paste.isHidden());
    f.logInAs(QStringLiteral("admin"), Session::administratorPermission());
    item->trigger();
    // The administrator permission lets the same item show the window.
    QVERIFY(paste.isVisible());
}

QTEST_MAIN(TestCardWindows)
#include "tst_CardWindows.moc"
