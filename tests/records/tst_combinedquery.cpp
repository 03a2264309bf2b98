/*
 * Tests CombinedQuery, which builds the detail and grouped statements and the drop-down choices
 * for querying visits by date window, unit, type, space and monthly card. init() makes a fresh
 * TestDatabase and adds seven visits, A to G, placed around a fixed today of 15 June 2024. Each
 * detail row runs its statement and compares the sorted plates from platesOf. Each grouped row
 * compares "key|count|total" lines from groupedRows. Filters start from defaults() and are changed
 * through with(), so each data row states only how it differs.
 */
#include "VisitRows.h"
#include "records/CombinedQuery.h"
#include "support/TestDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Filters = CombinedQuery::Filters;

// Filters travels in QTest data columns, which need it registered as a metatype.
Q_DECLARE_METATYPE(CombinedQuery::Filters)

namespace {

// All is kept as a string so the choice lists can be compared as QStringLists.
const QString All = CombinedQuery::All.toString();

// Today is 15 June 2024; the window's defaults are 1 June to 16 June.
Filters defaults()
{
    Filters filters;
    // For 15 June the start is the 1st of the month and the end is the next day, 16 June.
    filters.start = CombinedQuery::defaultStart(QDate(2024, 6, 15));
    filters.end = CombinedQuery::defaultEnd(QDate(2024, 6, 15));
    return filters;
}

Filters with(const std::function<void(Filters &)> &change)
{
    Filters filters = defaults();
    change(filters);
    return filters;
}

void addVisits(Db &db)
{
    // An invalid QVariant leaves the column NULL in VisitRow::insert.
    const QVariant none;
    // A: left today, B: left on the 1st at midnight, C: left in May,
    // D: entered this month and still in, E: entered in May and still in,
    // F: left this month, another unit, type, space, monthly card, operator,
    // G: left this month with every text column NULL.
    const VisitRow rows[] = {
        {u"A"_s, u"小车"_s, u"本单位"_s, u"A区01"_s, u"否"_s, u"2024-06-15 08:00:00"_s,
         u"2024-06-15 23:59:59"_s, 10, u"admin"_s},
        {u"B"_s, u"小车"_s, u"本单位"_s, u"A区01"_s, u"否"_s, u"2024-05-31 22:00:00"_s,
         u"2024-06-01 00:00:00"_s, 5, u"admin"_s},
        {u"C"_s, u"小车"_s, u"本单位"_s, u"A区01"_s, u"否"_s, u"2024-05-30 08:00:00"_s,
         u"2024-05-31 23:59:59"_s, 7, u"admin"_s},
        {u"D"_s, u"小车"_s, u"本单位"_s, u"A区01"_s, u"否"_s, u"2024-06-10 08:00:00"_s, none, none, none},
        {u"E"_s, u"小车"_s, u"本单位"_s, u"A区01"_s, u"否"_s, u"2024-05-20 08:00:00"_s, none, none, none},
        {u"F"_s, u"摩托"_s, u"外单位"_s, u"B区02"_s, u"是"_s, u"2024-06-02 08:00:00"_s,
         u"2024-06-02 09:00:00"_s, 3, u"张三"_s},
        {u"G"_s, none, none, none, none, u"2024-06-03 08:00:00"_s, u"2024-06-03 09:00:00"_s, none, none},
    };
    for (const VisitRow &row : rows)
        row.insert(db);
}

QString platesOf(Db &db, const CombinedQuery::Statement &statement)
{
    DbRows rows = db.exec(statement.sql, statement.params);
    QStringList plates;
    while (rows.next())
        plates.append(rows.value(QStringLiteral("车牌号")).toString());
    plates.sort();
    // The sorted plates are joined with commas; with no match the result is empty, which compares
    // equal to QString().
    return plates.join(QLatin1Char(','));
}

QStringList groupedRows(Db &db, const CombinedQuery::Statement &statement)
{
    DbRows rows = db.exec(statement.sql, statement.params);
    QStringList result;
    while (rows.next())
        result.append(QStringLiteral("%1|%2|%3").arg(rows.text(0), rows.text(1), rows.text(2)));
    return result;
}

} // namespace

