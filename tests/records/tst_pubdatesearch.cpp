/*
 * Drives the TPubDateSearch window over a shell fixture with a fixed clock, two units and four
 * visits inserted by init: two that left in the clock's month, one that left the month before and
 * one still in the lot. Each test finds the window's widgets by object name, changes them, and
 * checks either the widget state after showCombined or showReport, or the statement and parameters
 * the window sends through ShellRequests::queryResultRequested, which it runs against the
 * fixture's database. init and cleanup give every test a fresh fixture and window, destroying the
 * window before the fixture.
 */
#include "VisitRows.h"
#include "records/TPubDateSearch.h"
#include "shell/ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

class tst_PubDateSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensAfresh();
    void boxesExcludeEachOther();
    void defaultsListThisMonthsExits();
    void reportsSetTheTitleAndOfferTheirTable_data();
    void reportsSetTheTitleAndOfferTheirTable();

private:
    // Looks widgets up by object name among the window's descendants, so the tests depend on those
    // names.
    template<typename T>
    T *child(const char *name)
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QStringList requestedPlates(const QList<QVariant> &request);

    std::unique_ptr<ShellFixture> m_fixture;
    // Built from the fixture's context, which is why cleanup resets it first.
    std::unique_ptr<TPubDateSearch> m_window;
};

void tst_PubDateSearch::init()
{
    m_fixture = std::make_unique<ShellFixture>();
    // The fixed clock decides which visits count as this month's and sets the default date range.
    m_fixture->clock.set(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    Db &db = m_fixture->db();
    db.execute(
        u"insert into 单位表(车属单位,免费时长,车位信息) values('甲单位',0,'Z区'),('乙单位',0,'A区')"_s);
    const QVariant none;
    // Only the last visit lacks its final three values, and it is the one the in-lot search
    // returns.
    const VisitRow rows[] = {
        {u"今天走"_s,
         u"小车"_s,
         {},
         {},
         {},
         u"2024-06-15 08:00:00"_s,
         u"2024-06-15 09:00:00"_s,
         10,
         u"admin"_s},
        {u"一号走"_s,
         u"摩托"_s,
         {},
         {},
         {},
         u"2024-05-31 08:00:00"_s,
         u"2024-06-01 09:00:00"_s,
         5,
         u"张三"_s},
        {u"上月走"_s,
         u"小车"_s,
         {},
         {},
         {},
         u"2024-05-20 08:00:00"_s,
         u"2024-05-20 09:00:00"_s,
         7,
         u"admin"_s},
        {u"还在场"_s, u"小车"_s, {}, {}, {}, u"2024-06-10 08:00:00"_s, none, none, none},
    };
    for (const VisitRow &row : rows)
        row.insert(db);
    m_window = std::make_unique<TPubDateSearch>(m_fixture->context);
}

void tst_PubDateSearch::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

QStringList tst_PubDateSearch::requestedPlates(const QList<QVariant> &request)
{
    // The signal's arguments are the title, the statement and its parameters; the plates are
    // sorted so the statement's row order does not matter.
    DbRows rows = m_fixture->db().exec(request.at(1).toString(), request.at(2).value<SqlParams>());
    QStringList plates;
    while (rows.next())
        plates.append(rows.value(u"车牌号"_s).toString());
    plates.sort();
    return plates;
}

void tst_PubDateSearch::opensAfresh()
{
    m_window->showCombined();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), u"综 合 查 询"_s);
    const QStringList units = itemsOf(child<QComboBox>("unitChoice"));
    QCOMPARE(units.first(), u"全部"_s);
    QVERIFY(units.contains(u"甲单位"_s));
    QStringList rest = units.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    // Units after the leading "全部" must be in locale-aware order.
    QCOMPARE(rest, sorted);
    QCOMPARE(itemsOf(child<QComboBox>("monthlyChoice")), (QStringList {u"否"_s, u"全部"_s, u"是"_s}));

    // Change every filter, close, add a unit and move the clock into the next month, then reopen:
    // the window must start afresh rather than keep its state.
    child<QComboBox>("unitChoice")->setCurrentText(u"甲单位"_s);
    child<QComboBox>("typeChoice")->setCurrentText(u"摩托"_s);
    child<QDateEdit>("startDate")->setDate(QDate(2020, 1, 1));
    child<QCheckBox>("inLotBox")->setChecked(true);
    m_window->close();
    m_fixture->db().execute(u"insert into 单位表(车属单位,免费时长,车位信息) values('丙单位',0,'')"_s);
    m_fixture->clock.set(QDateTime(QDate(2024, 7, 2), QTime(9, 0)));
    m_window->showCombined();

    for (const char *name : {"unitChoice", "typeChoice", "spaceChoice", "monthlyChoice"})
        QCOMPARE(child<QComboBox>(name)->currentText(), u"全部"_s);
    QVERIFY(itemsOf(child<QComboBox>("unitChoice")).contains(u"丙单位"_s));
    // The start date becomes the first of the clock's month and the end date the day after the
    // clock's date.
    QCOMPARE(child<QDateEdit>("startDate")->date(), QDate(2024, 7, 1));
    QCOMPARE(child<QDateEdit>("endDate")->date(), QDate(2024, 7, 3));
    QVERIFY(!child<QCheckBox>("inLotBox")->isChecked());
    QVERIFY(child<QCheckBox>("leftBox")->isChecked());
}

