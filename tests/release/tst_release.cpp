// The release step, the amounts of its confirmation, the confirmation's writes
// and the owner data saved from the page.

#include "release/ReleaseAmounts.h"
#include "release/ReleaseFixture.h"

#include <QTest>

namespace {

const QString Entry = QStringLiteral("2024-05-03 08:07:09"); // six hours before the fixture's clock: 30 yuan
const QString Now = QStringLiteral("2024-05-03 14:07:09");
const QString Card = QStringLiteral("A001");
const QString Plate = QStringLiteral("粤B12345");

} // namespace

// Each slot builds its own ReleaseFixture, so the database rows, the prompter's recorded texts and
// the session never carry over from one slot to the next. A slot ending in _data supplies the rows
// for the slot of the same name.
class TestRelease : public QObject
{
    Q_OBJECT

private slots:
    // ReleaseAmounts::discount on its own, without a page: text in, text out, with a fallback
    // value for input that does not parse.
    void discountArithmetic_data();
    void discountArithmetic();
    // How setAmountPaid and setAmountDue move the discount. The Release is built without a loaded
    // visit.
    void amountFieldsMoveTheDiscount();

    // Each ways the release step can say no, with the prompt each one shows.
    void releaseStepRefusals_data();
    void releaseStepRefusals();
    void releaseStepFillsTheConfirmation();
    void balanceCases_data();
    void balanceCases();
    // From here on, each slot loads a visit, takes the release step and then confirms, or tries
    // to.
    void confirmationWritesTheVisitAndTheLog();
    void operatorKeepsThePlateAdministratorChangesIt();
    void secondConfirmationWritesNothing();
    void secondStationFindsTheVisitReleased();
    void failedWriteLeavesNothing();
    void balanceIsReadBackAfterTheDeduction();
    void amountNotAWholeNumberStopsBeforeWriting();

    // The operator's lock on the amount received, and the password that lifts it.
    void passwordUnlocksTheAmount();
    void passwordLocksAfterFiveFailures();

    // Saving owner data edited on the page, which does not need a release.
    void saveEdits_data();
    void saveEdits();
    void saveWithoutVisitSavesNothing();
};

// Rows give minuend, subtrahend and the expected text. Every row expecting "7" is one where
// parsing fails, so discount returns the fallback "7" that discountArithmetic passes in.
void TestRelease::discountArithmetic_data()
{
    QTest::addColumn<QString>("minuend");
    QTest::addColumn<QString>("subtrahend");
    QTest::addColumn<QString>("expected");
    const QString previous = QStringLiteral("7");
    QTest::newRow("whole") << "30"
                           << "25"
                           << "5";
    QTest::newRow("half") << "30"
                          << "25.5"
                          << "4.5";
    // More received than due gives a negative discount: 25 − 30 = −5.
    QTest::newRow("more received than due") << "25"
                                            << "30"
                                            << "-5";
    QTest::newRow("equal") << "30"
                           << "30"
                           << "0";
    // 0.3 − 0.1 in doubles is not exactly 0.2. The result text must still read 0.2, not the long
    // binary remainder.
    QTest::newRow("decimal noise hidden") << "0.3"
                                          << "0.1"
                                          << "0.2";
    // Blanks around a number are trimmed before parsing, so " 30 " − 25 gives 5.
    QTest::newRow("blanks around") << " 30 "
                                   << "25"
                                   << "5";
    QTest::newRow("empty keeps the previous") << "30"
                                              << ""
                                              << "7";
    QTest::newRow("letters keep the previous") << "abc"
                                               << "25"
                                               << "7";
    // Parsing does not follow the locale: "25,5" is not read as 25.5, so the fallback comes back.
    QTest::newRow("comma is no decimal point") << "30"
                                               << "25,5"
                                               << "7";
    // "inf" is refused even though a double parser can read it as infinity.
    QTest::newRow("infinity is no number") << "inf"
                                           << "25"
                                           << "7";
}