class tst_CombinedQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void conditions_data();
    void conditions();
    void quotesAreValues();
    void grouped_data();
    void grouped();
    void choicesSortedAfterAll();
    void defaultDates();

private:
    std::unique_ptr<TestDatabase> m_database;
};

void tst_CombinedQuery::init()
{
    m_database = std::make_unique<TestDatabase>(TestDatabase::WithInitialRows);
    addVisits(m_database->db());
}

void tst_CombinedQuery::cleanup()
{
    m_database.reset();
}

void tst_CombinedQuery::conditions_data()
{
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<QString>("plates");

    // The window runs from 1 June 00:00 to 16 June 00:00. A (left 23:59:59 on the 15th) and B
    // (left exactly at the start) are in. C left in May, and D and E are still in the lot.
    QTest::newRow("defaults: left since the 1st, today included") << defaults() << u"A,B,F,G"_s;
    // With both boxes off, the exit window still applies, so the result is the same as the
    // defaults.
    QTest::newRow("both boxes unticked: still the exit window, no vehicle in the lot")
        << with([](Filters &f) { f.left = false; }) << u"A,B,F,G"_s;
    QTest::newRow("in the lot: entered within the window and not left") << with([](Filters &f) {
        f.left = false;
        f.inLot = true;
    }) << u"D"_s;
    // With the in-lot box on, the dates bound the entry time instead: moving the start to 1 May
    // adds E.
    QTest::newRow("in the lot over May: the entry window") << with([](Filters &f) {
        f.left = false;
        f.inLot = true;
        f.start = QDate(2024, 5, 1);
    }) << u"D,E"_s;
    // Both ends are midnights and both are inclusive: B left exactly at 1 June 00:00:00 and is in,
    // while A, F and G left later than that.
    QTest::newRow("end at midnight leaves its own day out") << with([](Filters &f) {
        f.start = QDate(2024, 5, 31);
        f.end = QDate(2024, 6, 1);
    }) << u"B,C"_s;
    QTest::newRow("unit") << with([](Filters &f) { f.unit = u"外单位"_s; }) << u"F"_s;
    // G's NULL type is not 小车, so it drops out along with the motorbike F.
    QTest::newRow("type") << with([](Filters &f) { f.type = u"小车"_s; }) << u"A,B"_s;
    QTest::newRow("space") << with([](Filters &f) { f.space = u"A区01"_s; }) << u"A,B"_s;
    QTest::newRow("monthly yes") << with([](Filters &f) { f.monthly = u"是"_s; }) << u"F"_s;
    QTest::newRow("monthly no") << with([](Filters &f) { f.monthly = u"否"_s; }) << u"A,B"_s;
    QTest::newRow("all four together") << with([](Filters &f) {
        f.unit = u"本单位"_s;
        f.type = u"小车"_s;
        f.space = u"A区01"_s;
        f.monthly = u"否"_s;
    }) << u"A,B"_s;
    // An empty unit is bound as a value rather than read as "no filter", and G's NULL unit does
    // not match it either.
    QTest::newRow("an empty unit is a value: it matches nothing")
        << with([](Filters &f) { f.unit = QString(); }) << QString();
    QTest::newRow("a unit no visit has") << with([](Filters &f) { f.unit = u"无此单位"_s; }) << QString();
}

void tst_CombinedQuery::conditions()
{
    QFETCH(Filters, filters);
    QFETCH(QString, plates);
    QCOMPARE(platesOf(m_database->db(), CombinedQuery::details(filters)), plates);
}

// Texts from the drop-downs are bound: a quote or a LIKE wild card is only a character.
void tst_CombinedQuery::quotesAreValues()
{
    // A unit containing a quote, an ampersand, % and _ must find exactly its own visit.
    VisitRow {
        u"H"_s, u"小车"_s, u"O'Brien & 50%_"_s, {}, {}, u"2024-06-04 08:00:00"_s, u"2024-06-04 09:00:00"_s,
        1,      u"admin"_s}
        .insert(m_database->db());
    QCOMPARE(platesOf(m_database->db(),
                      CombinedQuery::details(with([](Filters &f) { f.unit = u"O'Brien & 50%_"_s; }))),
             u"H"_s);
    // This text would widen an unbound condition; bound as a value, it finds nothing.
    QCOMPARE(
        platesOf(m_database->db(), CombinedQuery::details(with([](Filters &f) { f.unit = u"' or ''='"_s; }))),
        QString());
}

