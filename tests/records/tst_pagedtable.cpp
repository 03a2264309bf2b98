/*
 * Exercises PagedTable, the GridModel and PagedExportSource built on it, against a test database
 * filled with generated visits. fill writes rows with a spread of repeats and NULLs and returns
 * what the grid should show. expectedOrder sorts that list in memory to predict each row's
 * position for a sort column and direction. Each test opens a table on visitQuery or on a
 * statement of its own, then checks rows, counts, footer sums, find results and held-page limits
 * against that prediction. The visit excluded by the bound :skip value is absent from both the
 * statement's result and the prediction.
 */
#include "data/Db.h"
#include "records/GridModel.h"
#include "records/PagedExportSource.h"
#include "records/PagedTable.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// A visit of the fixture, as the grid's statement selects it.
struct Visit
{
    // The tests compare against this value, which fill sets from its loop counter, so they expect
    // a fresh table to number the inserted rows 1, 2, 3 in insert order.
    qint64 id = 0;
    QString plate;
    std::optional<QString> owner; // with repeats and NULLs
    std::optional<QString> entry; // with repeats and NULLs
    std::optional<qint64> total; // negative, repeated and NULL
    QString releaser;

    QStringList cells() const
    {
        // Renders the row as the grid is expected to show it as text: a NULL becomes an empty
        // string and the total is printed in decimal, so a total of -3 reads "-3". The find and
        // export tests compare against these strings.
        return {QString::number(id),
                plate,
                owner.value_or(QString()),
                entry.value_or(QString()),
                total ? QString::number(*total) : QString(),
                releaser};
    }
};

// The list the tests page through: every visit but one, excluded by a bound value.
const QString Select
    = QStringLiteral("select ID, 车牌号, 车主名字, 进入时间, 总额, 放行员 from 数据表 where ID <> :skip");
// The bound value must equal Skipped, because fill leaves that visit out of its returned list so
// that the prediction and the statement agree.
const SqlParams Params = {{QStringLiteral(":skip"), 3}};
constexpr qint64 Skipped = 3;
// Positions of the columns in Select's list, used as column indexes into the table, the model and
// cells().
enum Column
{
    IdColumn,
    PlateColumn,
    OwnerColumn,
    EntryColumn,
    TotalColumn,
    ReleaserColumn
};

// Inserts count visits in one transaction and returns all but the skipped one, in ID order; with
// count 236 the table holds 236 rows and the list 235.
QList<Visit> fill(Db &db, int count)
{
    QList<Visit> visits;
    Transaction transaction = db.transaction();
    for (int i = 1; i <= count; ++i) {
        Visit v;
        v.id = i;
        v.plate = QStringLiteral("粤B%1").arg(i, 4, 10, QLatin1Char('0'));
        // Every ninth visit has no owner; the others cycle through 13 owner codes, e.g. visit 1
        // gets 7 % 13 = 7, written "N07".
        if (i % 9 != 0)
            v.owner = QStringLiteral("N%1").arg(i * 7 % 13, 2, 10, QLatin1Char('0'));
        // Every eleventh visit has no entry time; the others fall on one of 50 hourly slots, e.g.
        // visit 1 lands 37 * 1 % 50 = 37 hours past the base time.
        if (i % 11 != 0)
            v.entry = QDateTime(QDate(2024, 6, 3), QTime(0, 0))
                          .addSecs(3600LL * (i * 37 % 50))
                          .toString(u"yyyy-MM-dd HH:mm:ss");
        // Every fifth visit has no total; the others range from -3 to 13, e.g. visit 1 gets 13 %
        // 17 - 3 = 10, and each multiple of 17 gets -3.
        if (i % 5 != 0)
            v.total = i * 13 % 17 - 3;
        // Every fourth visit gets a different releaser, giving the search tests a word that only
        // some rows contain.
        v.releaser = i % 4 == 0 ? QStringLiteral("Zhang") : QStringLiteral("admin");
        db.execute(
            QStringLiteral("insert into 数据表(车牌号,车主名字,进入时间,总额,放行员) values(:p,:o,:e,:t,:r)"),
            {{QStringLiteral(":p"), v.plate},
             {QStringLiteral(":o"), v.owner ? QVariant(*v.owner) : QVariant()},
             {QStringLiteral(":e"), v.entry ? QVariant(*v.entry) : QVariant()},
             {QStringLiteral(":t"), v.total ? QVariant(*v.total) : QVariant()},
             {QStringLiteral(":r"), v.releaser}});
        if (v.id != Skipped)
            visits.append(v);
    }
    transaction.commit();
    return visits;
}