void tst_PubDateSearch::boxesExcludeEachOther()
{
    m_window->showCombined();
    auto *inLot = child<QCheckBox>("inLotBox");
    auto *left = child<QCheckBox>("leftBox");
    // The two boxes act as exclusive options that can also both be cleared.
    inLot->click();
    QVERIFY(inLot->isChecked() && !left->isChecked());
    left->click();
    QVERIFY(!inLot->isChecked() && left->isChecked());
    left->click();
    QVERIFY(!inLot->isChecked() && !left->isChecked());
}

void tst_PubDateSearch::defaultsListThisMonthsExits()
{
    QSignalSpy requests(&m_fixture->context.requests(), &ShellRequests::queryResultRequested);
    m_window->showCombined();
    child<QPushButton>("runButton")->click();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).toString(), u"综 合 查 询"_s);
    // With default filters only the visits that left in the clock's month are listed, not the
    // earlier exit or the visit still in the lot.
    QCOMPARE(requestedPlates(requests.first()), (QStringList {u"一号走"_s, u"今天走"_s}));
    QVERIFY(m_window->isVisible()); // stays open for the next query

    // Ticking the in-lot box switches the list to the visit that has not left.
    child<QCheckBox>("inLotBox")->click();
    child<QPushButton>("runButton")->click();
    QCOMPARE(requestedPlates(requests.last()), QStringList {u"还在场"_s});
}

void tst_PubDateSearch::reportsSetTheTitleAndOfferTheirTable_data()
{
    QTest::addColumn<CombinedQuery::Grouping>("grouping");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    // Each expected row is group|count|sum over the default range, so only this month's two exits
    // count.
    QTest::newRow("收费统计表: per operator") << CombinedQuery::Grouping::ByOperator << u"收费统计表"_s
                                              << QStringList {u"admin|1|10"_s, u"张三|1|5"_s};
    QTest::newRow("月份统计表: per vehicle type") << CombinedQuery::Grouping::ByVehicleType << u"车型统计表"_s
                                                  << QStringList {u"小车|1|10"_s, u"摩托|1|5"_s};
}

void tst_PubDateSearch::reportsSetTheTitleAndOfferTheirTable()
{
    QFETCH(CombinedQuery::Grouping, grouping);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);

    QSignalSpy requests(&m_fixture->context.requests(), &ShellRequests::queryResultRequested);
    m_window->showCombined();
    // The grouped button is hidden in the combined view and shown once a report is chosen.
    QVERIFY(!child<QPushButton>("groupedButton")->isVisible());
    m_window->showReport(grouping);
    QCOMPARE(child<QLabel>("titlePanel")->text(), title);
    QVERIFY(child<QPushButton>("groupedButton")->isVisible());

    child<QPushButton>("groupedButton")->click();
    QCOMPARE(requests.size(), 1);
    // The request carries the report's title.
    QCOMPARE(requests.first().at(0).toString(), title);
    DbRows result
        = m_fixture->db().exec(requests.first().at(1).toString(), requests.first().at(2).value<SqlParams>());
    QStringList actual;
    while (result.next())
        actual.append(u"%1|%2|%3"_s.arg(result.text(0), result.text(1), result.text(2)));
    actual.sort();
    QCOMPARE(actual, rows);

    // "综合查询" afterwards keeps the title the report set.
    m_window->close();
    // Reopening the combined view does not reset the title the report set.
    m_window->showCombined();
    QCOMPARE(child<QLabel>("titlePanel")->text(), title);
}

QTEST_MAIN(tst_PubDateSearch)
#include "tst_pubdatesearch.moc"
