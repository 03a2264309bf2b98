/*
 * Table-driven checks of PlateHelp::suggest, which takes a typed plate and the plates in the lot
 * and returns the lot plates one slip away: a look-alike character, or one character dropped or
 * inserted, with case and trailing blanks ignored. Each expected list is in the order suggest must
 * return; the plate equal to the typed one is left out and duplicates collapse to one entry. A
 * second test bounds the time taken over a lot of 5000 plates.
 */
#include "entry/PlateHelp.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPlateHelp : public QObject
{
    Q_OBJECT

private slots:
    void suggest_data();
    void suggest();
    void thousandsInTheLotStayCheap();
};

void TestPlateHelp::suggest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("inLot");
    QTest::addColumn<QStringList>("expected");

    const QStringList lot {u"粤B12345"_s, u"粤B1234S"_s, u"粤BO2345"_s, u"京A88888"_s, u"粤B2345"_s};
    // 粤BO2345 comes first as the letter O, then 粤B12345 with one digit changed, then 粤B2345 with
    // the 0 dropped.
    QTest::newRow("letter O typed as zero")
        << u"粤B02345"_s << lot << QStringList {u"粤BO2345"_s, u"粤B12345"_s, u"粤B2345"_s};
    QTest::newRow("look-alike before other slip")
        << u"粤B12346"_s << lot << QStringList {u"粤B12345"_s, u"粤B1234S"_s};
    QTest::newRow("Z read for 2") << u"粤B1Z345"_s << lot << QStringList {u"粤B12345"_s};
    QTest::newRow("character dropped") << u"粤B1245"_s << lot << QStringList {u"粤B12345"_s};
    QTest::newRow("character inserted") << u"粤B123345"_s << lot << QStringList {u"粤B12345"_s};
    QTest::newRow("lower case compares as upper") << u"京a8888b"_s << lot << QStringList {u"京A88888"_s};
    QTest::newRow("trailing blank") << u"京A88888 "_s << lot << QStringList {u"京A88888"_s};
    QTest::newRow("two slips is too far") << u"粤B99945"_s << lot << QStringList {};
    QTest::newRow("the plate itself is not proposed")
        << u"粤b12345"_s << QStringList {u"粤B12345"_s} << QStringList {};
    QTest::newRow("one entry per plate")
        << u"粤B1234"_s << QStringList {u"粤B12345"_s, u"粤B12345"_s} << QStringList {u"粤B12345"_s};
    QTest::newRow("empty lot") << u"粤B12345"_s << QStringList {} << QStringList {};
}

void TestPlateHelp::suggest()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, inLot);
    QTEST(PlateHelp::suggest(typed, inLot), "expected");
}

void TestPlateHelp::thousandsInTheLotStayCheap()
{
    QStringList lot;
    for (int i = 0; i < 5000; ++i)
        lot.append(u"粤B%1"_s.arg(i * 7, 5, 10, QLatin1Char('0')));
    QElapsedTimer timer;
    timer.start();
    // Typed with the letter O where 00007 has a zero, so the look-alike match must head the list.
    const QStringList found = PlateHelp::suggest(u"粤B000O7"_s, lot);
    // A keystroke's worth of time even on a slow station.
    QVERIFY2(timer.elapsed() < 50, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!found.isEmpty());
    QCOMPARE(found.first(), u"粤B00007"_s);
}

QTEST_GUILESS_MAIN(TestPlateHelp)
#include "tst_PlateHelp.moc"