// NULL below every value; ties broken by the key; descending is the exact reverse.
template<typename T>
int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    // When either side is NULL: both NULL gives 0, a NULL left side -1 and a NULL right side 1,
    // which puts NULL before every value in ascending order.
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Predicts the IDs in row order for sort(column, descending). Columns other than owner, entry and
// total, including -1 and the key itself, leave c at 0 and so fall through to key order.
QList<qint64> expectedOrder(QList<Visit> visits, int column, bool descending)
{
    std::sort(visits.begin(), visits.end(), [column](const Visit &a, const Visit &b) {
        int c = 0;
        if (column == OwnerColumn)
            c = compareOptional(a.owner, b.owner);
        else if (column == EntryColumn)
            c = compareOptional(a.entry, b.entry);
        else if (column == TotalColumn)
            c = compareOptional(a.total, b.total);
        // Equal values fall back to the ID, so the order has no ties.
        return c != 0 ? c < 0 : a.id < b.id;
    });
    // Reversing the whole ascending list makes ties come out by descending ID and puts NULLs last.
    if (descending)
        std::reverse(visits.begin(), visits.end());
    QList<qint64> ids;
    for (const Visit &v : visits)
        ids.append(v.id);
    return ids;
}

// The key column is what the table locates pages by; a statement without one is paged by counting
// rows instead.
GridQuery visitQuery()
{
    GridQuery query;
    query.select = Select;
    query.params = Params;
    query.keyColumn = QStringLiteral("ID");
    return query;
}

} // namespace

class tst_PagedTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsInOrderWhateverTheWayThrough_data();
    void rowsInOrderWhateverTheWayThrough();
    void countAndSumsCoverEveryRow();
    void sumsOfNoRowsAreZero();
    void statementWithoutKeyPagesByCounting();
    void rowsDeletedAfterCountingShowEmpty();
    void find_data();
    void find();
    void exportReadsEveryRowOfTheVisibleColumns();
    void refusedStatements_data();
    void refusedStatements();
    void modelIsConsistent();
    void modelReportsAReadFailureOnce();
};

// Every order the titles give, read forwards, backwards and by jumps into unread
// stretches: each row is the one the order puts there, and only a few pages are held.
void tst_PagedTable::rowsInOrderWhateverTheWayThrough_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("walk");

    // A column of -1 asks for no sort column, so rows come in key order.
    const QList<std::pair<const char *, int>> columns = {{"key order", -1},
                                                         {"the key itself", IdColumn},
                                                         {"text with NULLs", OwnerColumn},
                                                         {"date-time with NULLs", EntryColumn},
                                                         {"number with NULLs", TotalColumn}};
    // Five orders, two directions and three walks give 30 data rows.
    for (const auto &[name, column] : columns) {
        for (bool descending : {false, true}) {
            for (const char *walk : {"forwards", "backwards", "jumps"}) {
                QTest::addRow("%s, %s, %s", name, descending ? "descending" : "ascending", walk)
                    << column << descending << QString::fromLatin1(walk);
            }
        }
    }
}

