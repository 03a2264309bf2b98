// The Qt SQL driver over SQLCipher, exercised through the Qt classes the rest of
// the program uses: QSqlQuery, QSqlQueryModel and QSqlTableModel.

#include "data/Db.h"
#include "data/DbError.h"
#include "support/TestDatabase.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTest>

#include <limits>

namespace {

// A scratch table with one column of each storage kind the driver maps.
const QString SampleTable = QStringLiteral("create table 样本(i INTEGER, r REAL, s TEXT, b BLOB)");

// `count` rows 1..count in rowid order, written by one statement.
void fillSequence(Db &db, const QString &table, int count)
{
    // n is declared INTEGER PRIMARY KEY, so it is the rowid and the rows are stored in the order
    // 1..count.
    db.execute(QStringLiteral("create table %1(n INTEGER PRIMARY KEY)").arg(table));
    // The recursive CTE yields 1 to count in a single insert. Its base row 1 is emitted
    // unconditionally, so a count below 1 still inserts one row.
    db.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                              "insert into %2(n) select x from c")
                   .arg(count)
                   .arg(table));
}

int count(Db &db, const QString &table)
{
    // Reads count(*) through Db::scalar; used to check a table from either connection.
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// How a caller leaves a forward-only result before another station writes.
enum class Reading
{
    // next() is called until it returns false on a 1000-row result.
    PastTheEnd,
    // The query stops on row 3 of a 3-row result without the next() call that would report the
    // end.
    OntoTheLastRow,
    // A 1-row result read with one next().
    OneRowLookup,
    // Two of 1000 rows are read, then finish() is called.
    FinishedEarly,
    // Two of 1000 rows are read and the statement is left open; this is the only case expected to
    // block another writer.
    PartlyRead
};

} // namespace

// Registers Reading with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Reading)

class TestSqlCipherDriver : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot supplies the rows that QTest feeds to the slot of the same name without the
    // suffix.
    void namedParameters_data();
    void namedParameters();
    void positionalParameters();
    void nullValues_data();
    void nullValues();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void scrollableNavigation();
    void forwardOnlyReading();
    void resultIsSteppedLazily();
    void finishedResultHoldsNoLock_data();
    void finishedResultHoldsNoLock();
    void insertIdAndRowsAffected_data();
    void insertIdAndRowsAffected();
    void recordNamesAndTypes_data();
    void recordNamesAndTypes();
    void catalog();
    void databaseTransactions_data();
    void databaseTransactions();
    void engineTextInErrors_data();
    void engineTextInErrors();
    void oneStatementPerCall_data();
    void oneStatementPerCall();
    void queryModel();
    void tableModelEdits_data();
    void tableModelEdits();
};

void TestSqlCipherDriver::namedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QVariantList>("expected");

    QTest::newRow("one name") << QStringLiteral("select :str1")
                              << QVariantMap {{QStringLiteral(":str1"), QStringLiteral("京A12345")}}
                              << QVariantList {QStringLiteral("京A12345")};
    // A name that appears twice in the statement gets the one bound value in both places, giving
    // 甲|甲.
    QTest::newRow("same name used twice") << QStringLiteral("select :str1 || '|' || :str1, :str2")
                                          << QVariantMap {{QStringLiteral(":str1"), QStringLiteral("甲")},
                                                          {QStringLiteral(":str2"), QStringLiteral("乙")}}
                                          << QVariantList {QStringLiteral("甲|甲"), QStringLiteral("乙")};
    // The map binds :str1 first, yet the SQL names :str2 first. The result follows the SQL order:
    // 2, 1.
    QTest::newRow("names written in another order than bound")
        << QStringLiteral("select :str2, :str1")
        << QVariantMap {{QStringLiteral(":str1"), 1}, {QStringLiteral(":str2"), 2}} << QVariantList {2, 1};
    QTest::newRow("a name that is not strN")
        << QStringLiteral("select :mytime")
        << QVariantMap {{QStringLiteral(":mytime"), QStringLiteral("2024-05-03 14:07:09")}}
        << QVariantList {QStringLiteral("2024-05-03 14:07:09")};
    QTest::newRow(":str0 and :str99") << QStringLiteral("select :str99, :str0")
                                      << QVariantMap {{QStringLiteral(":str0"), QStringLiteral("零")},
                                                      {QStringLiteral(":str99"), QStringLiteral("九十九")}}
                                      << QVariantList {QStringLiteral("九十九"), QStringLiteral("零")};
    // The ':str1' inside quotes is literal text, not a placeholder, so it comes back unchanged
    // next to the bound value.
    QTest::newRow("a colon inside quoted text is data")
        << QStringLiteral("select ':str1', :str1")
        << QVariantMap {{QStringLiteral(":str1"), QStringLiteral("值")}}
        << QVariantList {QStringLiteral(":str1"), QStringLiteral("值")};
}

