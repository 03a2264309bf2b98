// The record browser's query modes over a small set of visits: what each mode
// lists and in which order, its date window, its cap, and what it refuses.

#include "data/DateTimeText.h"
#include "data/Db.h"
#include "records/PagedTable.h"
#include "records/RecordQueries.h"
#include "support/TestDatabase.h"

#include <QTest>

using IdList = QList<qint64>;

namespace {

// The query window used by most rows. Today is also the usual to-date, so an exit at 08:30 on the
// tenth falls outside it.
const QDate From(2024, 5, 1);
const QDate Today(2024, 5, 10);

// id, plate, exit time (empty: still in the lot), total
struct Visit
{
    // The rows are inserted with explicit IDs, so the expected lists can name them.
    qint64 id;
    QString plate;
    // An empty string here is stored as NULL, marking a car still in the lot.
    QString exit;
    // A QVariant, so a missing total is stored as NULL.
    QVariant total;
};

// Exits sit on the window's edges: ID 1 exits one second before From, ID 2 at 00:00 of From, and
// ID 4 at 00:00 of Today. IDs 6 and 7 are still in the lot, and ID 7 has no plate. The %, _ and '
// plates test matching of LIKE's special characters, and ID 456 is for a serial typed with leading
// zeros.
const QList<Visit> Visits = {
    {1, QStringLiteral("粤B10001"), QStringLiteral("2024-04-30 23:59:59"), 10},
    {2, QStringLiteral("粤B100%1"), QStringLiteral("2024-05-01 00:00:00"), 20},
    {3, QStringLiteral("粤B_0003"), QStringLiteral("2024-05-09 18:00:00"), 5},
    {4, QStringLiteral("粤BX0004"), QStringLiteral("2024-05-10 00:00:00"), 7},
    {5, QStringLiteral("粤B10005"), QStringLiteral("2024-05-10 08:30:00"), 12},
    {6, QStringLiteral("京A'0006"), QString(), QVariant()},
    {7, QString(), QString(), QVariant()},
    {456, QStringLiteral("粤B00456"), QStringLiteral("2024-05-02 09:00:00"), 3},
};

// Every visit has the same entry time, so only the exit times and IDs decide the order and the
// window. A null plate becomes NULL, while an empty exit becomes NULL.
void addVisits(Db &db)
{
    for (const Visit &v : Visits) {
        db.execute(
            QStringLiteral("insert into 数据表(ID,车牌号,进入时间,离开时间,总额) values(:i,:p,:e,:x,:t)"),
            {{QStringLiteral(":i"), v.id},
             {QStringLiteral(":p"), v.plate.isNull() ? QVariant() : QVariant(v.plate)},
             {QStringLiteral(":e"), QStringLiteral("2024-04-01 08:00:00")},
             {QStringLiteral(":x"), v.exit.isEmpty() ? QVariant() : QVariant(v.exit)},
             {QStringLiteral(":t"), v.total}});
    }
}

// The 流水号 of every row in the grid's order.
IdList listed(Db &db, const RecordQueries::Request &request)
{
    // With 8 visits and pages of 7 rows, reading every row crosses a page boundary.
    PagedTable table(7); // pages smaller than the results, so paging is part of the test
    table.open(db, RecordQueries::query(db, request), RecordQueries::footers());
    // The serial is looked up by column name, so the order of the columns does not matter.
    const int serial = table.columnIndex(RecordQueries::SerialColumn.toString());
    IdList ids;
    for (qint64 r = 0; r < table.rowCount(); ++r)
        ids.append(table.row(r)->at(serial).toLongLong());
    return ids;
}

} // namespace