void TestRelease::discountArithmetic()
{
    QFETCH(QString, minuend);
    QFETCH(QString, subtrahend);
    QFETCH(QString, expected);
    // This "7" is the fallback that the rows expecting 7 depend on.
    QCOMPARE(ReleaseAmounts::discount(minuend, subtrahend, QStringLiteral("7")), expected);
}

void TestRelease::amountFieldsMoveTheDiscount()
{
    ReleaseFixture f;
    Release release(f.context);
    // A released visit as the lookup loads it: received 25 first, then due 20 (25
    // less 5 waived) shows the stored discount of 5.
    release.setAmountPaid(QStringLiteral("25"));
    release.setAmountDue(QStringLiteral("20"));
    // Setting the due after the received works the other way round: received − due, 25 − 20 = 5.
    QCOMPARE(release.box().discount, QStringLiteral("5"));
    // Typing into the amount received: due − received.
    release.setAmountPaid(QStringLiteral("18"));
    // 20 due − 18 received = 2.
    QCOMPARE(release.box().discount, QStringLiteral("2"));
    release.setAmountPaid(QString());
    // Empty received text fails to parse, so the discount keeps its previous 2.
    QCOMPARE(release.box().discount, QStringLiteral("2"));
    // The same text again is no change, even after the discount was set by hand.
    release.setAmountPaid(QStringLiteral("18"));
    release.box().discount = QStringLiteral("0");
    release.setAmountPaid(QStringLiteral("18"));
    QCOMPARE(release.box().discount, QStringLiteral("0"));
}

void TestRelease::releaseStepRefusals_data()
{
    // When onShift is false, the session is marked off shift before the Release is built.
    QTest::addColumn<bool>("onShift");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("exitTime");
    QTest::addColumn<QString>("message");
    QTest::newRow("off shift") << false << true << QString() << Release::notOnShiftMessage();
    // With nothing loaded, the step refuses without any prompt, so the expected message is empty.
    QTest::newRow("nothing loaded") << true << false << QString() << QString();
    // A stored exit time marks the visit as already released.
    QTest::newRow("already released")
        << true << true << QStringLiteral("2024-05-03 12:00:00") << Release::alreadyReleasedMessage();
}