void TestSqlCipherDriver::namedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QVariantList, expected);

    // EmptyFile gives a database without tables; these selects need none.
    TestDatabase t(TestDatabase::EmptyFile);
    QSqlQuery query(t.db().database());
    QVERIFY2(query.prepare(sql), qPrintable(query.lastError().text()));
    // Binds by name in the map's key order, which differs from the order the names appear in the
    // SQL in several rows.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QVariantList actual;
    // Collects every column of the first row in column order.
    for (int i = 0; i < query.record().count(); ++i)
        actual.append(query.value(i));
    QCOMPARE(actual, expected);
}

void TestSqlCipherDriver::positionalParameters()
{
    TestDatabase t(TestDatabase::EmptyFile);
    t.db().execute(SampleTable);
    {
        QSqlQuery insert(t.db().database());
        QVERIFY(insert.prepare(QStringLiteral("insert into 样本(i, s) values(?, ?)")));
        // addBindValue fills the ? placeholders in the order they appear.
        insert.addBindValue(7);
        insert.addBindValue(QStringLiteral("七"));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        // The same prepared statement again, bound by position index this time.
        insert.bindValue(0, 8);
        insert.bindValue(1, QStringLiteral("八"));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QSqlQuery select(t.db().database());
    // The binds are 8 then 7, but order by i makes the result 七 then 八, so the bind order does not
    // decide the row order.
    QVERIFY(select.prepare(QStringLiteral("select s from 样本 where i = ? or i = ? order by i")));
    select.addBindValue(8);
    select.addBindValue(7);
    QVERIFY2(select.exec(), qPrintable(select.lastError().text()));
    QStringList texts;
    while (select.next())
        texts.append(select.value(0).toString());
    QCOMPARE(texts, (QStringList {QStringLiteral("七"), QStringLiteral("八")}));
}

void TestSqlCipherDriver::nullValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<int>("expectedType");

    // An untyped null bound into an INTEGER column reads back as a null LongLong. The reported
    // type follows the column's declared type, not the bound value.
    QTest::newRow("integer column, untyped null")
        << QStringLiteral("i") << QVariant() << int(QMetaType::LongLong);
    // A null of type int also reads back as LongLong, not int.
    QTest::newRow("integer column, null int")
        << QStringLiteral("i") << QVariant(QMetaType::fromType<int>()) << int(QMetaType::LongLong);
    QTest::newRow("real column") << QStringLiteral("r") << QVariant() << int(QMetaType::Double);
    QTest::newRow("text column, null QString")
        << QStringLiteral("s") << QVariant(QMetaType::fromType<QString>()) << int(QMetaType::QString);
    QTest::newRow("blob column") << QStringLiteral("b") << QVariant() << int(QMetaType::QByteArray);
}

void TestSqlCipherDriver::nullValues()
{
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    QFETCH(int, expectedType);

    TestDatabase t(TestDatabase::EmptyFile);
    t.db().execute(SampleTable);
    // The column name goes in through arg; only i, r, s and b from SampleTable are used.
    t.db().execute(QStringLiteral("insert into 样本(%1) values(:v)").arg(column),
                   {{QStringLiteral(":v"), bound}});
    // Confirms a real NULL was stored before checking the type it reads back as.
    QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from 样本 where %1 is null").arg(column)).toInt(),
             1);

    QSqlQuery query(t.db().database());
    QVERIFY(query.exec(QStringLiteral("select %1 from 样本").arg(column)));
    QVERIFY(query.next());
    QVERIFY(query.isNull(0));
    const QVariant value = query.value(0);
    QVERIFY(value.isNull());
    // Both the value and the record's field must carry the type of the column.
    QCOMPARE(value.metaType().id(), expectedType);
    QCOMPARE(query.record().field(0).metaType().id(), expectedType);
}