class TestRecordQueries : public QObject
{
    Q_OBJECT

private slots:
    void modeListInOrder()
    {
        QCOMPARE(RecordQueries::modes(),
                 QStringList({u"流水号"_qs, u"车牌号"_qs, u"ID卡号"_qs, u"所有数据"_qs, u"已离开车辆"_qs,
                              u"最近放行的车辆"_qs, u"在场车辆"_qs, u"期间的数据"_qs, u"车辆类型"_qs,
                              u"车主名字"_qs, u"车主证件"_qs, u"车主电话"_qs, u"车位信息"_qs, u"车属单位"_qs,
                              u"总额"_qs, u"放行员"_qs, u"录入员"_qs}));
        // The count text sits in square brackets. Serials are padded to six digits (456 gives
        // 000456), and a longer serial such as 1234567 is left as it is.
        QCOMPARE(RecordQueries::countText(1234), u"记录总数[ 1234 ]"_qs);
        QCOMPARE(RecordQueries::serialText(456), u"000456"_qs);
        QCOMPARE(RecordQueries::serialText(1234567), u"1234567"_qs);
    }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<IdList>("expected");

        // Surrounding blanks and leading zeros are accepted: " 000456 " finds ID 456.
        QTest::newRow("serial with leading zeros") << u"流水号"_qs << u" 000456 "_qs << Today << IdList {456};
        QTest::newRow("serial of no visit") << u"流水号"_qs << u"99"_qs << Today << IdList {};
        // The mode ignores its value, and the order is by ID descending.
        QTest::newRow("all, newest first")
            << u"所有数据"_qs << u"ignored"_qs << Today << IdList {456, 7, 6, 5, 4, 3, 2, 1};
        // The window runs from 00:00 of the from-date to 00:00 of the to-date, both included.
        QTest::newRow("left, to-date today")
            << u"已离开车辆"_qs << QString() << Today << IdList {456, 4, 3, 2};
        // Moving the to-date to 00:00 of the eleventh brings in ID 5, which exits at 08:30 on the
        // tenth.
        QTest::newRow("left, to-date tomorrow")
            << u"已离开车辆"_qs << QString() << Today.addDays(1) << IdList {456, 5, 4, 3, 2};
        QTest::newRow("period, to-date today")
            << u"期间的数据"_qs << QString() << Today << IdList {456, 4, 3, 2};
        // Only visits with no exit time are listed.
        QTest::newRow("in the lot") << u"在场车辆"_qs << QString() << Today << IdList {7, 6};
        // This mode applies no window. The order is by exit time descending (5 at 08:30 on the
        // tenth, 4, 3, 456 on the second, 2, then 1), and the cars still in the lot come last.
        QTest::newRow("latest exits first")
            << u"最近放行的车辆"_qs << QString() << Today << IdList {5, 4, 3, 456, 2, 1, 7, 6};
        // Column modes: the value anywhere in the column, LIKE's wild cards as themselves.
        QTest::newRow("plate contains") << u"车牌号"_qs << u"1000"_qs << Today << IdList {5, 1};
        // "%" matches only the plate that contains it, not every plate.
        QTest::newRow("percent is a percent") << u"车牌号"_qs << u"%"_qs << Today << IdList {2};
        QTest::newRow("underscore is an underscore") << u"车牌号"_qs << u"_"_qs << Today << IdList {3};
        QTest::newRow("quote is a quote") << u"车牌号"_qs << u"'"_qs << Today << IdList {6};
        QTest::newRow("lower case finds upper") << u"车牌号"_qs << u"bx"_qs << Today << IdList {4};
        // Only ID 7, whose plate is NULL, is left out.
        QTest::newRow("empty value: every row with a plate")
            << u"车牌号"_qs << QString() << Today << IdList {456, 6, 5, 4, 3, 2, 1};
        // The amount is matched as text: "2" finds total 20 (ID 2) and total 12 (ID 5), but not
        // total 3.
        QTest::newRow("amount as shown") << u"总额"_qs << u"2"_qs << Today << IdList {5, 2};
    }

    // Each row gets a fresh database, so the IDs are exactly those in Visits.
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QDate, to);
        QFETCH(IdList, expected);
        TestDatabase database;
        addVisits(database.db());
        QCOMPARE(listed(database.db(), {mode, value, From, to}), expected);
    }

    // The 3010 filled rows all match "粤B". The result is cut to the 3000 newest, from ID 3010 down
    // to ID 11.
    void caps()
    {
        TestDatabase database;
        Db &db = database.db();
        database.fill(QStringLiteral("数据表"), QStringLiteral("车牌号, 进入时间"),
                      QStringLiteral("'粤B' || x, '2024-04-01 08:00:00'"), 3010);
        const IdList search = listed(db, {u"车牌号"_qs, u"粤B"_qs, From, Today});
        QCOMPARE(search.size(), RecordQueries::ColumnSearchCap);
        QCOMPARE(search.first(), 3010);
        QCOMPARE(search.last(), 11); // the 3000 newest

        // Exits one minute apart, in the reverse order of the IDs.
        for (int i = 0; i < 60; ++i) {
            // ID 100+i exits i minutes before 08:00 on Today, so ID 100 is the latest exit and ID
            // 159 the earliest. A cap of RecentExitsCap keeps IDs 100 to 149, the 50 latest.
            db.execute(QStringLiteral("update 数据表 set 离开时间 = :x where ID = :i"),
                       {{QStringLiteral(":x"),
                         DateTimeText::fromDateTime(QDateTime(Today, QTime(8, 0)).addSecs(-60 * i))},
                        {QStringLiteral(":i"), 100 + i}});
        }
        const IdList recent = listed(db, {u"最近放行的车辆"_qs, QString(), From, Today});
        QCOMPARE(recent.size(), RecordQueries::RecentExitsCap);
        QCOMPARE(recent.first(), 100);
        QCOMPARE(recent.last(), 149);
    }

    // A mode is accepted only if it is in the offered list, so a typed SQL fragment or an existing
    // column that is not offered is refused by name. The serial mode refuses text that is not a
    // number, including an empty value.
    void refusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString injected = u"车牌号 like '%' or 1=1 --"_qs;
        QTest::newRow("typed text as a column")
            << injected << u"x"_qs << RecordQueries::unknownModeMessage(injected);
        QTest::newRow("a column not offered")
            << u"备注"_qs << u"x"_qs << RecordQueries::unknownModeMessage(u"备注"_qs);
        QTest::newRow("serial that is no number")
            << u"流水号"_qs << u"12a"_qs << RecordQueries::notASerialNumberMessage(u"12a"_qs);
        QTest::newRow("empty serial")
            << u"流水号"_qs << QString() << RecordQueries::notASerialNumberMessage({});
    }

    // The refusal comes as a DbError from query itself, before any table is opened. The database
    // here is empty.
    void refusals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestDatabase database;
        try {
            RecordQueries::query(database.db(), {mode, value, From, Today});
            QFAIL("the mode was accepted");
        } catch (const DbError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void footerSums()
    {
        TestDatabase database;
        addVisits(database.db());
        // Only ID 2 of these falls in the window, so the waived footer shows 4, not 8.
        database.db().execute(QStringLiteral("update 数据表 set 免收金额 = 4 where ID in (1, 2)"));
        PagedTable table;
        table.open(database.db(), RecordQueries::query(database.db(), {u"已离开车辆"_qs, {}, From, Today}),
                   RecordQueries::footers());
        // The window holds IDs 2, 3, 4 and 456, so the total footer is 20 + 5 + 7 + 3 = 35. The
        // serial column carries the label instead of a sum.
        table.readSums();
        QCOMPARE(table.footerText(table.columnIndex(u"流水号"_qs)), u"合计："_qs);
        QCOMPARE(table.footerText(table.columnIndex(u"总额"_qs)), u"35"_qs);
        QCOMPARE(table.footerText(table.columnIndex(u"免收金额"_qs)), u"4"_qs);
    }
};

QTEST_GUILESS_MAIN(TestRecordQueries)
#include "tst_recordqueries.moc"