void tst_PagedTable::rowsInOrderWhateverTheWayThrough()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QString, walk);

    TestDatabase database;
    // 235 visible rows, far more than the table may hold at once, so each walk has to load and
    // drop pages.
    const QList<Visit> visits = fill(database.db(), 236);
    const QList<qint64> expected = expectedOrder(visits, column, descending);

    // The second argument is the page limit that heldPages is checked against below.
    PagedTable table(10, 4);
    table.open(database.db(), visitQuery());
    table.sort(column, descending);
    // The count must be right before any row has been read.
    QCOMPARE(table.rowCount(), expected.size());

    QList<qint64> rows;
    const qint64 n = expected.size();
    if (walk == u"forwards") {
        for (qint64 r = 0; r < n; ++r)
            rows.append(r);
    } else if (walk == u"backwards") {
        for (qint64 r = n - 1; r >= 0; --r)
            rows.append(r);
    } else {
        // Into the middle, to the end, back near the start, next to a page read
        // before, and a stretch across page boundaries.
        rows = {n / 2, n - 1, 5, n / 2 + 10, n / 3, n - 15, 2 * n / 3, 11, n / 2 - 1, n - 11, 19, 20};
        for (qint64 r = n / 4; r < n / 4 + 25; ++r)
            rows.append(r);
    }
    for (qint64 r : std::as_const(rows)) {
        // A null pointer means the row could not be given.
        const QVariantList *values = table.row(r);
        QVERIFY2(values, qPrintable(QStringLiteral("row %1 missing").arg(r)));
        QVERIFY2(values->at(IdColumn).toLongLong() == expected.at(r),
                 qPrintable(QStringLiteral("row %1: ID %2, expected %3")
                                .arg(r)
                                .arg(values->at(IdColumn).toLongLong())
                                .arg(expected.at(r))));
        // Checked after every read, so no access pattern may leave more than four pages held.
        QVERIFY(table.heldPages() <= 4);
    }
    // Positions just past either end give null rather than a row.
    QVERIFY(!table.row(n));
    QVERIFY(!table.row(-1));
}

// The footer's sums and the count come from the database, before any row is read.
void tst_PagedTable::countAndSumsCoverEveryRow()
{
    TestDatabase database;
    const QList<Visit> visits = fill(database.db(), 57);
    // The expected sum counts NULL totals as 0.
    qint64 total = 0;
    for (const Visit &v : visits) {
        total += v.total.value_or(0);
    }

    PagedTable table(10, 3);
    // Three sums and two labels: the plate's sum is expected to be dropped because the column
    // holds text, and ID's label is shown although its sum is listed first.
    table.open(database.db(), visitQuery(),
               {GridFooter::sum(QStringLiteral("总额")), GridFooter::sum(QStringLiteral("ID")),
                GridFooter::sum(QStringLiteral("车牌号")), // text: no sum
                GridFooter::label(QStringLiteral("车牌号"), QStringLiteral("小计：")),
                GridFooter::label(QStringLiteral("ID"), QStringLiteral("合计："))}); // the label wins
    // Opening counts the rows without reading any page.
    QCOMPARE(table.heldPages(), 0);
    QCOMPARE(table.rowCount(), visits.size());
    // The labels at once; the sums read every row, so only when asked for.
    QCOMPARE(table.footerText(IdColumn), QStringLiteral("合计："));
    QCOMPARE(table.footerText(TotalColumn), QString());
    // Until readSums is called, a summed column's footer is empty.
    table.readSums();
    QCOMPARE(table.footerText(TotalColumn), QString::number(total));
    QCOMPARE(table.footerText(IdColumn), QStringLiteral("合计："));
    QCOMPARE(table.footerText(PlateColumn), QStringLiteral("小计："));
    // No footer was given for the owner, so it stays empty.
    QCOMPARE(table.footerText(OwnerColumn), QString());

    QList<bool> numeric;
    for (const GridColumn &c : table.columns())
        numeric.append(c.numeric);
    // Only the ID and total columns are marked numeric.
    QCOMPARE(numeric, (QList<bool> {true, false, false, false, true, false}));

    // Rows written by another station show after a refresh, in the count and the sums.
    database.db().execute(QStringLiteral("insert into 数据表(车牌号,总额) values('粤C1', 1000)"));
    // The new row is not counted until refresh, so the count is the one taken at the last read.
    QCOMPARE(table.rowCount(), visits.size());
    table.refresh();
    QCOMPARE(table.rowCount(), visits.size() + 1);
    table.readSums();
    // The sums are read again after refresh and include the new 1000.
    QCOMPARE(table.footerText(TotalColumn), QString::number(total + 1000));
}

void tst_PagedTable::sumsOfNoRowsAreZero()
{
    TestDatabase database;
    fill(database.db(), 5);
    GridQuery query = visitQuery();
    // The extra condition matches no plate, so the statement returns no rows.
    query.select += QStringLiteral(" and 车牌号 = :none");
    query.params.append({QStringLiteral(":none"), QStringLiteral("无此车")});
    PagedTable table;
    table.open(database.db(), query, {GridFooter::sum(QStringLiteral("总额"))});
    QCOMPARE(table.rowCount(), 0);
    table.readSums();
    // A sum over no rows reads "0", not an empty footer.
    QCOMPARE(table.footerText(TotalColumn), QStringLiteral("0"));
    QVERIFY(!table.row(0));
    // find over an empty list reports -1.
    QCOMPARE(table.find(QStringLiteral("粤"), -1, 0, true), -1);
}