void TestSqlCipherDriver::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QVariant>("expected");

    const QString chinese = QStringLiteral("京A·12345 停车场收费");
    QTest::newRow("Chinese text") << QStringLiteral("s") << QVariant(chinese) << QVariant(chinese);
    const QString supplementary = QStringLiteral("𠀋𡈽車");
    QTest::newRow("characters beyond the basic plane")
        << QStringLiteral("s") << QVariant(supplementary) << QVariant(supplementary);
    // Empty text must be stored as text; valuesRoundTrip then rejects it if it reads back as NULL.
    QTest::newRow("empty text stays text, not NULL")
        << QStringLiteral("s") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    QTest::newRow("largest 64-bit integer")
        << QStringLiteral("i") << QVariant(std::numeric_limits<qlonglong>::max())
        << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("smallest 64-bit integer")
        << QStringLiteral("i") << QVariant(std::numeric_limits<qlonglong>::min())
        << QVariant(std::numeric_limits<qlonglong>::min());
    // An int reads back as qlonglong, because integer columns map to LongLong.
    QTest::newRow("int becomes qlonglong")
        << QStringLiteral("i") << QVariant(-42) << QVariant(qlonglong(-42));
    // true is stored as the integer 1.
    QTest::newRow("bool as 1") << QStringLiteral("i") << QVariant(true) << QVariant(qlonglong(1));
    QTest::newRow("double") << QStringLiteral("r") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("tiny double") << QStringLiteral("r") << QVariant(1e-300) << QVariant(1e-300);
    // The explicit length of 6 keeps the leading zero byte from ending the array.
    const QByteArray bytes("\x00\x01\x7f\x80\xfe\xff", 6);
    QTest::newRow("blob with zero and high bytes")
        << QStringLiteral("b") << QVariant(bytes) << QVariant(bytes);
    // A bound QDateTime is stored as text in the form yyyy-MM-dd HH:mm:ss. A date alone gets
    // 00:00:00 appended.
    QTest::newRow("date-time value as canonical text")
        << QStringLiteral("s") << QVariant(QDateTime(QDate(2024, 5, 3), QTime(14, 7, 9)))
        << QVariant(QStringLiteral("2024-05-03 14:07:09"));
    QTest::newRow("date alone as midnight") << QStringLiteral("s") << QVariant(QDate(2024, 5, 3))
                                            << QVariant(QStringLiteral("2024-05-03 00:00:00"));
}

void TestSqlCipherDriver::valuesRoundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    QFETCH(QVariant, expected);

    TestDatabase t(TestDatabase::EmptyFile);
    t.db().execute(SampleTable);
    t.db().execute(QStringLiteral("insert into 样本(%1) values(:v)").arg(column),
                   {{QStringLiteral(":v"), bound}});

    QSqlQuery query(t.db().database());
    QVERIFY(query.exec(QStringLiteral("select %1 from 样本").arg(column)));
    QVERIFY(query.next());
    const QVariant actual = query.value(0);
    // A NULL here would mean the value was lost, as in the empty text case.
    QVERIFY(!actual.isNull());
    // The types are compared on their own because QVariant equality can hold across numeric types,
    // which would hide an int coming back as qlonglong.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

void TestSqlCipherDriver::scrollableNavigation()
{
    TestDatabase t(TestDatabase::EmptyFile);
    fillSequence(t.db(), QStringLiteral("序列"), 1000);

    QSqlQuery query(t.db().database());
    // A new QSqlQuery is scrollable unless setForwardOnly is called.
    QVERIFY(!query.isForwardOnly());
    QVERIFY(query.exec(QStringLiteral("select n from 序列 order by n")));
    auto current = [&query] { return query.value(0).toInt(); };

    // seek is zero-based, so index 500 holds n = 501.
    QVERIFY(query.seek(500));
    QCOMPARE(current(), 501);
    QVERIFY(query.previous());
    QCOMPARE(current(), 500);
    // A relative seek from index 499, after previous(), lands on index 509, which holds 510.
    QVERIFY(query.seek(10, true));
    QCOMPARE(current(), 510);
    QVERIFY(query.first());
    QCOMPARE(query.at(), 0);
    QCOMPARE(current(), 1);
    QVERIFY(query.last());
    QCOMPARE(query.at(), 999);
    QCOMPARE(current(), 1000);
    // Stepping past the last row returns false and sets at() to AfterLastRow; previous() from
    // there returns to row 1000.
    QVERIFY(!query.next());
    QCOMPARE(query.at(), int(QSql::AfterLastRow));
    QVERIFY(query.previous());
    QCOMPARE(current(), 1000);
    QVERIFY(query.seek(250));
    QCOMPARE(current(), 251);
    // The valid indexes are 0..999, so index 1000 fails.
    QVERIFY(!query.seek(1000));

    // Walking back from the end visits every row once, in order.
    QVERIFY(query.last());
    // The loop counts down from 1000 and checks that previous() stops after the first row.
    int expected = 1000;
    int visited = 0;
    do {
        QCOMPARE(current(), expected--);
        ++visited;
    } while (query.previous());
    QCOMPARE(visited, 1000);
}

