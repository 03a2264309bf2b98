// The SQL that differs between engines, run against the embedded file.

#include "data/Db.h"
#include "data/Dialect.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

// One TestDatabase serves every case. Each case writes inside a Transaction that is never
// committed, so its rows vanish when the case ends and the next case starts from empty tables.
class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void containsLike_data();
    void containsLike();
    void limit_data();
    void limit();
    void dateGroup_data();
    void dateGroup();
    void orderNullsLow_data();
    void orderNullsLow();
    void tableAndColumnExist_data();
    void tableAndColumnExist();

private:
    Db &db() { return m_database->db(); }
    const Dialect &dialect() { return m_database->db().dialect(); }
    // Created in initTestCase and released in cleanupTestCase; db() and dialect() must not be used
    // outside that span.
    std::unique_ptr<TestDatabase> m_database;
};

void TestDialect::initTestCase()
{
    m_database = std::make_unique<TestDatabase>();
}

void TestDialect::cleanupTestCase()
{
    m_database.reset();
}

void TestDialect::containsLike_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");

    QTest::newRow("part of a plate") << QStringLiteral("A123") << QStringLiteral("京A12345") << true;
    QTest::newRow("Chinese text") << QStringLiteral("停车") << QStringLiteral("东港停车场") << true;
    QTest::newRow("no match") << QStringLiteral("B9") << QStringLiteral("京A12345") << false;
    QTest::newRow("ASCII letters ignore case") << QStringLiteral("abc") << QStringLiteral("京ABC1") << true;
    QTest::newRow("empty text matches everything") << QString() << QStringLiteral("任意") << true;
    QTest::newRow("typed % matches itself") << QStringLiteral("50%") << QStringLiteral("打折50%优惠") << true;
    QTest::newRow("typed % is no wild card") << QStringLiteral("50%") << QStringLiteral("500元") << false;
    QTest::newRow("typed _ matches itself") << QStringLiteral("A_1") << QStringLiteral("京A_1") << true;
    QTest::newRow("typed _ is no wild card") << QStringLiteral("A_1") << QStringLiteral("京AB1") << false;
    QTest::newRow("typed backslash matches itself")
        << QStringLiteral("a\\b") << QStringLiteral("x a\\b y") << true;
    QTest::newRow("typed backslash escapes nothing")
        << QStringLiteral("a\\%") << QStringLiteral("a%") << false;
    QTest::newRow("typed quote is data") << QStringLiteral("O'Neil") << QStringLiteral("车主O'Neil") << true;
}

void TestDialect::containsLike()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, matches);

    Transaction scratch = db().transaction(); // rolled back: every row starts empty
    db().execute(QStringLiteral("insert into 数据表(车牌号) values(:str1)"),
                 {{QStringLiteral(":str1"), stored}});
    // Typed text goes through likePattern and is bound as :str1, while containsLike builds the
    // condition on 车牌号. A typed % or _ or backslash must match only itself; for example, "50%"
    // must not match "500元". Empty typed text matches any stored value.
    const int found
        = db().scalar(QStringLiteral("select count(*) from 数据表 where ")
                          + dialect().containsLike(QStringLiteral("车牌号"), QStringLiteral(":str1")),
                      {{QStringLiteral(":str1"), Dialect::likePattern(typed)}})
              .toInt();
    QCOMPARE(found, matches ? 1 : 0);
}

void TestDialect::limit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("expected");

    // IDs 1 to 5 are read in descending order. Asking for 10 rows returns the 5 that exist.
    QTest::newRow("first row") << 1 << QList<int> {5};
    QTest::newRow("first three") << 3 << QList<int> {5, 4, 3};
    QTest::newRow("more than there are") << 10 << QList<int> {5, 4, 3, 2, 1};
}

