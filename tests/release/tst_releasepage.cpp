// The release page's binding and keys, and the card reader at the main window.

#include "release/CardSwipeHandler.h"
#include "release/ReleaseFixture.h"
#include "release/ReleasePage.h"
#include "shell/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Same entry time as the release tests: six hours before the fixture's clock, so a 30 yuan total.
const QString Entry = QStringLiteral("2024-05-03 08:07:09");
const QString Card = QStringLiteral("A001");
const QString Plate = QStringLiteral("粤B12345");
// The role given to logInAs for the operator cases.
const QString Clerk = QStringLiteral("操作员");

// Looks up a widget by object name. A missing or renamed name stops the whole run with qFatal,
// rather than returning null to a test.
template<typename T>
T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Text of the QLineEdit with this object name.
QString text(QWidget &page, const char *name)
{
    return child<QLineEdit>(page, name)->text();
}

// A left click on the named button, through the real mouse event path.
void click(QWidget &page, const char *name)
{
    QTest::mouseClick(child<QPushButton>(page, name), Qt::LeftButton);
}

// The main window of a run with the release page in its slot and the card reader
// watching its keys; the entry road records the cards it is handed.
struct Station
{
    // Members are initialized in declaration order. The fixture comes first because the window,
    // page and swipe handler take its context, and the swipe handler needs the window and page
    // built before it.
    ReleaseFixture f;
    TForm1 window {f.context};
    ReleasePage *page = new ReleasePage(f.context);
    QWidget *entryPage = new QWidget;
    QLineEdit *entryCardField = new QLineEdit(entryPage);
    CardSwipeHandler swipe {f.context, window, *page};
    // Cards the swipe handler passes to the entry callback, in order.
    QList<CardSwipe::Card> entered;

    Station()
    {
        // The object name is set before setEntry hands over the field.
        entryCardField->setObjectName(QStringLiteral("entryCardNo"));
        window.setPage(TForm1::Page::Release, page);
        window.setPage(TForm1::Page::Entry, entryPage);
        // Every key the window watches goes through swipe.keyPressed, whose result is returned to
        // the watcher.
        window.setKeyWatcher([this](const QKeyEvent &key) { return swipe.keyPressed(key); });
        swipe.setEntry(entryCardField, [this](const CardSwipe::Card &card) { entered.append(card); });
        // Asking for the in-lot list switches the window to that page. The swipe tests check this
        // as currentPage() == InLot.
        QObject::connect(page, &ReleasePage::inLotListRequested, &window,
                         [this] { window.open(Navigation::Target::InLot); });
        // The settings are copied before startSession replaces them with the database's.
        const Settings settings = f.context.session().settings;
        std::unique_ptr<Db> connection = f.newConnection();
        // The fixture's own connection is closed, and the window starts its session on a new one.
        f.context.closeDb();
        window.startSession(std::move(connection));
        // The preparation loaded the database's settings; the test's tariff again.
        f.context.session().settings = settings;
        // Prompts from the session start would otherwise be counted by the tests.
        f.prompter.shown.clear();
    }

    // Types the number one character at a time into the window, then Return, which ends a swipe.
    // toLatin1 assumes the card number is ASCII.
    void swipeCard(const QString &number)
    {
        for (const QChar c : number)
            QTest::keyClick(window.windowHandle(), c.toLatin1());
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    }
};

} // namespace

class TestReleasePage : public QObject
{
    Q_OBJECT

private slots:
    // The page's static layout and its direct use, with no main window.
    void everyCaptionAndButton();
    void printButtonsForAdministratorsOnly();
    void loadReleaseAndConfirm();
    void amountReceivedTakesDigitsOnly();
    void operatorUnlocksTheAmountWithThePassword();
    void shortcutEmptiesCardAndPlate();
    void mistypedPlateOffersTheLookAlikeInTheLot();

    // The main window's key watcher and the card reader, through a Station.
    void swipeReleasesAfterOneQuestion();
    void swipeCancelledLeavesTheConfirmation();
    void swipeRegistersAVehicleOutside();
    void swipeIgnoresOtherText();
    void swipeOffShift();
    void entryCardFieldTakesItsOwnCard();
};

