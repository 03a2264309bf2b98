/*
 * Checks the statistics queries against a fixed clock. windowStart is checked against a table of
 * calendar dates. run is checked against a schema-only database of eleven visits placed on both
 * sides of each window's first day. With Now on 15 May 2024, the windows open on 11 May 2024
 * (days), 16 March 2024 (months) and 15 June 2022 (years). Each result is compared as a whole
 * list, so labels, order and sums all matter, and a period with no exits must give no bar.
 */
#include "VisitRows.h"
#include "records/Statistics.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Kind = Statistics::Kind;
using Bars = QList<Statistics::Bar>;

namespace {

// 15 May 2024, afternoon.
const QDateTime Now(QDate(2024, 5, 15), QTime(16, 30));

void addVisits(Db &db)
{
    // A default QVariant writes NULL instead of an empty string; G's NULL type and H's empty type
    // show that both end up under one label.
    const QVariant none;
    const VisitRow rows[] = {
        // Exits around the day window's start (11 May 00:00).
        {u"A"_s, u"小车"_s, u"本单位"_s, {}, {}, u"2024-05-10 20:00:00"_s, u"2024-05-10 23:59:59"_s, 100, {}},
        {u"B"_s, u"小车"_s, u"本单位"_s, {}, {}, u"2024-05-10 20:00:00"_s, u"2024-05-11 00:00:00"_s, 5, {}},
        {u"C"_s, u"摩托"_s, u"外单位"_s, {}, {}, u"2024-05-13 08:00:00"_s, u"2024-05-13 09:00:00"_s, 7, {}},
        {u"D"_s, u"摩托"_s, none, {}, {}, u"2024-05-15 08:00:00"_s, u"2024-05-15 09:00:00"_s, 3, {}},
        // Around the month window's start (16 March).
        {u"E"_s, u"小车"_s, u"外单位"_s, {}, {}, u"2024-03-15 10:00:00"_s, u"2024-03-15 23:00:00"_s, 40, {}},
        {u"F"_s, u"小车"_s, u"外单位"_s, {}, {}, u"2024-03-16 00:00:00"_s, u"2024-03-16 01:00:00"_s, 20, {}},
        // Around the year window's start (15 June 2022).
        {u"G"_s, none, u""_s, {}, {}, u"2022-06-14 10:00:00"_s, u"2022-06-14 23:00:00"_s, 300, {}},
        {u"H"_s, u""_s, u"本单位"_s, {}, {}, u"2022-06-15 00:00:00"_s, u"2022-06-15 08:00:00"_s, 50, {}},
        // Still in the lot, one without a type.
        {u"I"_s, u"小车"_s, u"本单位"_s, {}, {}, u"2024-05-14 08:00:00"_s, none, none, {}},
        {u"J"_s, none, none, {}, {}, u"2024-05-15 08:00:00"_s, none, none, {}},
        // Released with no amount yet: counts as a visit, adds nothing.
        {u"K"_s,
         u"摩托"_s,
         u"外单位"_s,
         {},
         {},
         u"2024-05-12 08:00:00"_s,
         u"2024-05-12 09:00:00"_s,
         none,
         {}},
    };
    for (const VisitRow &row : rows)
        row.insert(db);
}

} // namespace

class tst_Statistics : public QObject
{
    Q_OBJECT

private slots:
    void windowStart_data();
    void windowStart();
    void bars_data();
    void bars();
};