void TestSqlCipherDriver::forwardOnlyReading()
{
    TestDatabase t(TestDatabase::EmptyFile);
    fillSequence(t.db(), QStringLiteral("序列"), 1000);

    QSqlQuery query(t.db().database());
    // Forward-only must be set before prepare and exec for it to take effect on this result.
    query.setForwardOnly(true);
    QVERIFY(query.prepare(QStringLiteral("select n from 序列 where n >= ? order by n")));
    query.addBindValue(1);
    QVERIFY(query.exec());
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    // Forward-only still allows jumps forward. From index 0, seek(500) lands on n = 501.
    QVERIFY(query.seek(500)); // a forward jump
    QCOMPARE(query.value(0).toInt(), 501);
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 502);
    // last() on a forward-only result steps ahead to the final row.
    QVERIFY(query.last());
    QCOMPARE(query.value(0).toInt(), 1000);
    QVERIFY(!query.next());

    // Executing the prepared statement again starts from its first row.
    query.bindValue(0, 991);
    QVERIFY(query.exec());
    QList<int> values;
    while (query.next())
        values.append(query.value(0).toInt());
    // With 991 bound, the new execution returns exactly the ten rows 991..1000.
    QCOMPARE(values, (QList<int> {991, 992, 993, 994, 995, 996, 997, 998, 999, 1000}));
}

void TestSqlCipherDriver::resultIsSteppedLazily()
{
    // The second column fails with "integer overflow" (abs of the smallest 64-bit
    // integer) only in the last rows. A driver that read the whole result before
    // handing over the first row would fail at exec() or setQuery().
    constexpr int Rows = 200000;
    // FirstFailing is 199990. Rows with n >= 199990 compute abs(-9223372036854775807 - 1), the
    // smallest 64-bit integer, which overflows. Earlier rows subtract 0 and stay in range.
    constexpr int FirstFailing = Rows - 10;
    TestDatabase t(TestDatabase::EmptyFile);
    fillSequence(t.db(), QStringLiteral("大表"), Rows);
    // (n >= %1) evaluates to 0 or 1, so only the last ten rows reach the failing value.
    const QString sql = QStringLiteral("select n, abs(-9223372036854775807 - (n >= %1)) from 大表 order by n")
                            .arg(FirstFailing);

    {
        QSqlQuery query(t.db().database());
        query.setForwardOnly(true);
        // exec must succeed, since stepping stops at the first row.
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);

        // Reading on reaches the failing row, and its error is reported, not
        // mistaken for the end of the result.
        int read = 1;
        while (query.next())
            ++read;
        // Rows 1..199989 are read, which is FirstFailing - 1. The next() that reaches row 199990
        // returns false.
        QCOMPARE(read, FirstFailing - 1);
        // A valid lastError tells the failure apart from a normal end of the result.
        QVERIFY(query.lastError().isValid());
        QVERIFY2(query.lastError().databaseText().contains(QStringLiteral("integer overflow")),
                 qPrintable(query.lastError().text()));
    }

    QSqlQueryModel model;
    QSqlQuery scrollable(t.db().database());
    QVERIFY(scrollable.exec(sql));
    // The model takes over an already executed scrollable query and fetches its rows in batches.
    model.setQuery(std::move(scrollable));
    QVERIFY2(!model.lastError().isValid(), qPrintable(model.lastError().text()));
    QVERIFY(model.rowCount() > 0);
    // Fewer rows than FirstFailing and canFetchMore show that the model stopped before the failing
    // rows.
    QVERIFY(model.rowCount() < FirstFailing);
    QVERIFY(model.canFetchMore());
    QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
    // n runs 1, 2, 3…, so the last fetched row holds the same number as rowCount.
    QCOMPARE(model.data(model.index(model.rowCount() - 1, 0)).toInt(), model.rowCount());
}

void TestSqlCipherDriver::finishedResultHoldsNoLock_data()
{
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<bool>("blocksWriters");

    QTest::newRow("read past the end") << Reading::PastTheEnd << false;
    QTest::newRow("standing on the last row") << Reading::OntoTheLastRow << false;
    QTest::newRow("one-row lookup") << Reading::OneRowLookup << false;
    QTest::newRow("finished after two rows") << Reading::FinishedEarly << false;
    // What a list must not do between two events of its window: read pages instead.
    QTest::newRow("left open after two rows") << Reading::PartlyRead << true;
}