// The custom fee's caption comes from the settings, so "洗车费：" must appear among the labels.
void TestReleasePage::everyCaptionAndButton()
{
    ReleaseFixture f;
    f.context.session().settings.customFeeName = QStringLiteral("洗车费");
    ReleasePage page(f.context);
    // The session-dependent setup runs before the captions are read.
    page.sessionReady();
    QStringList labels;
    for (const QLabel *label : page.findChildren<QLabel *>())
        labels.append(label->text());
    for (const char *caption : {"〖车辆放行〗",
                                "ID 卡 号：",
                                "车 牌 号：",
                                "车辆类型：",
                                "车主名字：",
                                "车主证件：",
                                "车属单位：",
                                "车主电话：",
                                "备    注：",
                                "车位信息：",
                                "流 水 号：",
                                "进入时间：",
                                "离开时间：",
                                "时    价：",
                                "日价：",
                                "基  价：",
                                "洗车费：",
                                "小    时：",
                                "天    数：",
                                "总    额：",
                                "请将鼠标焦点停在上边，再刷卡",
                                "输入车牌号后回车会自动读取",
                                "应收总额：",
                                "余额：",
                                "实收总额：",
                                "优惠金额：",
                                "元",
                                "密 码："})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    // QVERIFY2 prints the missing caption when a check fails.
    QStringList buttons;
    for (const QPushButton *button : page.findChildren<QPushButton *>())
        buttons.append(button->text());
    for (const char *caption : {"放行", "打印结算小票", "打印进场小票", "保存修改", "修改", "确定", "取消"})
        QVERIFY2(buttons.contains(QString::fromUtf8(caption)), caption);
    QCOMPARE(child<QGroupBox>(page, "releaseForm")->title(), QStringLiteral("请输入车辆资料 将ID卡收回"));
    QCOMPARE(child<QGroupBox>(page, "passwordBox")->title(), QStringLiteral("请输入密码"));
    QCOMPARE(child<QCheckBox>(page, "autoPrintRelease")->text(), QStringLiteral("自动打印小票"));
    QCOMPARE(child<QLabel>(page, "releasePhoto")->toolTip(), QStringLiteral("双击图片可放大"));
    // The confirmation box starts hidden, and the custom fee and balance fields start at "0".
    QVERIFY(child<QGroupBox>(page, "confirmBox")->isHidden());
    QCOMPARE(text(page, "customFee"), QStringLiteral("0"));
    QCOMPARE(text(page, "balance"), QStringLiteral("0"));
}

void TestReleasePage::printButtonsForAdministratorsOnly()
{
    // Each pass builds a fresh fixture and page. Only the operator pass logs in.
    for (const bool administrator : {true, false}) {
        ReleaseFixture f;
        if (!administrator)
            f.logInAs(QStringLiteral("clerk"), Clerk);
        f.context.session().settings.autoPrint = true;
        ReleasePage page(f.context);
        page.sessionReady();
        QCOMPARE(child<QPushButton>(page, "chargeTicketButton")->isEnabled(), administrator);
        QCOMPARE(child<QPushButton>(page, "entryTicketButton")->isEnabled(), administrator);
        // The auto-print box follows the setting for both roles.
        QVERIFY(child<QCheckBox>(page, "autoPrintRelease")->isChecked());
    }
}