// A grouped statistic has no key: its pages are found by counting rows.
void tst_PagedTable::statementWithoutKeyPagesByCounting()
{
    TestDatabase database;
    const QList<Visit> visits = fill(database.db(), 40);
    QMap<QString, qint64> sums;
    for (const Visit &v : visits)
        sums[v.owner.value_or(QString())] += v.total.value_or(0);

    GridQuery query;
    query.select = QStringLiteral("select 车主名字 as 车主, count(*) as 次数, sum(总额) as 金额 from 数据表 "
                                  "where ID <> :skip group by 车主名字");
    query.params = Params;
    PagedTable table(3, 2);
    table.open(database.db(), query, {GridFooter::sum(QStringLiteral("金额"))});
    // The visits without an owner (9, 18, 27 and 36) form one group of their own.
    QCOMPARE(table.rowCount(), sums.size());
    QVERIFY(table.columns().at(2).numeric);
    // Sorting by the amount must work without a key; the loop checks that amounts never increase.
    table.sort(2, true);
    qint64 previous = std::numeric_limits<qint64>::max();
    qint64 all = 0;
    for (qint64 r = 0; r < table.rowCount(); ++r) {
        const QVariantList *values = table.row(r);
        QVERIFY(values);
        const qint64 sum = values->at(2).toLongLong();
        QVERIFY(sum <= previous);
        QCOMPARE(sum, sums.value(values->at(0).toString()));
        previous = sum;
        all += sum;
    }
    table.readSums();
    QCOMPARE(table.footerText(2), QString::number(all));
    // The lower-case text is matched ignoring case, so it is found exactly when an "N05" group
    // exists; visit 10 gives 70 % 13 = 5, so one does.
    QCOMPARE(table.find(QStringLiteral("n05"), 0, 0, true) >= 0, sums.contains(QStringLiteral("N05")));
}

// Another station deleted rows after the list was counted: the positions past the
// rows that are left read as missing, never as a failure, until the list is read again.
void tst_PagedTable::rowsDeletedAfterCountingShowEmpty()
{
    TestDatabase database;
    // 60 rows, of which 59 are visible.
    fill(database.db(), 60);
    PagedTable table(10, 3);
    table.open(database.db(), visitQuery());
    // Reading row 0 makes the table hold rows from before the delete.
    QVERIFY(table.row(0));
    database.db().execute(QStringLiteral("delete from 数据表 where ID > 30"));
    // Row 25 holds ID 27, which survives the delete.
    QVERIFY(table.row(25)); // still there
    int missing = 0;
    // The held count is still 59, so positions past the surviving rows read as null instead of
    // throwing.
    for (qint64 r = 0; r < table.rowCount(); ++r)
        missing += table.row(r) ? 0 : 1;
    QVERIFY(missing > 0);
    table.refresh();
    // IDs 1 to 30 without the skipped 3 leave 29 rows, the last of them ID 30.
    QCOMPARE(table.rowCount(), 29);
    QCOMPARE(table.row(28)->at(IdColumn).toLongLong(), 30);
}