void TestSqlCipherDriver::finishedResultHoldsNoLock()
{
    // With the rollback journal no station commits while another has a statement
    // open on the file; an open statement shows as "database is locked" below.
    QFETCH(Reading, reading);
    QFETCH(bool, blocksWriters);

    TestDatabase t;
    t.db().execute(
        QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                       "insert into 数据表(车牌号) select '京A' || x from c"));
    // A second connection to the same file stands for another station.
    auto station = Db::open(t.path(), TestDatabase::password());
    // A busy timeout of 0 makes the second connection fail at once on a lock instead of waiting.
    station->exec(QStringLiteral("PRAGMA busy_timeout = 0"));

    // last is 3 for OntoTheLastRow, 1 for OneRowLookup and 1000 otherwise, which bounds how many
    // rows the select returns.
    const int last = reading == Reading::OntoTheLastRow ? 3 : reading == Reading::OneRowLookup ? 1 : 1000;
    DbRows query = t.db().exec(QStringLiteral("select ID from 数据表 where ID <= :last order by ID"),
                               {{QStringLiteral(":last"), last}});
    int read = 0;
    switch (reading) {
    case Reading::PastTheEnd:
        while (query.next())
            ++read;
        QCOMPARE(read, 1000);
        break;
    case Reading::OntoTheLastRow:
    case Reading::OneRowLookup:
        // Reads exactly last rows, so the query stands on the final row without a next() having
        // returned false.
        for (int i = 1; i <= last; ++i)
            QVERIFY(query.next());
        break;
    case Reading::FinishedEarly:
    case Reading::PartlyRead:
        QVERIFY(query.next());
        QVERIFY(query.next());
        if (reading == Reading::FinishedEarly)
            query.finish();
        break;
    }
    // Only cases that still stand on a row have a current value to check: 2 for PartlyRead, last
    // for the others.
    if (reading != Reading::PastTheEnd && reading != Reading::FinishedEarly)
        QCOMPARE(query.value(0).toInt(), reading == Reading::PartlyRead ? 2 : last);

    QString error;
    try {
        // This write should fail only while the first connection still has its statement open.
        station->execute(QStringLiteral("insert into 数据表(车牌号) values(:str1)"),
                         {{QStringLiteral(":str1"), QStringLiteral("京B00001")}});
    } catch (const DbError &e) {
        error = e.displayText();
    }
    // The write must fail exactly when blocksWriters is true; the error text is shown if it does
    // not.
    QVERIFY2(error.isEmpty() != blocksWriters, qPrintable(error));
    if (blocksWriters)
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
    else
        QVERIFY(!query.next()); // and the result ends where it did
}

// The expected insertId is empty for updates and deletes, so it is checked only for inserts.
void TestSqlCipherDriver::insertIdAndRowsAffected_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rowsAffected");
    QTest::addColumn<QVariant>("insertId");

    // 日志表 holds the rows ID 1..5 before each statement.
    QTest::newRow("insert one row") << QStringLiteral("insert into 日志表(操作) values('新')") << 1
                                    << QVariant(qlonglong(6));
    // The insert-select copies the five rows to IDs 6..10. It affects 5 rows and lastInsertId
    // reports the last ID, 10.
    QTest::newRow("insert from a select")
        << QStringLiteral("insert into 日志表(操作) select 操作 from 日志表") << 5 << QVariant(qlonglong(10));
    QTest::newRow("update three rows")
        << QStringLiteral("update 日志表 set 操作 = '改' where ID <= 3") << 3 << QVariant();
    QTest::newRow("update no row") << QStringLiteral("update 日志表 set 操作 = '改' where ID = 99") << 0
                                   << QVariant();
    QTest::newRow("delete two rows") << QStringLiteral("delete from 日志表 where ID in (4, 5)") << 2
                                     << QVariant();
    // A delete without a where clause still reports the five rows it removed.
    QTest::newRow("delete every row") << QStringLiteral("delete from 日志表") << 5 << QVariant();
}

void TestSqlCipherDriver::insertIdAndRowsAffected()
{
    QFETCH(QString, sql);
    QFETCH(int, rowsAffected);
    QFETCH(QVariant, insertId);

    TestDatabase t;
    // Five inserts into the empty 日志表 give the IDs 1..5 that the data rows assume.
    for (int i = 1; i <= 5; ++i)
        t.db().execute(QStringLiteral("insert into 日志表(操作) values(:str1)"),
                       {{QStringLiteral(":str1"), QString::number(i)}});

    QSqlQuery query(t.db().database());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    QCOMPARE(query.numRowsAffected(), rowsAffected);
    if (insertId.isValid())
        QCOMPARE(query.lastInsertId(), insertId);
}