void TestReleasePage::loadReleaseAndConfirm()
{
    ReleaseFixture f;
    f.context.session().settings.autoPrint = true;
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    ReleasePage page(f.context);
    page.sessionReady();
    page.show();
    QSignalSpy announced(&page, &ReleasePage::announcementDue);
    QSignalSpy ticket(&page, &ReleasePage::chargeTicketDue);
    QSignalSpy caption(&page, &ReleasePage::mainWindowCaptionRequested);
    QSignalSpy inLot(&page, &ReleasePage::inLotListRequested);

    page.loadVisit(QString::number(serial));
    // The serial is shown padded with zeros to six digits: serial 1 shows as 000001.
    QCOMPARE(text(page, "serialNo"), QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0')));
    QCOMPARE(text(page, "plate"), Plate);
    QCOMPARE(text(page, "total"), QStringLiteral("30"));
    QCOMPARE(text(page, "hours"), QStringLiteral("6"));

    // The release step, taken through the button on a visit that is not yet released.
    click(page, "releaseButton");
    auto *box = child<QGroupBox>(page, "confirmBox");
    QVERIFY(box->isVisible());
    QCOMPARE(box->title(), QStringLiteral("请再次确认，车牌号：粤B12345"));
    QCOMPARE(child<QLabel>(page, "stayLine")->text(), QStringLiteral("该车辆停放了[ 6 ]小时; [1]天"));
    QVERIFY(!child<QLabel>(page, "feeExplanation")->text().isEmpty());
    QCOMPARE(text(page, "amountDue"), QStringLiteral("30"));
    QVERIFY(child<QLabel>(page, "balanceNote")->isHidden());
    // The announcement comes once the step has returned to the event loop.
    QCOMPARE(announced.size(), 0);
    QTRY_COMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().toString(), QStringLiteral("30"));

    auto *paid = child<QLineEdit>(page, "amountPaid");
    // Selecting first makes the typed 25 replace 30 instead of being appended to it. 30 − 25 gives
    // the discount of 5.
    paid->selectAll();
    QTest::keyClicks(paid, QStringLiteral("25"));
    QCOMPARE(text(page, "discount"), QStringLiteral("5"));

    click(page, "confirmButton");
    // Confirming emits the ticket once, with the form and the box as its arguments.
    QCOMPARE(ticket.size(), 1);
    QCOMPARE(ticket.first().first().value<ReleaseForm>().plate, Plate);
    QCOMPARE(ticket.first().at(1).value<ConfirmBox>().amountPaid, QStringLiteral("25"));
    QCOMPARE(caption.size(), 1);
    QCOMPARE(caption.first().first().toString(), QStringLiteral("车辆放行成功,车牌号:粤B12345"));
    // The in-lot list is requested once. After that the page is cleared, and the custom fee goes
    // back to "0".
    QCOMPARE(inLot.size(), 1);
    QCOMPARE(f.visitRow(serial).section(QLatin1Char('|'), 0, 0), QStringLiteral("25"));
    QCOMPARE(text(page, "serialNo"), QString());
    QCOMPARE(text(page, "plate"), QString());
    QCOMPARE(text(page, "customFee"), QStringLiteral("0"));

    // Loaded again, the released visit shows what was stored, the discount included.
    page.loadVisit(QString::number(serial));
    // The exit time is the fixture's clock at confirmation.
    QCOMPARE(text(page, "exitTime"), QStringLiteral("2024-05-03 14:07:09"));
    QCOMPARE(text(page, "amountPaid"), QStringLiteral("25"));
    // The due shows 25 received less the stored 5 waived.
    QCOMPARE(text(page, "amountDue"), QStringLiteral("20"));
    QCOMPARE(text(page, "discount"), QStringLiteral("5"));
    click(page, "releaseButton");
    // Taking the step on the released visit prompts instead of opening the box.
    QCOMPARE(f.prompter.texts(), QStringList {Release::alreadyReleasedMessage()});
}

void TestReleasePage::amountReceivedTakesDigitsOnly()
{
    ReleaseFixture f;
    ReleasePage page(f.context);
    page.show();
    auto *paid = child<QLineEdit>(page, "amountPaid");
    // Letters, the dot and the minus are all dropped: "1a2.-3" becomes "123".
    QTest::keyClicks(paid, QStringLiteral("1a2.-3"));
    QCOMPARE(paid->text(), QStringLiteral("123"));
    // With the cursor at the end, Backspace leaves the text unchanged.
    QTest::keyClick(paid, Qt::Key_Backspace);
    QCOMPARE(paid->text(), QStringLiteral("123"));
    QTest::keyClick(paid, Qt::Key_Left);
    // Left puts the cursor before the 3, and Delete removes it, leaving "12".
    QTest::keyClick(paid, Qt::Key_Delete);
    QCOMPARE(paid->text(), QStringLiteral("12"));
}

void TestReleasePage::operatorUnlocksTheAmountWithThePassword()
{
    ReleaseFixture f;
    f.logInAs(QStringLiteral("clerk"), Clerk);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    ReleasePage page(f.context);
    page.sessionReady();
    page.show();
    page.loadVisit(QString::number(serial));
    click(page, "releaseButton");
    auto *paid = child<QLineEdit>(page, "amountPaid");
    // The operator's amount is locked by the release step.
    QVERIFY(paid->isReadOnly());
    click(page, "changeAmountButton");
    auto *passwordBox = child<QGroupBox>(page, "passwordBox");
    QVERIFY(passwordBox->isVisible());
    auto *password = child<QLineEdit>(page, "pricePasswordInput");
    // The password is typed with echo hidden.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(password, QStringLiteral("nope"));
    // Return in the password field submits it just like the OK button.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(f.prompter.texts(), QStringList {Release::wrongPasswordMessage()});
    QVERIFY(passwordBox->isVisible());
    // A wrong password stays in the field and the box stays open.
    QCOMPARE(password->text(), QStringLiteral("nope")); // not cleared
    password->setText(QStringLiteral("Pw5"));
    // The correct password through the OK button hides the box and unlocks the amount.
    click(page, "passwordOkButton");
    QVERIFY(passwordBox->isHidden());
    QVERIFY(!paid->isReadOnly());
}

