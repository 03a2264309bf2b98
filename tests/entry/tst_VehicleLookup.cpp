/*
 * Exercises VehicleLookup against a fresh test database seeded with its initial rows and a fake
 * clock set to 2024-05-03 14:00. carin fills an entry form from the newest earlier visit.
 * monthlyByEntryCard and monthlyByEntryPlate fill it from a monthly card and mark whether the card
 * has expired, and readcardata fills a release form for a visit found by card, plate or serial.
 * Visits and cards are added per test with the EntryFixture helpers, and readingSettings supplies
 * the settings, which some rows change before the call. Misses are checked to leave the form as it
 * was.
 */
#include "EntryFixture.h"
#include "charging/FeeComputation.h"
#include "entry/VehicleLookup.h"

#include <QTest>

using namespace EntryFixture;
using VehicleLookup::Key;
using namespace Qt::StringLiterals;

class TestVehicleLookup : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so visits and cards added by one row never reach the next; the
    // clock time is what card expiry is compared with.
    void init()
    {
        m_database = std::make_unique<TestDatabase>(TestDatabase::WithInitialRows);
        m_clock.set(QDateTime(QDate(2024, 5, 3), QTime(14, 0)));
    }
    // Dropping the database here leaves db() unusable until the next init.
    void cleanup() { m_database.reset(); }

    void carinFillsFromTheNewestVisit_data();
    void carinFillsFromTheNewestVisit();
    void carinFindsNothing_data();
    void carinFindsNothing();
    void monthlyByCard_data();
    void monthlyByCard();
    void monthlyByPlate_data();
    void monthlyByPlate();
    void releaseByCardTakesTheVisitInTheLotFirst_data();
    void releaseByCardTakesTheVisitInTheLotFirst();
    void releaseFillsTheFormAndComputesTheFee();
    void releasedVisitShowsWhatWasStored_data();
    void releasedVisitShowsWhatWasStored();
    void releaseFindsNothing_data();
    void releaseFindsNothing();

private:
    Db &db() { return m_database->db(); }
    std::unique_ptr<TestDatabase> m_database;
    FakeClock m_clock;
};

void TestVehicleLookup::carinFillsFromTheNewestVisit_data()
{
    QTest::addColumn<bool>("byCard");
    QTest::addColumn<bool>("skipPlate");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<QString>("hourPrice");

    // The typed card/plate stays; the other one comes from the newest visit.
    QTest::newRow("by card") << true << false << "C1"
                             << "粤B2"
                             << "摩托"
                             << "1";
    // The typed plate 粤B1 is shared by both visits; the newer one carries card C2, so C2 is filled
    // in.
    QTest::newRow("by plate") << false << false << "C2"
                              << "粤B1"
                              << "摩托"
                              << "1";
    // With tempCardSkipsPlate the key that was not typed stays empty and the type and hour price
    // stay as the form had them, while the owner fields are still filled.
    QTest::newRow("by card, temporary cards keep the plate") << true << true << "C1"
                                                             << ""
                                                             << "小车"
                                                             << "5";
    QTest::newRow("by plate, temporary cards keep the card") << false << true << ""
                                                             << "粤B1"
                                                             << "小车"
                                                             << "5";
}

void TestVehicleLookup::carinFillsFromTheNewestVisit()
{
    QFETCH(bool, byCard);
    QFETCH(bool, skipPlate);
    // An older visit with card C1 and plate 粤B1 as 小车; the second, newer visit shares only the
    // typed key and differs in the other key, the type and the owner, so each expected value shows
    // which visit was used.
    addVisit(db(),
             {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"),
              QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("小车"), QStringLiteral("旧车主")});
    addVisit(db(),
             {byCard ? QStringLiteral("C1") : QStringLiteral("C2"),
              byCard ? QStringLiteral("粤B2") : QStringLiteral("粤B1"), QStringLiteral("2024-05-02 08:00:00"),
              QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("摩托"), QStringLiteral("新车主")});
    Settings settings = readingSettings();
    settings.tempCardSkipsPlate = skipPlate;
    EntryForm form;
    form.vehicleType = QStringLiteral("小车");
    form.hourPrice = QStringLiteral("5");
    if (byCard)
        form.cardNo = QStringLiteral("C1");
    else
        form.plate = QStringLiteral("粤B1");

    // The last two arguments are the typed value and whether it is a card number; true means a
    // visit matched.
    QVERIFY(VehicleLookup::carin(db(), settings, form, byCard ? form.cardNo : form.plate, byCard));
    QTEST(form.cardNo, "cardNo");
    QTEST(form.plate, "plate");
    QTEST(form.vehicleType, "vehicleType");
    QTEST(form.hourPrice, "hourPrice");
    QCOMPARE(form.ownerName, QStringLiteral("新车主"));
    // Owner unit and remark are not in the visit literals, so these are the values addVisit stores
    // when they are left out.
    QCOMPARE(form.ownerUnit, QStringLiteral("本单位"));
    QCOMPARE(form.remark, QStringLiteral("备注"));
}