void tst_PagedTable::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");

    QTest::newRow("Latin letters in any case, any column") << "zHANG" << -1 << -1 << false << 0 << true;
    QTest::newRow("from a later row on") << "zhang" << -1 << -1 << false << 9 << true;
    QTest::newRow("backwards") << "zhang" << -1 << -1 << false << 50 << false;
    QTest::newRow("in one column only") << "N05" << int(OwnerColumn) << -1 << false << 0 << true;
    // Totals of -3 come from multiples of 17; from row 4 on the first is ID 17 at row 15, since
    // from row 2 on each row holds ID r + 2.
    QTest::newRow("a number column as shown") << "-3" << int(TotalColumn) << -1 << false << 4 << true;
    QTest::newRow("a date-time as shown") << "06-04 0" << int(EntryColumn) << -1 << false << 0 << true;
    QTest::newRow("in a sorted list") << "N1" << int(OwnerColumn) << int(EntryColumn) << true << 7 << true;
    QTest::newRow("in a sorted list, backwards") << "Zhang" << -1 << int(TotalColumn) << false << 30 << false;
    QTest::newRow("the start row itself") << "粤B0002" << int(PlateColumn) << -1 << false << 1 << true;
    // ID 1's plate appears only in row 0, so a forward search from row 1 finds nothing.
    QTest::newRow("nothing after the last match") << "粤B0001" << -1 << -1 << false << 1 << true;
    QTest::newRow("not in that column") << "zhang" << int(OwnerColumn) << -1 << false << 0 << true;
    // No cell contains a percent sign, so the expected answer is -1.
    QTest::newRow("wild cards are plain characters") << "%" << -1 << -1 << false << 0 << true;
}

void tst_PagedTable::find()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(int, start);
    QFETCH(bool, forward);

    TestDatabase database;
    const QList<Visit> visits = fill(database.db(), 63);
    QHash<qint64, Visit> byId;
    for (const Visit &v : visits)
        byId.insert(v.id, v);
    const QList<qint64> order = expectedOrder(visits, sortColumn, descending);
    qint64 expected = -1;
    // Predicts the answer by scanning the expected order from start, inclusive, in the search
    // direction and taking the first row where any chosen cell contains the text ignoring case; -1
    // if none does.
    for (qint64 r = start; r >= 0 && r < order.size(); r += forward ? 1 : -1) {
        const QStringList cells = byId.value(order.at(r)).cells();
        bool match = false;
        for (int c = 0; c < cells.size(); ++c)
            match = match || ((column < 0 || column == c) && cells.at(c).contains(text, Qt::CaseInsensitive));
        if (match) {
            expected = r;
            break;
        }
    }

    PagedTable table(8, 3);
    table.open(database.db(), visitQuery());
    table.sort(sortColumn, descending);
    const qint64 found = table.find(text, column, start, forward);
    QCOMPARE(found, expected);
    // The found row must also read back with the predicted ID.
    if (found >= 0)
        QCOMPARE(table.row(found)->at(IdColumn).toLongLong(), order.at(found));
}

// The export reads the columns shown, in the order shown, every row once in the
// list's order (apart from the pages held for the screen), then the footer.
void tst_PagedTable::exportReadsEveryRowOfTheVisibleColumns()
{
    TestDatabase database;
    const QList<Visit> visits = fill(database.db(), 47);
    QHash<qint64, Visit> byId;
    for (const Visit &v : visits)
        byId.insert(v.id, v);

    PagedTable table(10, 3);
    table.open(database.db(), visitQuery(),
               {GridFooter::label(QStringLiteral("车牌号"), QStringLiteral("合计：")),
                GridFooter::sum(QStringLiteral("总额"))});
    table.sort(TotalColumn, true);
    // Reading row 20 makes the table hold pages before the export starts.
    QVERIFY(table.row(20)); // the screen holds some pages
    const QList<qint64> order = expectedOrder(visits, TotalColumn, true);

    // Column indexes are given in the order the export writes them, here the total first.
    PagedExportSource source(table, {TotalColumn, PlateColumn, EntryColumn});
    QCOMPARE(source.titles(),
             (QStringList {QStringLiteral("总额"), QStringLiteral("车牌号"), QStringLiteral("进入时间")}));
    // Numeric status follows the source column: position 0 is the total, position 1 the plate.
    QVERIFY(source.isNumeric(0));
    QVERIFY(!source.isNumeric(1));
    QCOMPARE(source.rowCount(), visits.size());
    QStringList cells;
    qsizetype r = 0;
    // nextRow fills cells and returns false after the last row; each row must match the prediction
    // for the sorted order.
    while (source.nextRow(cells)) {
        QVERIFY(r < order.size());
        const QStringList all = byId.value(order.at(r)).cells();
        QCOMPARE(cells, (QStringList {all.at(TotalColumn), all.at(PlateColumn), all.at(EntryColumn)}));
        ++r;
    }
    QCOMPARE(r, order.size());
    qint64 total = 0;
    for (const Visit &v : visits)
        total += v.total.value_or(0);
    // One footer row in export column order: the total's sum, the plate's label and nothing for
    // the entry time.
    QCOMPARE(source.footerRows(),
             (QList<QStringList> {{QString::number(total), QStringLiteral("合计："), QString()}}));
    // Exporting every row must not leave the table holding more than its three pages.
    QVERIFY(table.heldPages() <= 3);
}