void TestSqlCipherDriver::recordNamesAndTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("types");

    // The table is empty, so the field types can come only from the declared column types.
    QTest::newRow("declared columns of an empty table")
        << QStringLiteral("select ID, 车牌号, 时价, 进入时间 from 数据表")
        << QStringList {QStringLiteral("ID"), QStringLiteral("车牌号"), QStringLiteral("时价"),
                        QStringLiteral("进入时间")}
        << QList<int> {QMetaType::LongLong, QMetaType::QString, QMetaType::LongLong, QMetaType::QString};
    // Aliases become the field names, and count(*) is reported as LongLong.
    QTest::newRow("aliases and aggregates")
        << QStringLiteral("select 类别 as 名, count(*) as 数量 from 类别表")
        << QStringList {QStringLiteral("名"), QStringLiteral("数量")}
        << QList<int> {QMetaType::QString, QMetaType::LongLong};
    QTest::newRow("star keeps the table's order")
        << QStringLiteral("select * from 单位表")
        << QStringList {QStringLiteral("车属单位"), QStringLiteral("免费时长"), QStringLiteral("车位信息")}
        << QList<int> {QMetaType::QString, QMetaType::LongLong, QMetaType::QString};
}

void TestSqlCipherDriver::recordNamesAndTypes()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, types);

    TestDatabase t;
    QSqlQuery query(t.db().database());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    const QSqlRecord record = query.record();
    QStringList actualNames;
    QList<int> actualTypes;
    for (int i = 0; i < record.count(); ++i) {
        actualNames.append(record.fieldName(i));
        actualTypes.append(record.field(i).metaType().id());
    }
    QCOMPARE(actualNames, names);
    QCOMPARE(actualTypes, types);
}

void TestSqlCipherDriver::catalog()
{
    TestDatabase t;
    const QSqlDatabase database = t.db().database();

    const QStringList tables = database.tables();
    QVERIFY(tables.contains(QStringLiteral("数据表")));
    QVERIFY(tables.contains(QStringLiteral("充值记录表")));
    // The internal sqlite_sequence table must not appear among the user tables.
    QVERIFY(!tables.contains(QStringLiteral("sqlite_sequence")));

    const QSqlRecord categories = database.record(QStringLiteral("类别表"));
    // 类别表 has five columns, with 类别 first.
    QCOMPARE(categories.count(), 5);
    QCOMPARE(categories.fieldName(0), QStringLiteral("类别"));
    QCOMPARE(categories.field(QStringLiteral("时价")).metaType().id(), int(QMetaType::LongLong));

    const QSqlIndex visitsKey = database.primaryIndex(QStringLiteral("数据表"));
    QCOMPARE(visitsKey.count(), 1);
    QCOMPARE(visitsKey.fieldName(0), QStringLiteral("ID"));
    // 类别表 declares no primary key, so its primary index is empty.
    QVERIFY(database.primaryIndex(QStringLiteral("类别表")).isEmpty());
}

void TestSqlCipherDriver::databaseTransactions_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("rowsAfter");

    QTest::newRow("commit keeps the rows") << true << 2;
    QTest::newRow("rollback drops the rows") << false << 0;
}

void TestSqlCipherDriver::databaseTransactions()
{
    QFETCH(bool, commit);
    QFETCH(int, rowsAfter);

    TestDatabase t;
    QSqlDatabase database = t.db().database();
    QVERIFY(database.driver()->hasFeature(QSqlDriver::Transactions));
    // The transaction is opened on the QSqlDatabase, and the Db::execute calls below run inside it
    // on the same connection.
    QVERIFY2(database.transaction(), qPrintable(database.lastError().text()));
    t.db().execute(QStringLiteral("insert into 日志表(操作) values('一')"));
    t.db().execute(QStringLiteral("insert into 日志表(操作) values('二')"));
    if (commit)
        QVERIFY2(database.commit(), qPrintable(database.lastError().text()));
    else
        QVERIFY2(database.rollback(), qPrintable(database.lastError().text()));

    // Another connection sees only what was committed.
    auto other = Db::open(t.path(), TestDatabase::password());
    // The other connection counts the rows from its own view of the file: 2 after a commit, 0
    // after a rollback.
    QCOMPARE(count(*other, QStringLiteral("日志表")), rowsAfter);
    // The connection that ran the transaction must show the same count.
    QCOMPARE(count(t.db(), QStringLiteral("日志表")), rowsAfter);
}