void TestReleasePage::mistypedPlateOffersTheLookAlikeInTheLot()
{
    ReleaseFixture f;
    f.addVisit(Card, Plate, Entry);
    ReleasePage page(f.context);
    page.show();
    // The list that offers plates in the lot similar to the one typed.
    QListWidget *help = page.plateHelp();

    // "S" read for "5": nothing by that plate, the car in the lot is offered.
    child<QLineEdit>(page, "plate")->setText(QStringLiteral("粤B1234S"));
    // The plate field is set before the load, as if the operator had typed it.
    page.loadByPlate(QStringLiteral("粤B1234S"));
    QCOMPARE(text(page, "serialNo"), QString());
    QVERIFY(help->isVisible());
    QCOMPARE(help->count(), 1);
    QCOMPARE(help->item(0)->text(), Plate);

    // Picking it loads the visit as if its plate had been typed.
    emit help->itemClicked(help->item(0));
    QVERIFY(!help->isVisible());
    QCOMPARE(text(page, "plate"), Plate);
    // The look-alike plate fills the field and loads its visit.
    QVERIFY(!text(page, "serialNo").isEmpty());

    // A plate nothing in the lot resembles offers nothing.
    page.loadByPlate(QStringLiteral("京A00000"));
    // No similar plate in the lot hides the list again.
    QVERIFY(!help->isVisible());
}

void TestReleasePage::shortcutEmptiesCardAndPlate()
{
    ReleaseFixture f;
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    ReleasePage page(f.context);
    page.show();
    // The focus checks below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    page.loadVisit(QString::number(serial));
    click(page, "releaseButton");
    // Opening from navigation hides the confirmation but keeps what was loaded, and puts focus on
    // the card number field.
    page.opened(ShellPart::Opening::Navigation);
    QVERIFY(child<QGroupBox>(page, "confirmBox")->isHidden());
    QCOMPARE(text(page, "plate"), Plate);
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(page, "cardNo"));
    // Opening by shortcut key empties the card and plate fields and focuses the plate field.
    page.opened(ShellPart::Opening::ShortcutKey);
    QCOMPARE(text(page, "plate"), QString());
    QCOMPARE(text(page, "cardNo"), QString());
    QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(page, "plate"));
}

void TestReleasePage::swipeReleasesAfterOneQuestion()
{
    Station s;
    // This card carries a date, which the release question repeats.
    s.f.addCard(Card, Plate, 100, QStringLiteral("2024-01-31 00:00:00"));
    const qint64 serial = s.f.addVisit(Card, Plate, Entry);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    // The scripted prompter answers yes to the one question.
    s.f.prompter.answers = {true};
    s.swipeCard(Card);
    // The expected question is built from the card number, plate, the type 小车, the card's date and
    // the total of 30.
    const QStringList asked {CardSwipe::releaseQuestion(
        {Card, Plate, QStringLiteral("小车"), QStringLiteral("2024-01-31 00:00:00")}, QStringLiteral("30"))};
    QCOMPARE(s.f.prompter.texts().join(u"/"), asked.join(u"/"));
    // A single OK/Cancel prompt with the caption "提示".
    QCOMPARE(s.f.prompter.shown.first().kind, QStringLiteral("okcancel"));
    QCOMPARE(s.f.prompter.shown.first().caption, QStringLiteral("提示"));
    // The card's balance paid.
    QCOMPARE(s.f.balanceOf(Card), 70);
    // Field 10 of the row, the deducted amount, holds the 30.
    QCOMPARE(s.f.visitRow(serial).section(QLatin1Char('|'), 10, 10), QStringLiteral("30"));
    QCOMPARE(s.window.currentPage(), TForm1::Page::InLot);
    // A completed swipe leaves the reader's buffer empty.
    QVERIFY(s.swipe.swipe().buffer().isEmpty());
}