void TestDialect::limit()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, expected);

    Transaction scratch = db().transaction();
    // Explicit IDs 1 to 5, safe only because the scratch transaction starts from an empty table.
    for (int i = 1; i <= 5; ++i)
        db().execute(QStringLiteral("insert into 日志表(ID, 操作) values(:id, '行')"),
                     {{QStringLiteral(":id"), i}});
    DbRows query = db().exec(
        dialect().limit(QStringLiteral("select ID from 日志表 where 操作 = :str1 order by ID desc"), rows),
        {{QStringLiteral(":str1"), QStringLiteral("行")}});
    QList<int> actual;
    while (query.next())
        actual.append(query.value(0).toInt());
    QCOMPARE(actual, expected);
}

void TestDialect::dateGroup_data()
{
    QTest::addColumn<Dialect::DatePart>("part");
    QTest::addColumn<QString>("expected");

    QTest::newRow("day") << Dialect::DatePart::Day << QStringLiteral("2024-05-03");
    QTest::newRow("month") << Dialect::DatePart::Month << QStringLiteral("2024-05");
    QTest::newRow("year") << Dialect::DatePart::Year << QStringLiteral("2024");
}

void TestDialect::dateGroup()
{
    QFETCH(Dialect::DatePart, part);
    QFETCH(QString, expected);

    Transaction scratch = db().transaction();
    // Two times on the same day, so day, month and year each fold them into one group with a count
    // of 2.
    for (const QString &time : {QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("2024-05-03 23:59:59")})
        db().execute(QStringLiteral("insert into 数据表(进入时间) values(:str1)"),
                     {{QStringLiteral(":str1"), time}});
    const QString group = dialect().dateGroup(QStringLiteral("进入时间"), part);
    // The same group expression is used in both the select list and the group by, through the
    // repeated %1.
    DbRows query = db().exec(QStringLiteral("select %1, count(*) from 数据表 group by %1").arg(group));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), expected);
    QCOMPARE(query.value(1).toInt(), 2);
    // Exactly one group, so the two times were not split.
    QVERIFY(!query.next());
}

void TestDialect::orderNullsLow_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");

    // NULL sorts as the lowest value: first when ascending, last when descending.
    QTest::newRow("ascending, NULL first")
        << false << QStringList {QString(), QStringLiteral("A1"), QStringLiteral("B2")};
    QTest::newRow("descending, NULL last")
        << true << QStringList {QStringLiteral("B2"), QStringLiteral("A1"), QString()};
}

void TestDialect::orderNullsLow()
{
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);

    Transaction scratch = db().transaction();
    // Inserted out of order, with the NULL in the middle, so the expected order can only come from
    // the order by.
    db().execute(QStringLiteral("insert into 日志表(操作) values('B2')"));
    db().execute(QStringLiteral("insert into 日志表(操作) values(NULL)"));
    db().execute(QStringLiteral("insert into 日志表(操作) values('A1')"));
    DbRows query = db().exec(QStringLiteral("select 操作 from 日志表 order by ")
                             + dialect().orderNullsLow(QStringLiteral("操作"), descending));
    QStringList actual;
    while (query.next())
        actual.append(query.isNull(0) ? QString() : query.value(0).toString());
    QCOMPARE(actual, expected);
}

void TestDialect::tableAndColumnExist_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column"); // empty: ask about the table only
    QTest::addColumn<bool>("exists");

    QTest::newRow("table") << QStringLiteral("充值记录表") << QString() << true;
    QTest::newRow("missing table") << QStringLiteral("没有的表") << QString() << false;
    QTest::newRow("column") << QStringLiteral("数据表") << QStringLiteral("扣除金额") << true;
    QTest::newRow("missing column") << QStringLiteral("数据表") << QStringLiteral("没有的列") << false;
    QTest::newRow("column of a missing table") << QStringLiteral("没有的表") << QStringLiteral("ID") << false;
    // A double quote in the name must be treated as part of the name. The answer is false, with no
    // error from a broken query.
    QTest::newRow("quote in a name") << QStringLiteral("数据\"表") << QStringLiteral("ID") << false;
}

void TestDialect::tableAndColumnExist()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, exists);

    // An empty column means the row asks about the table alone.
    if (column.isEmpty())
        QCOMPARE(dialect().tableExists(db(), table), exists);
    else
        QCOMPARE(dialect().columnExists(db(), table, column), exists);
}

// Builds main around a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