void TestVehicleLookup::carinFindsNothing_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown card") << "C9";
    // The quotes are compared as part of a card number and so match no row, not every row.
    QTest::newRow("a quote is data") << "C1' or '1'='1";
}

void TestVehicleLookup::carinFindsNothing()
{
    QFETCH(QString, value);
    addVisit(db(), {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"), {}});
    EntryForm form;
    form.cardNo = value;
    form.remark = QStringLiteral("typed");
    QVERIFY(!VehicleLookup::carin(db(), readingSettings(), form, value, true));
    // On a miss the form keeps what was typed and gains no plate.
    QCOMPARE(form.remark, QStringLiteral("typed"));
    QCOMPARE(form.plate, QString());
}

void TestVehicleLookup::monthlyByCard_data()
{
    QTest::addColumn<bool>("skipHistory");
    QTest::addColumn<bool>("skipPlate");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("remark");

    // Remarks put on the form for a valid and for an expired card.
    const QString valid = QStringLiteral("包月用户");
    const QString expired = QStringLiteral("包月用户-已过期");
    QTest::newRow("valid card") << false << false << "M1"
                                << "粤M1"
                                << "月卡车主" << valid;
    QTest::newRow("valid card, temporary cards skip plates") << false << true << "M1"
                                                             << "粤M1"
                                                             << "月卡车主" << valid;
    // Compared with the time now: expiry at midnight today has passed.
    QTest::newRow("expired today at midnight") << false << false << "M2"
                                               << "粤M2"
                                               << "月卡车主" << expired;
    // An expired card under tempCardSkipsPlate still gets the expired remark but no plate or
    // owner, while a valid card fills the plate either way.
    QTest::newRow("expired, temporary cards skip plates") << false << true << "M2"
                                                          << ""
                                                          << "" << expired;
    // An unknown card overwrites the typed remark with an empty one, unlike the plate lookup,
    // which keeps it.
    QTest::newRow("no card clears the remark") << false << false << "X"
                                               << ""
                                               << ""
                                               << "";
    // With entrySwipeSkipsHistory nothing is looked up, so the form, typed remark included, is
    // left alone.
    QTest::newRow("swipe skips the history") << true << false << "M1"
                                             << ""
                                             << ""
                                             << "typed";
}

void TestVehicleLookup::monthlyByCard()
{
    QFETCH(bool, skipHistory);
    QFETCH(bool, skipPlate);
    QFETCH(QString, cardNo);
    // M1 expires next month; M2 on today's date, which reads as midnight and so lies before 14:00.
    addCard(db(), QStringLiteral("M1"), QStringLiteral("粤M1"), QStringLiteral("2024-06-01"));
    addCard(db(), QStringLiteral("M2"), QStringLiteral("粤M2"), QStringLiteral("2024-05-03"));
    Settings settings = readingSettings();
    settings.entrySwipeSkipsHistory = skipHistory;
    settings.tempCardSkipsPlate = skipPlate;
    EntryForm form;
    form.cardNo = cardNo;
    form.remark = QStringLiteral("typed");

    VehicleLookup::monthlyByEntryCard(db(), settings, m_clock, form);
    QTEST(form.plate, "plate");
    QTEST(form.ownerName, "owner");
    QTEST(form.remark, "remark");
    // The phone comes with the owner: the fixture card's number when an owner was filled, empty
    // otherwise.
    QCOMPARE(form.ownerPhone, form.ownerName.isEmpty() ? QString() : QStringLiteral("13800000000"));
}

void TestVehicleLookup::monthlyByPlate_data()
{
    QTest::addColumn<bool>("skipPlate");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("remark");

    QTest::newRow("valid card") << false << "粤M1"
                                << "M1"
                                << "包月用户";
    // The plate is matched without regard to case, yet form.plate keeps the lower-case text as
    // typed.
    QTest::newRow("lower-case plate finds the card") << false << "粤m1"
                                                     << "M1"
                                                     << "包月用户";
    QTest::newRow("expired") << false << "粤M2"
                             << "M2"
                             << "包月用户-已过期";
    QTest::newRow("expired, temporary cards skip plates") << true << "粤M2"
                                                          << ""
                                                          << "包月用户-已过期";
    QTest::newRow("no card keeps the remark") << false << "粤X"
                                              << ""
                                              << "typed";
}

void TestVehicleLookup::monthlyByPlate()
{
    QFETCH(bool, skipPlate);
    QFETCH(QString, plate);
    // M1 expires exactly at the clock time and still counts as valid; M2 expired one second
    // earlier, so a card only counts as expired once its expiry lies before now.
    addCard(db(), QStringLiteral("M1"), QStringLiteral("粤M1"), QStringLiteral("2024-05-03 14:00:00"));
    addCard(db(), QStringLiteral("M2"), QStringLiteral("粤M2"), QStringLiteral("2024-05-03 13:59:59"));
    Settings settings = readingSettings();
    settings.tempCardSkipsPlate = skipPlate;
    EntryForm form;
    form.plate = plate;
    form.remark = QStringLiteral("typed");

    VehicleLookup::monthlyByEntryPlate(db(), settings, m_clock, form);
    QTEST(form.cardNo, "cardNo");
    QTEST(form.remark, "remark");
    QCOMPARE(form.plate, plate);
}

void TestVehicleLookup::releaseByCardTakesTheVisitInTheLotFirst_data()
{
    QTest::addColumn<QStringList>("exits"); // of the card's visits, in ID order; "" = in the lot
    QTest::addColumn<QString>("serialNo");

    // The first C1 visit is still in the lot and is chosen over the newer, released one.
    QTest::newRow("in the lot before newer released")
        << QStringList {u""_s, u"2024-05-02 10:00:00"_s} << "000001";
    // Two C1 visits are still in the lot: the newer one, serial 000002, wins over the first.
    QTest::newRow("newest of two in the lot")
        << QStringList {u""_s, u""_s, u"2024-05-02 10:00:00"_s} << "000002";
    // No C1 visit is in the lot, so the one with the earliest exit, 2024-05-01 10:00, is taken,
    // which is the second one added.
    QTest::newRow("none in the lot: earliest exit")
        << QStringList {u"2024-05-02 10:00:00"_s, u"2024-05-01 10:00:00"_s, u"2024-05-02 11:00:00"_s}
        << "000002";
}

void TestVehicleLookup::releaseByCardTakesTheVisitInTheLotFirst()
{
    QFETCH(QStringList, exits);
    for (const QString &exit : exits)
        addVisit(db(),
                 {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"), exit});
    // A visit with another card in the lot, which the card lookup must pass over.
    addVisit(db(), {QStringLiteral("C2"), QStringLiteral("粤B2"), QStringLiteral("2024-05-01 08:00:00"), {}});

    ReleaseForm form;
    ConfirmBox box;
    // The card is typed in lower case; form.cardNo then shows the stored C1.
    const auto result = VehicleLookup::readcardata(db(), readingSettings(), m_clock, form, box,
                                                   QStringLiteral("c1"), Key::CardNo);
    QVERIFY(result.found);
    QTEST(form.serialNo, "serialNo");
    QCOMPARE(form.cardNo, QStringLiteral("C1"));
}

void TestVehicleLookup::releaseFillsTheFormAndComputesTheFee()
{
    // A visit still in the lot, so the release lookup also works out the fee up to the clock time.
    addVisit(db(), {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"), {}});
    ReleaseForm form;
    form.plate = QStringLiteral("粤B1");
    ConfirmBox box;
    const auto result
        = VehicleLookup::readcardata(db(), readingSettings(), m_clock, form, box, form.plate, Key::Plate);
    QVERIFY(result.found);
    QVERIFY(result.feeComputed);
    // The free time and prices are what the lookup read for this 小车 visit; the exit time stays
    // empty because the car has not left.
    QCOMPARE(result.unitFreeTime, 15);
    QCOMPARE(result.unitFreeTimeTip, QStringLiteral("15"));
    QCOMPARE(form.serialNo, QStringLiteral("000001"));
    QCOMPARE(form.vehicleType, QStringLiteral("小车"));
    QCOMPARE(form.ownerUnit, QStringLiteral("本单位"));
    QCOMPARE(form.hourPrice, QStringLiteral("5"));
    QCOMPARE(form.dayPrice, QStringLiteral("30"));
    QCOMPARE(form.basePrice, QStringLiteral("10"));
    QCOMPARE(form.entryTime, QStringLiteral("2024-05-01 08:00:00"));
    QCOMPARE(form.exitTime, QString());
    // The fee of the stay so far, as the computation gives it for the same visit.
    ReleaseForm expected;
    expected.plate = form.plate;
    expected.cardNo = form.cardNo;
    expected.entryTime = QStringLiteral("2024-05-01 08:00:00");
    expected.hourPrice = QStringLiteral("5");
    expected.dayPrice = QStringLiteral("30");
    expected.basePrice = QStringLiteral("10");
    // Filled by hand with the same entry time and prices and no custom fee, so the fee computation
    // must give the same days and total that readcardata put on the form.
    expected.customFee = QStringLiteral("0");
    ConfirmBox expectedBox;
    FeeComputation::shijian(db(), readingSettings(), m_clock, expected, expectedBox);
    QVERIFY(!expected.total.isEmpty());
    QCOMPARE(form.days, expected.days);
    QCOMPARE(form.total, expected.total);
}

void TestVehicleLookup::releasedVisitShowsWhatWasStored_data()
{
    // Key is stored as an int in the data table and turned back with Key(key).
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("by plate") << int(Key::Plate) << "粤B1";
    QTest::newRow("by serial") << int(Key::Serial) << "1";
    // Serial 1 with or without leading zeros names the same visit.
    QTest::newRow("by serial with zeros") << int(Key::Serial) << "000001";
    QTest::newRow("by card") << int(Key::CardNo) << "C1";
}

void TestVehicleLookup::releasedVisitShowsWhatWasStored()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    // A visit that has left: 08:00 to 15:00, seven hours.
    addVisit(db(),
             {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"),
              QStringLiteral("2024-05-01 15:00:00")});
    ReleaseForm form;
    form.plate = QStringLiteral("粤B1");
    ConfirmBox box;
    const auto result
        = VehicleLookup::readcardata(db(), readingSettings(), m_clock, form, box, value, Key(key));
    QVERIFY(result.found);
    // A released visit is shown with the figures stored for it; no fee is computed again.
    QVERIFY(!result.feeComputed);
    QCOMPARE(form.exitTime, QStringLiteral("2024-05-01 15:00:00"));
    QCOMPARE(form.hours, QStringLiteral("7"));
    QCOMPARE(form.days, QStringLiteral("2"));
    QCOMPARE(form.total, QStringLiteral("40"));
    // Paid and due amounts land in the confirm box, not in the form.
    QCOMPARE(box.amountPaid, QStringLiteral("40"));
    QCOMPARE(box.amountDue, QStringLiteral("35"));
}

void TestVehicleLookup::releaseFindsNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("formPlate");
    QTest::newRow("unknown card") << int(Key::CardNo) << "C9"
                                  << "";
    QTest::newRow("quote in the card") << int(Key::CardNo) << "C1'--"
                                       << "";
    // The plate key finds nothing while the plate on the form is blank, even though the value
    // names a plate in the lot.
    QTest::newRow("blank plate on the page") << int(Key::Plate) << "粤B1"
                                             << "  ";
    QTest::newRow("quote in the plate") << int(Key::Plate) << "粤B1' or ''='"
                                        << "粤B1' or ''='";
    // A serial that does not parse as a number matches nothing.
    QTest::newRow("serial that is no number") << int(Key::Serial) << "1 or 1=1"
                                              << "";
    QTest::newRow("unknown serial") << int(Key::Serial) << "99"
                                    << "";
}

void TestVehicleLookup::releaseFindsNothing()
{
    QFETCH(int, key);
    QFETCH(QString, value);
    QFETCH(QString, formPlate);
    addVisit(db(), {QStringLiteral("C1"), QStringLiteral("粤B1"), QStringLiteral("2024-05-01 08:00:00"), {}});
    ReleaseForm form;
    form.plate = formPlate;
    form.remark = QStringLiteral("kept");
    ConfirmBox box;
    const auto result
        = VehicleLookup::readcardata(db(), readingSettings(), m_clock, form, box, value, Key(key));
    // A miss leaves the typed remark in place and no serial on the form.
    QVERIFY(!result.found);
    QCOMPARE(form.remark, QStringLiteral("kept"));
    QCOMPARE(form.serialNo, QString());
}

QTEST_GUILESS_MAIN(TestVehicleLookup)
#include "tst_VehicleLookup.moc"