void TestReleasePage::swipeCancelledLeavesTheConfirmation()
{
    Station s;
    s.f.addCard(Card, Plate, 100, QStringLiteral("2024-01-31 00:00:00"));
    const qint64 serial = s.f.addVisit(Card, Plate, Entry);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    QSignalSpy announced(s.page, &ReleasePage::announcementDue);
    // The prompter answers no, so the swipe stops at the confirmation box.
    s.f.prompter.answers = {false};
    s.swipeCard(Card);
    QCOMPARE(s.window.currentPage(), TForm1::Page::Release);
    // The total is announced, although the balance pays it.
    QTRY_COMPARE(announced.size(), 1);
    QCOMPARE(announced.first().first().toString(), QStringLiteral("30"));
    QVERIFY(child<QLabel>(*s.page, "balanceNote")->isVisible());
    QVERIFY(child<QGroupBox>(*s.page, "confirmBox")->isVisible());
    // The box shows 30 received, and field 1 of the row, the exit time, is still empty.
    QCOMPARE(text(*s.page, "amountPaid"), QStringLiteral("30"));
    QCOMPARE(s.f.visitRow(serial).section(QLatin1Char('|'), 1, 1), QString());
    // "确定" there completes the release as the swipe would have.
    click(*s.page, "confirmButton");
    QCOMPARE(s.f.balanceOf(Card), 70);
    QCOMPARE(s.f.deductions().size(), 1);
    QCOMPARE(s.window.currentPage(), TForm1::Page::InLot);
}

void TestReleasePage::swipeRegistersAVehicleOutside()
{
    Station s;
    // This card has no visit in the lot, so the swipe treats the vehicle as outside.
    s.f.addCard(Card, Plate, 100);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    s.swipeCard(Card);
    // The entry callback gets the card with its type 小车, without any prompt, and the window moves
    // to the in-lot page.
    QCOMPARE(s.entered.size(), 1);
    QCOMPARE(s.entered.first().cardNo, Card);
    QCOMPARE(s.entered.first().vehicleType, QStringLiteral("小车"));
    QVERIFY(s.f.prompter.shown.isEmpty());
    QCOMPARE(s.window.currentPage(), TForm1::Page::InLot);
}

void TestReleasePage::swipeIgnoresOtherText()
{
    Station s;
    s.f.addCard(Card, Plate, 100);
    // B777 is a visit's card number that is not in the card table.
    s.f.addVisit(QStringLiteral("B777"), Plate, Entry);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    s.window.open(Navigation::Target::Release);
    auto *cardNo = child<QLineEdit>(*s.page, "cardNo");
    // Focus must be in the card number field before typing.
    QTRY_COMPARE(QApplication::focusWidget(), cardNo);
    // An ordinary card typed into the release page: the characters reach the
    // field, the swipe does nothing, and the field loads the visit itself.
    s.swipeCard(QStringLiteral("B777"));
    QCOMPARE(cardNo->text(), QStringLiteral("B777"));
    QCOMPARE(text(*s.page, "plate"), Plate);
    QVERIFY(s.entered.isEmpty());
    QVERIFY(s.f.prompter.shown.isEmpty());
    // Nothing is left in the reader's buffer once the field has taken the keys.
    QVERIFY(s.swipe.swipe().buffer().isEmpty());
}

void TestReleasePage::swipeOffShift()
{
    Station s;
    // Off shift, a swipe prompts and hands nothing to the entry callback.
    s.f.context.session().onShift = false;
    s.f.addCard(Card, Plate, 100);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    s.swipeCard(Card);
    QCOMPARE(s.f.prompter.texts(), QStringList {CardSwipe::notOnShiftMessage()});
    QVERIFY(s.entered.isEmpty());
}

void TestReleasePage::entryCardFieldTakesItsOwnCard()
{
    Station s;
    s.f.addCard(Card, Plate, 100);
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    s.window.open(Navigation::Target::Entry);
    // With focus in the entry card field, the keys are typed into that field.
    s.entryCardField->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), s.entryCardField);
    QSignalSpy enter(s.entryCardField, &QLineEdit::returnPressed);
    s.swipeCard(Card);
    // Return reaches the field once, and the entry callback is not called.
    QCOMPARE(enter.size(), 1);
    QCOMPARE(s.entryCardField->text(), Card);
    QVERIFY(s.entered.isEmpty());
    // The reader's buffer still holds the number after this swipe.
    QCOMPARE(s.swipe.swipe().buffer(), Card);
    // The next swipe elsewhere carries the number in front and finds nothing; the one after works.
    s.window.open(Navigation::Target::Release);
    s.swipeCard(Card);
    // The old buffer is prefixed to the new number, so this lookup fails.
    QVERIFY(s.entered.isEmpty());
    s.swipeCard(Card);
    QCOMPARE(s.entered.size(), 1);
}

// The page tests build widgets, so they need the full QApplication.
QTEST_MAIN(TestReleasePage)
#include "tst_releasepage.moc"