void tst_PagedTable::refusedStatements_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("key");
    QTest::newRow("no such table") << "select * from 没有的表"
                                   << "ID";
    QTest::newRow("no such column") << "select 没有的列 from 数据表"
                                    << "ID";
    // The statement runs, but the key column named in keyColumn is not in its result.
    QTest::newRow("key not selected") << "select 车牌号 from 数据表"
                                      << "ID";
}

void tst_PagedTable::refusedStatements()
{
    QFETCH(QString, select);
    QFETCH(QString, key);
    TestDatabase database;
    fill(database.db(), 3);
    PagedTable table;
    GridQuery query;
    query.select = select;
    query.keyColumn = key;
    // open throws DbError and leaves the table closed, with no rows and no columns.
    QVERIFY_THROWS_EXCEPTION(DbError, table.open(database.db(), query));
    QVERIFY(!table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    QVERIFY(table.columns().isEmpty());
}

void tst_PagedTable::modelIsConsistent()
{
    TestDatabase database;
    fill(database.db(), 26);
    GridModel model(nullptr, 10, 3);
    // From here on the tester checks the model's invariants on every change, including setQuery,
    // sort, refresh and clear.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(database.db(), visitQuery(), {GridFooter::sum(QStringLiteral("总额"))});
    // 26 rows minus the skipped ID 3.
    QCOMPARE(model.rowCount(), 25);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.headerData(PlateColumn, Qt::Horizontal).toString(), QStringLiteral("车牌号"));
    QCOMPARE(model.data(model.index(0, IdColumn)).toString(), QStringLiteral("1"));
    // Rows 0 to 3 hold IDs 1, 2, 4 and 5, so row 3 shows visit 5's plate.
    QCOMPARE(model.data(model.index(3, PlateColumn)).toString(), QStringLiteral("粤B0005"));
    QCOMPARE(model.data(model.index(7, OwnerColumn)).toString(), QString()); // ID 9's owner is NULL
    // The numeric total column is aligned right.
    QCOMPARE(model.data(model.index(0, TotalColumn), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QSignalSpy footer(&model, &QAbstractItemModel::headerDataChanged);
    // The footer sum appears only after control returns to the event loop, so QTRY_VERIFY waits
    // for it; the spy then shows that a single header change announced it.
    QTRY_VERIFY(!model.headerData(TotalColumn, Qt::Horizontal, GridModel::FooterRole).toString().isEmpty());
    QCOMPARE(footer.size(), 1);

    model.sort(IdColumn, Qt::DescendingOrder);
    QCOMPARE(model.data(model.index(0, IdColumn)).toString(), QStringLiteral("26"));
    // refresh keeps the sort order.
    model.refresh();
    QCOMPARE(model.data(model.index(0, IdColumn)).toString(), QStringLiteral("26"));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

// A page that cannot be read while the view paints: one report, empty cells, and
// no further attempt until the list is read again.
void tst_PagedTable::modelReportsAReadFailureOnce()
{
    TestDatabase database;
    fill(database.db(), 30);
    GridModel model(nullptr, 10, 3);
    model.setQuery(database.db(), visitQuery());
    QSignalSpy failed(&model, &GridModel::readFailed);
    // The sort column vanishes from the statement's table under the grid.
    model.sort(OwnerColumn, Qt::AscendingOrder);
    // Dropping the table makes every later page read fail.
    database.db().execute(QStringLiteral("drop table 数据表"));
    // Cells come back empty instead of failing, for two rows far apart.
    QCOMPARE(model.data(model.index(0, PlateColumn)).toString(), QString());
    QCOMPARE(model.data(model.index(15, PlateColumn)).toString(), QString());
    // wait returns true only on a new emission, so the report is sent after data has returned, not
    // from inside it.
    QVERIFY(failed.wait(1000));
    // Two failed reads still give a single report.
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
}

QTEST_GUILESS_MAIN(tst_PagedTable)
#include "tst_pagedtable.moc"