void TestRelease::releaseStepRefusals()
{
    QFETCH(bool, onShift);
    QFETCH(bool, loaded);
    QFETCH(QString, exitTime);
    QFETCH(QString, message);
    ReleaseFixture f;
    f.context.session().onShift = onShift;
    Release release(f.context);
    if (loaded) {
        ReleaseFixture::load(release, f.addVisit(Card, Plate, Entry), Card, Plate, Entry);
        release.form().exitTime = exitTime;
        release.form().total = QStringLiteral("12"); // stored; the fee is not computed again
    }
    // Any result other than Shown counts as a refusal.
    QVERIFY(release.releaseStep() != Release::Step::Shown);
    QCOMPARE(f.prompter.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    QVERIFY(!release.view().confirmInFront);
    // A refused step leaves the stored total of 12 alone. Without a visit, the total stays empty.
    QCOMPARE(release.form().total, loaded ? QStringLiteral("12") : QString());
}

void TestRelease::releaseStepFillsTheConfirmation()
{
    ReleaseFixture f;
    // Logged in with the operator role, whose amount received gets locked by the step.
    f.logInAs(QStringLiteral("clerk"), QStringLiteral("操作员"));
    Release release(f.context);
    QVERIFY(!release.view().amountPaidReadOnly); // editable until the first release step
    ReleaseFixture::load(release, f.addVisit(Card, Plate, Entry), Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // Entry 08:07:09 to exit 14:07:09 is six hours, so the total is 30. Due and received both
    // start at 30, and the discount starts at 0.
    QCOMPARE(release.form().total, QStringLiteral("30"));
    QCOMPARE(release.box().amountDue, QStringLiteral("30"));
    QCOMPARE(release.box().amountPaid, QStringLiteral("30"));
    QCOMPARE(release.box().discount, QStringLiteral("0"));
    QCOMPARE(release.view().confirmCaption, QStringLiteral("请再次确认，车牌号：粤B12345"));
    // A six-hour stay on one date is counted as 1 day.
    QCOMPARE(release.view().stayLine, QStringLiteral("该车辆停放了[ 6 ]小时; [1]天"));
    // No card was added for this vehicle, so no balance note appears.
    QVERIFY(release.view().balanceNote.isEmpty());
    QVERIFY(release.view().confirmInFront);
    QVERIFY(release.view().amountPaidReadOnly);
    // A successful step shows the confirmation box and no prompt.
    QVERIFY(f.prompter.shown.isEmpty());
    // The fee explanation is this visit's, and no other's: a ticket printed for
    // another visit loaded afterwards does not carry it.
    QVERIFY(release.trailFor(release.form().serialNo));
    QVERIFY(!release.trailFor(QString()));
    // The loaded serial with one more digit appended names another visit, which gets no trail.
    QVERIFY(!release.trailFor(release.form().serialNo + u'9'));
    release.cancel();
    // cancel only hides the confirmation box.
    QVERIFY(!release.view().confirmInFront);
}

void TestRelease::balanceCases_data()
{
    // A balance of −1 skips addCard entirely.
    QTest::addColumn<qint64>("balance"); // the card's; -1: the vehicle has no card
    QTest::addColumn<QString>("typedPaid"); // an administrator's correction after the step, or null
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("paidShown");
    QTest::addColumn<QString>("discountShown");
    QTest::addColumn<QString>("message"); // of the confirmation; empty when it releases
    QTest::addColumn<qint64>("balanceAfter");
    QTest::addColumn<QStringList>("deductions");
    QTest::addColumn<QString>("stored"); // 总额|免收金额|扣除金额

    // The note shown when the card's balance covers the 30 due.
    const QString note30 = QStringLiteral("注意：将从余额扣除30元。");
    // With no card, the amount is paid in cash. The row stores received 30, waived 0 and deducted
    // 0.
    QTest::newRow("no card, cash") << qint64(-1) << QString() << QString() << "30"
                                   << "0" << QString() << qint64(0) << QStringList() << "30|0|0";
    // The default fixture user is the administrator, whose amount stays editable after the step.
    // 30 − 25 gives a discount of 5.
    QTest::newRow("no card, administrator takes 25")
        << qint64(-1) << "25" << QString() << "25"
        << "5" << QString() << qint64(0) << QStringList() << "25|5|0";
    // The balance takes the 30, so received shows 0 and the card keeps 70. The deduction row holds
    // −30, the balance left (70), the card, the plate and the operator.
    QTest::newRow("balance 100 pays 30")
        << qint64(100) << QString() << note30 << "0"
        << "0" << QString() << qint64(70) << QStringList {QStringLiteral("-30|70|A001|粤B12345|admin")}
        << "0|0|30";
    // The balance pays what it covers exactly, and the page says so: no amount
    // shown as received in cash while the card is charged.
    QTest::newRow("balance equal to the amount")
        << qint64(30) << QString() << note30 << "0"
        << "0" << QString() << qint64(0) << QStringList {QStringLiteral("-30|0|A001|粤B12345|admin")}
        << "0|0|30";
    // A balance of 20 cannot cover 30, so the confirmation refuses. Nothing is deducted and the
    // row's three columns stay empty.
    QTest::newRow("balance too small")
        << qint64(20) << QString() << QString() << "30"
        << "0" << Release::balanceTooSmallMessage() << qint64(20) << QStringList() << QString();
    // Received lowered to 20 fits the balance and passes the check. Still, the full 30 due is
    // deducted, so 20 − 30 leaves −10 and 30 is stored as deducted.
    QTest::newRow("amount lowered to the balance charges the whole amount due")
        << qint64(20) << "20" << QString() << "20"
        << "10" << QString() << qint64(-10) << QStringList {QStringLiteral("-30|-10|A001|粤B12345|admin")}
        << "0|0|30";
    // A zero balance is treated like having no card: cash, with no deduction row.
    QTest::newRow("card without balance pays nothing")
        << qint64(0) << QString() << QString() << "30"
        << "0" << QString() << qint64(0) << QStringList() << "30|0|0";
}

void TestRelease::balanceCases()
{
    QFETCH(qint64, balance);
    QFETCH(QString, typedPaid);
    QFETCH(QString, note);
    QFETCH(QString, paidShown);
    QFETCH(QString, discountShown);
    QFETCH(QString, message);
    QFETCH(qint64, balanceAfter);
    QFETCH(QStringList, deductions);
    QFETCH(QString, stored);

    ReleaseFixture f;
    // Cardless rows get no card at all, not one with a zero balance.
    if (balance >= 0)
        f.addCard(Card, Plate, balance);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // Without a card, the box still shows "0" as the balance.
    QCOMPARE(release.box().balance, balance >= 0 ? QString::number(balance) : QStringLiteral("0"));
    // Only a null typedPaid skips typing. An empty string would still be typed.
    if (!typedPaid.isNull())
        release.setAmountPaid(typedPaid);
    QCOMPARE(release.view().balanceNote, note);
    QCOMPARE(release.box().amountPaid, paidShown);
    QCOMPARE(release.box().discount, discountShown);

    const Release::Confirmation outcome = release.confirm();
    QCOMPARE(f.prompter.texts(), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(outcome, message.isEmpty() ? Release::Confirmation::Released : Release::Confirmation::Refused);
    // There is only a balance to read back when a card exists.
    if (balance >= 0)
        QCOMPARE(f.balanceOf(Card), balanceAfter);
    QCOMPARE(f.deductions(), deductions);
    const QString row = f.visitRow(serial);
    // Sections 0, 5 and 10 of the '|'-joined visit row hold received, waived and deducted. A
    // refused row expects three empty fields, hence "||".
    QCOMPARE(row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.section(QLatin1Char('|'), 5, 5)
                 + QLatin1Char('|') + row.section(QLatin1Char('|'), 10, 10),
             stored.isEmpty() ? QStringLiteral("||") : stored);
}

void TestRelease::confirmationWritesTheVisitAndTheLog()
{
    ReleaseFixture f;
    // With this setting on, finishConfirmation shows a prompt naming the plate.
    f.context.session().settings.popupOnInOut = true;
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    release.form().ownerUnit = QStringLiteral("物业");
    // The free time is copied from the view into the visit row.
    release.view().unitFreeTime = 15;
    release.form().ownerPhone = QStringLiteral("13800000000");
    release.form().customFee = QStringLiteral("007");
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // The leading zero shows how the amount is stored. The row holds 30, while the log text keeps
    // "030" as typed. The custom fee "007" is stored as 7 in the same way.
    release.setAmountPaid(QStringLiteral("030"));
    QCOMPARE(release.confirm(), Release::Confirmation::Released);
    QCOMPARE(f.visitRow(serial),
             QStringLiteral("30|") + Now + QStringLiteral("|admin|物业|6|0|15|粤B12345|13800000000|1|0|7"));
    QCOMPARE(ReleaseFixture::logRows(f.db()),
             QStringList {QStringLiteral("admin|车辆放行 车牌号:粤B12345 总额:030|") + Now});
    // The page keeps its values for the ticket until the confirmation is finished.
    QCOMPARE(release.form().serialNo.toLongLong(), serial);
    // Clearing happens only here, not in confirm, so a ticket can still be printed from the page
    // until then.
    release.finishConfirmation();
    QCOMPARE(f.prompter.texts(), QStringList {QStringLiteral("车辆放行：粤B12345")});
    const ReleaseForm &form = release.form();
    for (const QString &field :
         {form.serialNo, form.cardNo, form.plate, form.vehicleType, form.ownerName, form.ownerUnit,
          form.ownerPhone, form.hourPrice, form.entryTime, form.total, form.hours})
        QVERIFY(field.isEmpty());
    // The custom fee resets to "0", not to empty.
    QCOMPARE(form.customFee, QStringLiteral("0"));
    QCOMPARE(release.box().balance, QStringLiteral("0"));
    QCOMPARE(release.view().unitFreeTime, 0);
    // Kept until the next release step.
    QCOMPARE(form.dayPrice, QStringLiteral("30"));
    QCOMPARE(form.days, QStringLiteral("1"));
    QCOMPARE(release.box().amountPaid, QStringLiteral("030"));
}

void TestRelease::operatorKeepsThePlateAdministratorChangesIt()
{
    // Each pass builds a fresh fixture. The operator pass logs in first; the administrator pass
    // keeps the default user.
    for (const bool administrator : {false, true}) {
        ReleaseFixture f;
        if (!administrator)
            f.logInAs(QStringLiteral("clerk"), QStringLiteral("操作员"));
        const qint64 serial = f.addVisit(Card, Plate, Entry);
        Release release(f.context);
        ReleaseFixture::load(release, serial, Card, Plate, Entry);
        // Only the page's plate is changed here. The visit still holds the original plate.
        release.form().plate = QStringLiteral("粤B99999");
        QCOMPARE(release.releaseStep(), Release::Step::Shown);
        QCOMPARE(release.confirm(), Release::Confirmation::Released);
        // Field 7 of the row is the plate: the operator's edit is not written, the administrator's
        // is.
        QCOMPARE(f.visitRow(serial).section(QLatin1Char('|'), 7, 7),
                 administrator ? QStringLiteral("粤B99999") : Plate);
        release.finishConfirmation();
        // The lock stays in place for the operator after finishing. The administrator's amount
        // stays editable.
        QCOMPARE(release.view().amountPaidReadOnly, !administrator);
    }
}

void TestRelease::secondConfirmationWritesNothing()
{
    ReleaseFixture f;
    f.addCard(Card, Plate, 100);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // This first confirmation deducts 30 from the 100 and writes the row and one log line.
    QCOMPARE(release.confirm(), Release::Confirmation::Released);
    const QString row = f.visitRow(serial);
    // A second click before the page is cleared, an hour later.
    f.clock.advanceSeconds(3600);
    QCOMPARE(release.confirm(), Release::Confirmation::Refused);
    QCOMPARE(f.prompter.texts(), QStringList {Release::alreadyReleasedMessage()});
    QCOMPARE(f.visitRow(serial), row);
    // One deduction only: the balance is still 100 − 30.
    QCOMPARE(f.balanceOf(Card), 70);
    QCOMPARE(f.deductions().size(), 1);
    QCOMPARE(ReleaseFixture::logRows(f.db()).size(), 1);
}

void TestRelease::secondStationFindsTheVisitReleased()
{
    // Both stations loaded the vehicle and pressed "放行"; one confirms first.
    ReleaseFixture f;
    f.addCard(Card, Plate, 100);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    // The second station has its own prompter and connection but shares the clock. Copying the
    // session gives it the same operator and settings.
    ScriptedPrompter otherPrompter;
    ShellContext other(otherPrompter, f.clock);
    other.setDb(f.newConnection());
    other.session() = f.context.session();
    Release first(f.context);
    Release second(other);
    // Both stations pass the step before either one confirms.
    for (Release *release : {&first, &second}) {
        ReleaseFixture::load(*release, serial, Card, Plate, Entry);
        QCOMPARE(release->releaseStep(), Release::Step::Shown);
    }
    QCOMPARE(second.confirm(), Release::Confirmation::Released);
    QCOMPARE(first.confirm(), Release::Confirmation::Refused);
    // The refusal goes to the first station's prompter, since that one confirmed second.
    QCOMPARE(f.prompter.texts(), QStringList {Release::alreadyReleasedMessage()});
    QCOMPARE(f.balanceOf(Card), 70);
    QCOMPARE(f.deductions().size(), 1);
    // A visit deleted meanwhile is told apart.
    f.db().execute(QStringLiteral("delete from 数据表"));
    // Clearing the prompts first leaves only the new message to compare.
    f.prompter.shown.clear();
    QCOMPARE(first.confirm(), Release::Confirmation::Refused);
    QCOMPARE(f.prompter.texts(), QStringList {Release::visitGoneMessage()});
}

void TestRelease::failedWriteLeavesNothing()
{
    // The deduction row is the last write but the log line; a category too long for
    // its column makes it fail after the visit row and the balance were written.
    ReleaseFixture f;
    f.addCard(Card, Plate, 100);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // 300 characters, too long for the vehicle type column.
    release.form().vehicleType = QString(300, u'车');
    const QString before = f.visitRow(serial);
    // Afterwards none of the earlier writes remain: not the visit row, not the balance, not the
    // deduction, not the log line.
    QVERIFY_THROWS_EXCEPTION(DbError, release.confirm());
    QCOMPARE(f.visitRow(serial), before);
    QCOMPARE(f.balanceOf(Card), 100);
    QCOMPARE(f.deductions(), QStringList());
    QCOMPARE(f.count(QStringLiteral("日志表")), 0);
    // The page is as it was: the operator can correct and confirm again.
    QCOMPARE(release.box().amountPaid, QStringLiteral("0"));
    release.form().vehicleType = QStringLiteral("小车");
    QCOMPARE(release.confirm(), Release::Confirmation::Released);
    // The corrected retry deducts once: 100 − 30 = 70.
    QCOMPARE(f.balanceOf(Card), 70);
}

void TestRelease::balanceIsReadBackAfterTheDeduction()
{
    ReleaseFixture f;
    f.addCard(Card, Plate, 100);
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // Another station takes 50 from the same card while the box is open.
    f.newConnection()->execute(QStringLiteral("update 月卡表 set 余额=余额-50 where 卡号='A001'"));
    QCOMPARE(release.confirm(), Release::Confirmation::Released);
    QCOMPARE(f.balanceOf(Card), 20);
    // The balance after is read back from the database (50 − 30 = 20), not worked out from the
    // box's 100, which would give 70.
    QCOMPARE(f.deductions(), QStringList {QStringLiteral("-30|20|A001|粤B12345|admin")});
}

void TestRelease::amountNotAWholeNumberStopsBeforeWriting()
{
    ReleaseFixture f;
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    // Text that is not a whole number throws DbError before anything is written.
    release.box().amountPaid = QStringLiteral("2x");
    QVERIFY_THROWS_EXCEPTION(DbError, release.confirm());
    release.box().amountPaid.clear();
    // Empty received text gives Nothing: no write and no prompt.
    QCOMPARE(release.confirm(), Release::Confirmation::Nothing);
    // The balance text is parsed too, and a bad value also throws.
    release.box().balance = QStringLiteral("abc");
    QVERIFY_THROWS_EXCEPTION(DbError, release.confirm());
    // Field 1, the exit time, is still empty, so no release was written.
    QCOMPARE(f.visitRow(serial).section(QLatin1Char('|'), 1, 1), QString());
    QCOMPARE(f.count(QStringLiteral("日志表")), 0);
    QVERIFY(f.prompter.shown.isEmpty());
}

void TestRelease::passwordUnlocksTheAmount()
{
    ReleaseFixture f;
    f.logInAs(QStringLiteral("clerk"), QStringLiteral("操作员"));
    Release release(f.context);
    ReleaseFixture::load(release, f.addVisit(Card, Plate, Entry), Card, Plate, Entry);
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    QVERIFY(release.view().amountPaidReadOnly);
    release.openPasswordBox();
    QVERIFY(release.view().passwordBoxShown);
    // The password is compared with its case, so "pw5" fails where "Pw5" passes. A failure shows a
    // prompt and leaves the box open.
    QVERIFY(!release.enterPassword(QStringLiteral("pw5"))); // case matters
    QVERIFY(release.view().passwordBoxShown);
    QVERIFY(release.enterPassword(QStringLiteral("Pw5")));
    QVERIFY(!release.view().passwordBoxShown);
    QVERIFY(!release.view().amountPaidReadOnly);
    // Only the one wrong attempt prompted. The right one shows nothing.
    QCOMPARE(f.prompter.texts(), QStringList {Release::wrongPasswordMessage()});
    // The next release step locks it again.
    QCOMPARE(release.releaseStep(), Release::Step::Shown);
    QVERIFY(release.view().amountPaidReadOnly);
}

void TestRelease::passwordLocksAfterFiveFailures()
{
    ReleaseFixture f;
    f.logInAs(QStringLiteral("clerk"), QStringLiteral("操作员"));
    Release release(f.context);
    // The password box works even with no visit loaded.
    release.openPasswordBox();
    for (int i = 0; i < 5; ++i)
        QVERIFY(!release.enterPassword(QStringLiteral("wrong")));
    QCOMPARE(f.prompter.texts(), QStringList(5, Release::wrongPasswordMessage()));
    // failedPriceAttempts counts the wrong entries.
    QCOMPARE(release.failedPriceAttempts(), 5);
    f.prompter.shown.clear();
    // From the sixth attempt on, even the right password unlocks nothing.
    QVERIFY(!release.enterPassword(QStringLiteral("Pw5")));
    QVERIFY(!release.enterPassword(QStringLiteral("Pw5")));
    // Each attempt after the fifth gets the too-many message, right password or not.
    QCOMPARE(f.prompter.texts(), QStringList(2, Release::tooManyPasswordsMessage()));
    QVERIFY(release.view().amountPaidReadOnly);
    // Refused attempts past the limit do not raise the count beyond 5.
    QCOMPARE(release.failedPriceAttempts(), 5);
}

void TestRelease::saveEdits_data()
{
    QTest::addColumn<bool>("administrator");
    // The six owner columns of the visit row, joined with '|'.
    QTest::addColumn<QString>("stored"); // 车主名字|车主证件|车属单位|车牌号|车主电话|备注
    QTest::newRow("administrator") << true << "李四|ID9|物业|粤B99999|139|常客";
    // An operator corrects the unit, the telephone and the remark; the unit once.
    QTest::newRow("operator") << false << "张三||物业|粤B12345|139|常客";
}

void TestRelease::saveEdits()
{
    QFETCH(bool, administrator);
    QFETCH(QString, stored);
    ReleaseFixture f;
    if (!administrator)
        f.logInAs(QStringLiteral("clerk"), QStringLiteral("操作员"));
    const qint64 serial = f.addVisit(Card, Plate, Entry);
    Release release(f.context);
    ReleaseFixture::load(release, serial, Card, Plate, Entry);
    ReleaseForm &form = release.form();
    form.ownerName = QStringLiteral("李四");
    form.ownerId = QStringLiteral("ID9");
    form.ownerUnit = QStringLiteral("物业");
    form.plate = QStringLiteral("粤B99999");
    form.ownerPhone = QStringLiteral("139");
    form.remark = QStringLiteral("常客");
    release.saveEdits();
    QCOMPARE(f.prompter.texts(), QStringList {Release::savedMessage()});
    // The fixture holds one visit, so its row is the first one read.
    DbRows rows
        = f.db().exec(QStringLiteral("select 车主名字,车主证件,车属单位,车牌号,车主电话,备注 from 数据表"));
    QVERIFY(rows.next());
    QStringList fields;
    for (int i = 0; i < 6; ++i)
        fields.append(rows.text(i));
    QCOMPARE(fields.join(QLatin1Char('|')), stored);
    // The log line names the session's current operator and the serial of the loaded visit.
    QCOMPARE(ReleaseFixture::logRows(f.db()),
             QStringList {f.context.session().currentOperator + QStringLiteral("|修改车辆资料 流水号:")
                          + form.serialNo + QLatin1Char('|') + Now});
}

void TestRelease::saveWithoutVisitSavesNothing()
{
    ReleaseFixture f;
    Release release(f.context);
    // With no visit loaded, the save prompts and writes no log line.
    release.saveEdits();
    QCOMPARE(f.prompter.texts(), QStringList {Release::nothingToSaveMessage()});
    QCOMPARE(f.count(QStringLiteral("日志表")), 0);
}

// No widget is built here, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestRelease)
#include "tst_release.moc"