// Days go four back. Months go two back, then one day on. Years go two back, then one month on.
// The day of the month is clamped when the target month is shorter.
void tst_Statistics::windowStart_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");

    QTest::newRow("days: four back, midnight")
        << Kind::TakingsByDay << QDate(2024, 5, 15) << QDate(2024, 5, 11);
    QTest::newRow("days across a year") << Kind::TakingsByDay << QDate(2024, 1, 2) << QDate(2023, 12, 29);
    QTest::newRow("months on the 15th") << Kind::TakingsByMonth << QDate(2024, 5, 15) << QDate(2024, 3, 16);
    QTest::newRow("months: 31 March back to 31 January")
        << Kind::TakingsByMonth << QDate(2024, 3, 31) << QDate(2024, 2, 1);
    // Two months back from 30 April 2024 is 29 February, and a day on gives 1 March. The 2023 row
    // reaches the same date through 28 February.
    QTest::newRow("months: 30 April back to the end of February")
        << Kind::EntriesByUnitMonths << QDate(2024, 4, 30) << QDate(2024, 3, 1);
    QTest::newRow("months: 30 April back to 28 February in a common year")
        << Kind::EntriesByUnitMonths << QDate(2023, 4, 30) << QDate(2023, 3, 1);
    QTest::newRow("months across a year")
        << Kind::TakingsByMonth << QDate(2024, 1, 10) << QDate(2023, 11, 11);
    QTest::newRow("years on 15 May") << Kind::TakingsByYear << QDate(2024, 5, 15) << QDate(2022, 6, 15);
    // Two years back from 29 February 2024 clamps to 28 February 2022, so a month on gives 28
    // March, not 29.
    QTest::newRow("years: 29 February to 28 February, then a month on")
        << Kind::EntriesByUnitYears << QDate(2024, 2, 29) << QDate(2022, 3, 28);
    QTest::newRow("years: 31 December, a month on is January")
        << Kind::TakingsByYear << QDate(2024, 12, 31) << QDate(2023, 1, 31);
    QTest::newRow("years: 31 January, a month on clamps to February")
        << Kind::TakingsByYear << QDate(2024, 1, 31) << QDate(2022, 2, 28);
}

void tst_Statistics::windowStart()
{
    QFETCH(Kind, kind);
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    // The clock reads the last second of the day, so only the date decides the expected start.
    QCOMPARE(Statistics::windowStart(kind, QDateTime(today, QTime(23, 59, 59))), std::optional<QDate>(start));
}

void tst_Statistics::bars_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Bars>("bars");

    // Exits are counted per type with no window: G and H make the empty bar of 2, A, B, E and F
    // make 4, and C, D and K make 3.
    QTest::newRow("left by type: NULL and empty type in one empty bar")
        << Kind::LeftByType << Bars {{u""_s, 2}, {u"小车"_s, 4}, {u"摩托"_s, 3}};
    QTest::newRow("in the lot by type") << Kind::InLotByType << Bars {{u""_s, 1}, {u"小车"_s, 1}};
    // A leaves one second before 11 May and is left out, while B, leaving at 00:00 exactly, is
    // counted. K gives a 0 bar for 12 May. Nothing exits on 14 May.
    QTest::newRow("takings by day: 11 to 15 May, days without exits have no bar")
        << Kind::TakingsByDay
        << Bars {{u"2024-05-11"_s, 5}, {u"2024-05-12"_s, 0}, {u"2024-05-13"_s, 7}, {u"2024-05-15"_s, 3}};
    // E (15 March) is out and F (16 March 00:00) gives 20. May sums A 100, B 5, C 7 and D 3 to
    // 115, and April has no bar.
    QTest::newRow("takings by month: from 16 March")
        << Kind::TakingsByMonth << Bars {{u"2024-03"_s, 20}, {u"2024-05"_s, 115}};
    // G (14 June 2022) is out and H gives 50. 2024 adds E's 40 and F's 20 to May's 115, giving
    // 175.
    QTest::newRow("takings by year: from 15 June 2022")
        << Kind::TakingsByYear << Bars {{u"2022"_s, 50}, {u"2024"_s, 175}};
    QTest::newRow("entries by unit over the month window, not the calendar month")
        << Kind::EntriesByUnitMonths << Bars {{u""_s, 2}, {u"外单位"_s, 3}, {u"本单位"_s, 3}};
    // This window also takes in E and H, the latter entered at 15 June 2022 00:00. G, entered the
    // day before, stays out.
    QTest::newRow("entries by unit over the year window")
        << Kind::EntriesByUnitYears << Bars {{u""_s, 2}, {u"外单位"_s, 4}, {u"本单位"_s, 4}};
}

void tst_Statistics::bars()
{
    QFETCH(Kind, kind);
    QFETCH(Bars, bars);
    TestDatabase database(TestDatabase::SchemaOnly);
    addVisits(database.db());
    QCOMPARE(Statistics::run(database.db(), kind, Now), bars);
}

QTEST_GUILESS_MAIN(tst_Statistics)
#include "tst_statistics.moc"