void TestSqlCipherDriver::engineTextInErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("engineText");

    QTest::newRow("unknown table") << QStringLiteral("select * from 没有的表")
                                   << QStringLiteral("no such table: 没有的表");
    QTest::newRow("unknown column") << QStringLiteral("select 没有的列 from 设置表")
                                    << QStringLiteral("no such column: 没有的列");
    QTest::newRow("syntax error") << QStringLiteral("selec 1") << QStringLiteral("syntax error");
    // Found while stepping, not while preparing: ID 1 exists already.
    QTest::newRow("duplicate key") << QStringLiteral("insert into 设置表(ID, 名称) values(1, '重复')")
                                   << QStringLiteral("UNIQUE constraint failed: 设置表.ID");
}

void TestSqlCipherDriver::engineTextInErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, engineText);

    TestDatabase t;
    // A row with ID 1 exists before the test, so the duplicate key row fails with a UNIQUE error.
    t.db().execute(QStringLiteral("insert into 设置表(ID, 名称) values(1, '第一')"));
    QSqlQuery query(t.db().database());
    QVERIFY(!query.exec(sql));
    const QSqlError error = query.lastError();
    QVERIFY(error.type() != QSqlError::NoError);
    // The engine's message must show both in databaseText and in the combined text.
    QVERIFY2(error.databaseText().contains(engineText), qPrintable(error.databaseText()));
    QVERIFY2(error.text().contains(engineText), qPrintable(error.text()));
}

void TestSqlCipherDriver::oneStatementPerCall_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("stored");

    // A call holding two statements is rejected whole. The empty stored list shows that the first
    // insert did not run either.
    QTest::newRow("two inserts") << QStringLiteral(
        "insert into 日志表(操作) values('一'); insert into 日志表(操作) values('二')")
                                 << false << QStringList {};
    // The drop is rejected along with the insert; oneStatementPerCall then checks that 设置表 still
    // exists.
    QTest::newRow("an insert hiding a drop")
        << QStringLiteral("insert into 日志表(操作) values('一');drop table 设置表") << false
        << QStringList {};
    // One trailing semicolon, optionally with blanks and a newline after it, still counts as a
    // single statement.
    QTest::newRow("trailing semicolon") << QStringLiteral("insert into 日志表(操作) values('一');") << true
                                        << QStringList {QStringLiteral("一")};
    QTest::newRow("trailing semicolon and blanks")
        << QStringLiteral("insert into 日志表(操作) values('一') ;  \n") << true
        << QStringList {QStringLiteral("一")};
    // A semicolon inside quoted text is data, and the value is stored with it.
    QTest::newRow("semicolon inside quoted text")
        << QStringLiteral("insert into 日志表(操作) values('一;二')") << true
        << QStringList {QStringLiteral("一;二")};
}

void TestSqlCipherDriver::oneStatementPerCall()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    QFETCH(QStringList, stored);

    TestDatabase t;
    {
        // The query sits in its own scope, so it is destroyed before the table is read back.
        QSqlQuery query(t.db().database());
        QCOMPARE(query.exec(sql), accepted);
        if (!accepted)
            QVERIFY(query.lastError().isValid());
    }
    QStringList actual;
    DbRows rows = t.db().exec(QStringLiteral("select 操作 from 日志表 order by ID"));
    while (rows.next())
        actual.append(rows.value(0).toString());
    QCOMPARE(actual, stored);
    // 设置表 must still exist in every case, so a hidden drop never ran.
    QVERIFY(t.db().dialect().tableExists(t.db(), QStringLiteral("设置表")));
}

void TestSqlCipherDriver::queryModel()
{
    TestDatabase t;
    const QList<std::pair<QString, int>> categories
        = {{QStringLiteral("小车"), 5}, {QStringLiteral("摩托"), 1}, {QStringLiteral("大车"), 10}};
    // Each category is inserted with its price bound as an int.
    for (const auto &[name, price] : categories)
        t.db().execute(QStringLiteral("insert into 类别表(类别, 时价) values(:str1, :str2)"),
                       {{QStringLiteral(":str1"), name}, {QStringLiteral(":str2"), price}});

    QSqlQueryModel model;
    // Ordered by 时价, the rows come as 摩托 (1), 小车 (5), 大车 (10).
    model.setQuery(QStringLiteral("select 类别, 时价 from 类别表 order by 时价"), t.db().database());
    QVERIFY2(!model.lastError().isValid(), qPrintable(model.lastError().text()));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 2);
    // The header texts are the column names from the select.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("类别"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("时价"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("摩托"));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("大车"));
    QCOMPARE(model.data(model.index(2, 1)).toInt(), 10);
    // record(1) is the middle row, 小车, looked up by field name.
    QCOMPARE(model.record(1).value(QStringLiteral("类别")).toString(), QStringLiteral("小车"));
}