void tst_CombinedQuery::grouped_data()
{
    QTest::addColumn<CombinedQuery::Grouping>("grouping");
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<QStringList>("rows");

    // G's NULL releaser forms one group with an empty key, a count of 1 and a total of 0.
    QTest::newRow("by operator, the NULL releaser as one empty group")
        << CombinedQuery::Grouping::ByOperator << defaults()
        << QStringList {u"admin|2|15"_s, u"|1|0"_s, u"张三|1|3"_s};
    QTest::newRow("by vehicle type") << CombinedQuery::Grouping::ByVehicleType << defaults()
                                     << QStringList {u"|1|0"_s, u"小车|2|15"_s, u"摩托|1|3"_s};
    // The in-lot and left boxes do not affect grouping: A and B are still counted (10 + 5 = 15),
    // while the unit filter removes F and G.
    QTest::newRow("the boxes do not matter; the unit does")
        << CombinedQuery::Grouping::ByVehicleType << with([](Filters &f) {
               f.inLot = true;
               f.left = false;
               f.unit = u"本单位"_s;
           })
        << QStringList {u"小车|2|15"_s};
}

void tst_CombinedQuery::grouped()
{
    QFETCH(CombinedQuery::Grouping, grouping);
    QFETCH(Filters, filters);
    QFETCH(QStringList, rows);
    QStringList actual = groupedRows(m_database->db(), CombinedQuery::grouped(grouping, filters));
    actual.sort(); // the engines order Chinese text differently
    QCOMPARE(actual, rows);
}

void tst_CombinedQuery::choicesSortedAfterAll()
{
    Db &db = m_database->db();
    // The two tables are emptied so that the choices come only from the rows inserted below.
    db.execute(u"delete from 单位表"_s);
    db.execute(u"delete from 类别表"_s);
    for (const auto &[unit, space] : {std::pair {u"b单位"_s, u"Z9"_s}, std::pair {u"a单位"_s, u"A1"_s},
                                      std::pair {u"b单位"_s, u"M5"_s}}) {
        db.execute(u"insert into 单位表(车属单位,免费时长,车位信息) values(:u,0,:s)"_s,
                   {{u":u"_s, unit}, {u":s"_s, space}});
    }
    for (const QString &type : {u"货车"_s, u"大车"_s, u"Bus"_s})
        db.execute(u"insert into 类别表(类别,时价,基价) values(:t,1,1)"_s, {{u":t"_s, type}});

    const CombinedQuery::Choices choices = CombinedQuery::choices(db);
    // Units keep their duplicate entry and are sorted after All.
    QCOMPARE(choices.units, (QStringList {All, u"a单位"_s, u"b单位"_s, u"b单位"_s}));
    QCOMPARE(choices.spaces, (QStringList {All, u"A1"_s, u"M5"_s, u"Z9"_s}));
    QCOMPARE(choices.types.first(), All);
    // Types mix Latin and Chinese names, so only All's place and the count are checked.
    QCOMPARE(choices.types.size(), 4);
    // Monthly choices are a fixed list with All in the middle.
    QCOMPARE(choices.monthly, (QStringList {u"否"_s, All, u"是"_s}));
}

void tst_CombinedQuery::defaultDates()
{
    QCOMPARE(CombinedQuery::defaultStart(QDate(2024, 12, 31)), QDate(2024, 12, 1));
    // An end date of 31 December rolls over into the next year.
    QCOMPARE(CombinedQuery::defaultEnd(QDate(2024, 12, 31)), QDate(2025, 1, 1));
}

QTEST_GUILESS_MAIN(tst_CombinedQuery)
#include "tst_combinedquery.moc"
