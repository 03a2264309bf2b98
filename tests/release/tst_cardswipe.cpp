// The card reader's number collected in the main window and looked up on Enter.

#include "entry/EntryForm.h"
#include "entry/PhotoFiles.h"
#include "release/CardSwipe.h"
#include "release/ReleaseFixture.h"
#include "support/RecordingTicketPrinter.h"

#include <QTest>

namespace {

// The card number stored by every test. Its letters let the case-insensitive lookup be checked.
const QString Card = QStringLiteral("A001");
const QString Plate = QStringLiteral("粤B12345");

} // namespace

class TestCardSwipe : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void offShiftTellsAndForgets();
    void entryCardFieldKeepsTheBuffer();
    void onlyPrintableCharactersCount();
    void releaseQuestion();
    void vehicleOutsideIsRegistered();
};

void TestCardSwipe::lookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inLot");
    QTest::addColumn<int>("action");
    QTest::newRow("card of a vehicle in the lot") << Card << true << int(CardSwipe::Action::Release);
    QTest::newRow("card of a vehicle outside") << Card << false << int(CardSwipe::Action::Enter);
    // Lower-case input still finds the card, and the outcome then carries the number as typed.
    QTest::newRow("letters in another case")
        << QStringLiteral("a001") << true << int(CardSwipe::Action::Release);
    QTest::newRow("no monthly card") << QStringLiteral("B777") << true << int(CardSwipe::Action::Ignored);
    // The quote goes into the lookup as plain characters, so no card matches and nothing is
    // prompted.
    QTest::newRow("a quote is data") << QStringLiteral("A0'01") << true << int(CardSwipe::Action::Ignored);
    // Pressing Enter with an empty buffer does nothing.
    QTest::newRow("nothing typed") << QString() << true << int(CardSwipe::Action::Ignored);
}

void TestCardSwipe::lookup()
{
    QFETCH(QString, typed);
    QFETCH(bool, inLot);
    QFETCH(int, action);
    ReleaseFixture f;
    f.addCard(Card, Plate, 100, QStringLiteral("2024-06-30 00:00:00"));
    // An earlier visit of the card, released: it does not count as in the lot.
    const qint64 earlier = f.addVisit(Card, Plate, QStringLiteral("2024-05-01 08:00:00"));
    f.db().execute(QStringLiteral("update 数据表 set 离开时间='2024-05-01 09:00:00' where ID=:id"),
                   {{QStringLiteral(":id"), earlier}});
    // A second visit without an exit time puts the card in the lot. Without it, only the released
    // visit exists, and the swipe means entering.
    if (inLot)
        f.addVisit(Card, Plate, QStringLiteral("2024-05-03 08:00:00"));
    CardSwipe swipe;
    swipe.typed(typed);
    // The false argument means the entry page's card field is not taking the number, which decides
    // between keeping and using the buffer.
    const CardSwipe::Outcome outcome = swipe.enterPressed(f.context, false);
    QCOMPARE(int(outcome.action), action);
    // Every row expects the buffer emptied and no prompt, whether or not a card was found.
    QVERIFY(swipe.buffer().isEmpty());
    QVERIFY(f.prompter.shown.isEmpty());
    if (outcome.action == CardSwipe::Action::Release || outcome.action == CardSwipe::Action::Enter) {
        QCOMPARE(outcome.card.cardNo, typed);
        QCOMPARE(outcome.card.plate, Plate);
        QCOMPARE(outcome.card.vehicleType, QStringLiteral("小车"));
        QCOMPARE(outcome.card.expiry, QStringLiteral("2024-06-30 00:00:00"));
    }
}

void TestCardSwipe::offShiftTellsAndForgets()
{
    ReleaseFixture f;
    // Off shift, the swipe gives OffShift, shows notOnShiftMessage once and still clears the
    // buffer.
    f.context.session().onShift = false;
    f.addCard(Card, Plate, 100);
    CardSwipe swipe;
    swipe.typed(Card);
    QCOMPARE(int(swipe.enterPressed(f.context, false).action), int(CardSwipe::Action::OffShift));
    QCOMPARE(f.prompter.texts(), QStringList {CardSwipe::notOnShiftMessage()});
    QVERIFY(swipe.buffer().isEmpty());
}