void TestSqlCipherDriver::tableModelEdits_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameColumn"); // identifies a row for the test
    QTest::addColumn<QString>("valueColumn"); // the column edited
    QTest::addColumn<QVariantMap>("inserted");

    // Both tables hold the rows 一, 二, 三 with values 1, 2, 3 and NULL in every
    // other column but a key. The test edits 一, removes 三 and inserts 四.
    QTest::newRow("设置表, keyed by ID")
        << QStringLiteral("设置表") << QStringLiteral("名称") << QStringLiteral("值")
        << QVariantMap {{QStringLiteral("名称"), QStringLiteral("四")},
                        {QStringLiteral("值"), QStringLiteral("4")}};
    // For 类别表 the inserted record sets every column, not only the name and value.
    QTest::newRow("类别表, without a key")
        << QStringLiteral("类别表") << QStringLiteral("类别") << QStringLiteral("时价")
        << QVariantMap {{QStringLiteral("类别"), QStringLiteral("四")},
                        {QStringLiteral("时价"), 4},
                        {QStringLiteral("基价"), 8},
                        {QStringLiteral("日价"), 40},
                        {QStringLiteral("图标"), QStringLiteral("4")}};
}

void TestSqlCipherDriver::tableModelEdits()
{
    QFETCH(QString, table);
    QFETCH(QString, nameColumn);
    QFETCH(QString, valueColumn);
    QFETCH(QVariantMap, inserted);

    TestDatabase t;
    const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
    // The values i + 1 give 一, 二, 三 the values 1, 2, 3.
    for (int i = 0; i < names.size(); ++i) {
        t.db().execute(
            QStringLiteral("insert into %1(%2, %3) values(:str1, :str2)").arg(table, nameColumn, valueColumn),
            {{QStringLiteral(":str1"), names.at(i)}, {QStringLiteral(":str2"), i + 1}});
    }

    {
        QSqlTableModel model(nullptr, t.db().database());
        model.setTable(table);
        // With OnManualSubmit, the edit, the removal and the insert are queued until submitAll
        // writes them.
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY2(model.select(), qPrintable(model.lastError().text()));
        QCOMPARE(model.rowCount(), 3);

        // Finds a row by its name column instead of assuming the order select returned; gives -1
        // if no row matches.
        auto rowOf = [&](const QString &name) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.record(row).value(nameColumn).toString() == name)
                    return row;
            }
            return -1;
        };
        const int nameIndex = model.fieldIndex(nameColumn);
        const int valueIndex = model.fieldIndex(valueColumn);
        QVERIFY(nameIndex >= 0 && valueIndex >= 0);

        QVERIFY(model.setData(model.index(rowOf(QStringLiteral("一")), valueIndex), 11));
        QVERIFY(model.removeRow(rowOf(QStringLiteral("三"))));
        // record() with no row gives an empty record with the table's fields, which the loop fills
        // from inserted.
        QSqlRecord record = model.record();
        for (auto it = inserted.cbegin(); it != inserted.cend(); ++it)
            record.setValue(it.key(), it.value());
        // A row of -1 appends the new record at the end.
        QVERIFY(model.insertRecord(-1, record));
        QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
        // After the submit the model holds 一, 二 and 四, so three rows.
        QCOMPARE(model.rowCount(), 3);
    }

    // Reads straight from the table, bypassing the model. For a name with no row, scalar gives an
    // invalid QVariant, which is what the check for 三 relies on.
    auto valueOf = [&](const QString &name) {
        return t.db().scalar(
            QStringLiteral("select %1 from %2 where %3 = :str1").arg(valueColumn, table, nameColumn),
            {{QStringLiteral(":str1"), name}});
    };
    QCOMPARE(valueOf(QStringLiteral("一")).toInt(), 11);
    QCOMPARE(valueOf(QStringLiteral("二")).toInt(), 2);
    QVERIFY(!valueOf(QStringLiteral("三")).isValid());
    QCOMPARE(valueOf(QStringLiteral("四")).toInt(), 4);
    // The table itself also holds three rows: one edited, one unchanged and one inserted.
    QCOMPARE(count(t.db(), table), 3);
}

// The tests use no widgets, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestSqlCipherDriver)
#include "tst_sqlcipherdriver.moc"
