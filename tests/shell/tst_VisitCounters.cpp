/*
 * Checks the three VisitCounters figures at the edges of the month and of the day. Each row stores
 * one visit in a fresh fixture and compares this month's count, today's entries and today's exits
 * for a given now. The rows show that the month's start is excluded while the day's start is
 * included. They also show that the month follows the entry time, not the exit time.
 */
#include "ShellFixture.h"

#include "shell/VisitCounters.h"

#include <QTest>

class tst_VisitCounters : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
};

void tst_VisitCounters::counts_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("entry");
    // A null QVariant stands for a car still in the lot, with no exit time.
    QTest::addColumn<QVariant>("exit");
    QTest::addColumn<qint64>("month");
    QTest::addColumn<qint64>("enteredToday");
    QTest::addColumn<qint64>("leftToday");

    const QDateTime firstOfMay(QDate(2024, 5, 1), QTime(10, 0));
    const QDateTime midMay(QDate(2024, 5, 15), QTime(9, 0));
    const QVariant stillIn;
    // Entry exactly at midnight on the first gives month 0 but today 1: the month bound is
    // exclusive, the day bound inclusive.
    QTest::newRow("entry at midnight of the 1st is not this month's")
        << firstOfMay << "2024-05-01 00:00:00" << stillIn << 0LL << 1LL << 0LL;
    QTest::newRow("one second later it is")
        << firstOfMay << "2024-05-01 00:00:01" << stillIn << 1LL << 1LL << 0LL;
    // The last second of the previous month falls in neither window.
    QTest::newRow("last second of the month before")
        << firstOfMay << "2024-04-30 23:59:59" << stillIn << 0LL << 0LL << 0LL;
    QTest::newRow("entry at midnight today counts for today")
        << midMay << "2024-05-15 00:00:00" << stillIn << 1LL << 1LL << 0LL;
    QTest::newRow("yesterday's last second does not")
        << midMay << "2024-05-14 23:59:59" << stillIn << 1LL << 0LL << 0LL;
    // An exit at exactly midnight counts for today, so the exit bound is inclusive as well.
    QTest::newRow("left at midnight today")
        << midMay << "2024-05-14 20:00:00" << QVariant(QStringLiteral("2024-05-15 00:00:00")) << 1LL << 0LL
        << 1LL;
    QTest::newRow("left yesterday") << midMay << "2024-05-14 20:00:00"
                                    << QVariant(QStringLiteral("2024-05-14 23:59:59")) << 1LL << 0LL << 0LL;
    // The exit in January does not make the month count 1, so the month is judged by entry; the
    // case also crosses the year.
    QTest::newRow("new year: December is last month")
        << QDateTime(QDate(2025, 1, 1), QTime(8, 0)) << "2024-12-31 23:00:00"
        << QVariant(QStringLiteral("2025-01-01 07:00:00")) << 0LL << 0LL << 1LL;
}

void tst_VisitCounters::counts()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, entry);
    QFETCH(QVariant, exit);
    QFETCH(qint64, month);
    QFETCH(qint64, enteredToday);
    QFETCH(qint64, leftToday);

    // A fresh fixture per row means the counts reflect only the one visit added.
    ShellFixture f;
    ShellFixture::addVisit(f.db(), entry, exit);
    QCOMPARE(VisitCounters::thisMonth(f.db(), now), month);
    QCOMPARE(VisitCounters::enteredToday(f.db(), now), enteredToday);
    QCOMPARE(VisitCounters::leftToday(f.db(), now), leftToday);
}

QTEST_GUILESS_MAIN(tst_VisitCounters)
#include "tst_VisitCounters.moc"