void TestCardSwipe::entryCardFieldKeepsTheBuffer()
{
    // A card read into the entry page's card field is that field's: the number
    // stays in front of the next swipe, which finds no card; the one after works.
    ReleaseFixture f;
    f.addCard(Card, Plate, 100);
    CardSwipe swipe;
    swipe.typed(Card);
    // With the entry field taking the number, the buffer is kept. The next swipe appends to it,
    // making "A001A001", which matches nothing and is cleared, so the third swipe reads a clean
    // number.
    QCOMPARE(int(swipe.enterPressed(f.context, true).action), int(CardSwipe::Action::LeftToEntryField));
    QCOMPARE(swipe.buffer(), Card);
    swipe.typed(Card);
    QCOMPARE(int(swipe.enterPressed(f.context, false).action), int(CardSwipe::Action::Ignored));
    swipe.typed(Card);
    QCOMPARE(int(swipe.enterPressed(f.context, false).action), int(CardSwipe::Action::Enter));
    QVERIFY(f.prompter.shown.isEmpty());
}

void TestCardSwipe::onlyPrintableCharactersCount()
{
    CardSwipe swipe;
    // Only "A0", "0" and "1" are kept. Tab, backspace, escape and empty keys add nothing, leaving
    // "A001".
    for (const QString &key : {QStringLiteral("A0"), QStringLiteral("\t"), QStringLiteral("\b"),
                               QStringLiteral("\x1b"), QStringLiteral("0"), QString(), QStringLiteral("1")})
        swipe.typed(key);
    QCOMPARE(swipe.buffer(), Card);
}

void TestCardSwipe::releaseQuestion()
{
    const CardSwipe::Card card {Card, Plate, QStringLiteral("小车"), QStringLiteral("2024-06-30 00:00:00")};
    // Each line of the question ends with "\r", including the last, and the amount is followed by
    // the currency word.
    QCOMPARE(CardSwipe::releaseQuestion(card, QStringLiteral("30")),
             QStringLiteral("车辆等待放行\r车 牌 号：粤B12345\r车辆类型：小车\r应收金额：30 元\r"
                            "到期时间：2024-06-30 00:00:00\r请确认\r"));
}

void TestCardSwipe::vehicleOutsideIsRegistered()
{
    ReleaseFixture f;
    f.context.session().settings.entrySwipeSkipsHistory = false;
    f.addCard(Card, Plate, 100, QStringLiteral("2024-06-30 00:00:00"));
    CardSwipe swipe;
    swipe.typed(Card);
    const CardSwipe::Outcome outcome = swipe.enterPressed(f.context, false);
    QCOMPARE(int(outcome.action), int(CardSwipe::Action::Enter));
    EntryForm form;
    // The entry form must be prepared from the database, settings and clock before
    // registerEntering fills it with the card's vehicle.
    EntryRegistration::prepare(f.db(), f.context.session().settings, f.clock, form);
    RecordingTicketPrinter printer;
    const EntryRegistration::Outcome registered
        = CardSwipe::registerEntering(f.context, form, outcome.card, printer, PhotoFiles(f.dir()));
    QVERIFY(registered.registered);
    QVERIFY(f.prompter.shown.isEmpty());
    DbRows rows = f.db().exec(QStringLiteral("select ID卡号, 车牌号, 车辆类型, 离开时间 from 数据表"));
    QVERIFY(rows.next());
    QCOMPARE(rows.text(0), Card);
    QCOMPARE(rows.text(1), Plate);
    QCOMPARE(rows.text(2), QStringLiteral("小车"));
    // The new row has a NULL exit time, so the vehicle now counts as in the lot.
    QVERIFY(rows.isNull(3));
    rows.finish();
    // Swiped again, the vehicle is in the lot: the release road.
    swipe.typed(Card);
    QCOMPARE(int(swipe.enterPressed(f.context, false).action), int(CardSwipe::Action::Release));
}

QTEST_GUILESS_MAIN(TestCardSwipe)
#include "tst_cardswipe.moc"
