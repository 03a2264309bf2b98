/*
 * Tests InLotList, which lists vehicles still in the lot (rows of 数据表 whose 离开时间 is NULL),
 * filtered by plate text, vehicle type and monthly status. init() gives every test a fresh
 * TestDatabase with its initial rows, and cleanup() drops it. add() inserts visits through
 * EntryFixture::addVisit and then sets 包月 separately. InLotList::statement is checked as SQL text
 * and bound values, vehicles() is checked against real rows, and the remaining tests cover the
 * icon number and the lot index.
 */
#include "data/Schema.h"
#include "entry/EntryFixture.h"
#include "records/InLotList.h"

#include <QTest>

using namespace EntryFixture;
using namespace Qt::StringLiterals;

class TestInLotList : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_database = std::make_unique<TestDatabase>(TestDatabase::WithInitialRows); }
    void cleanup() { m_database.reset(); }

    void statementAppendsTheFiltersInOrder_data();
    void statementAppendsTheFiltersInOrder();
    void filtersNarrowTheVehiclesInTheLot_data();
    void filtersNarrowTheVehiclesInTheLot();
    void iconIndex_data();
    void iconIndex();
    void indexOfTheLotIsOnEveryDatabase();

private:
    Db &db() { return m_database->db(); }
    // An empty exit leaves the vehicle in the lot; the addVisit call here passes no monthly value,
    // so 包月 is written by a second statement using the returned ID.
    void add(const QString &plate, const QString &type, const QString &monthly, const QString &exit)
    {
        const qint64 id = addVisit(db(), {u"C"_s, plate, u"2024-05-01 08:00:00"_s, exit, type});
        db().execute(u"update 数据表 set 包月 = :m where ID = :id"_s, {{u":m"_s, monthly}, {u":id"_s, id}});
    }
    std::unique_ptr<TestDatabase> m_database;
};

void TestInLotList::statementAppendsTheFiltersInOrder_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QStringList>("conditions"); // what follows the base statement, in order
    QTest::addColumn<QStringList>("values");

    // The texts 全部省份, 全部车型 and 全部 each add no condition.
    const QString all = u"全部"_s;
    QTest::newRow("all") << u"全部省份"_s << u"全部车型"_s << all << QStringList {} << QStringList {};
    // Only the placeholder is looked for, so the SQL around it is not fixed by this test; the
    // bound value wraps the typed text in % so that it matches anywhere in the plate.
    QTest::newRow("province") << u"粤"_s << u"全部车型"_s << all << QStringList {u":province"_s}
                              << QStringList {u"%粤%"_s};
    QTest::newRow("type") << u"全部省份"_s << u"小车"_s << all << QStringList {u"车辆类型 = :type"_s}
                          << QStringList {u"小车"_s};
    // 包月 binds 是 and 临时 binds 否.
    QTest::newRow("monthly") << u"全部省份"_s << u"全部车型"_s << u"包月"_s
                             << QStringList {u"包月 = :monthly"_s} << QStringList {u"是"_s};
    QTest::newRow("province and temporary")
        << u"粤"_s << u"全部车型"_s << u"临时"_s << QStringList {u":province"_s, u"包月 = :monthly"_s}
        << QStringList {u"%粤%"_s, u"否"_s};
    QTest::newRow("all three") << u"京"_s << u"摩托"_s << u"临时"_s
                               << QStringList {u":province"_s, u"车辆类型 = :type"_s, u"包月 = :monthly"_s}
                               << QStringList {u"%京%"_s, u"摩托"_s, u"否"_s};
    // Any monthly text other than 包月 or 临时 adds no condition, just like 全部.
    QTest::newRow("other monthly text counts as all")
        << u"全部省份"_s << u"全部车型"_s << u"包"_s << QStringList {} << QStringList {};
    // A typed % or _ is escaped with a backslash before the wrapping, so "5%_" binds as "%5\%\_%"
    // and LIKE matches those characters literally.
    QTest::newRow("wild cards typed are matched as themselves")
        << u"5%_"_s << u"全部车型"_s << all << QStringList {u":province"_s} << QStringList {u"%5\\%\\_%"_s};
}

void TestInLotList::statementAppendsTheFiltersInOrder()
{
    QFETCH(QString, province);
    QFETCH(QString, type);
    QFETCH(QString, monthly);
    QFETCH(QStringList, conditions);
    QFETCH(QStringList, values);
    const InLotList::Statement s = InLotList::statement(db().dialect(), {province, type, monthly});
    const QString base = u"select ID, 车牌号, 图标 from 数据表 where 离开时间 is NULL"_s;
    QVERIFY(s.sql.startsWith(base));
    // The search starts at the end of the base statement, and each condition must be found
    // strictly after the one before it, so the filters are also checked for their order.
    qsizetype at = base.size();
    for (const QString &condition : conditions) {
        const qsizetype found = s.sql.indexOf(condition, at);
        QVERIFY2(found > at, qPrintable(s.sql));
        at = found;
    }
    if (conditions.isEmpty())
        QCOMPARE(s.sql, base);
    QStringList bound;
    // The values are compared in the order the statement lists its parameters.
    for (const auto &[name, value] : s.params)
        bound.append(value.toString());
    QCOMPARE(bound, values);
}

void TestInLotList::filtersNarrowTheVehiclesInTheLot_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("monthly");
    QTest::addColumn<QStringList>("plates");

    QTest::newRow("all in the lot") << u"全部省份"_s << u"全部车型"_s << u"全部"_s
                                    << QStringList {u"京A1"_s, u"粤B1"_s, u"粤B2"_s, u"粤b3"_s, u"黑粤4"_s};
    QTest::newRow("粤 anywhere, any case of the rest")
        << u"粤"_s << u"全部车型"_s << u"全部"_s << QStringList {u"粤B1"_s, u"粤B2"_s, u"粤b3"_s, u"黑粤4"_s};
    // "B" also finds 粤b3, so Latin letters match regardless of case.
    QTest::newRow("latin letters ignore case")
        << u"B"_s << u"全部车型"_s << u"全部"_s << QStringList {u"粤B1"_s, u"粤B2"_s, u"粤b3"_s};
    QTest::newRow("粤 and temporary")
        << u"粤"_s << u"全部车型"_s << u"临时"_s << QStringList {u"粤B1"_s, u"粤b3"_s, u"黑粤4"_s};
    QTest::newRow("monthly motorbikes") << u"全部省份"_s << u"摩托"_s << u"包月"_s << QStringList {u"粤B2"_s};
    QTest::newRow("nothing") << u"沪"_s << u"全部车型"_s << u"全部"_s << QStringList {};
    // A quote in the plate and type boxes is bound as a value: it matches nothing and causes no
    // SQL error.
    QTest::newRow("a quote finds nothing") << u"'"_s << u"'"_s << u"全部"_s << QStringList {};
}

void TestInLotList::filtersNarrowTheVehiclesInTheLot()
{
    QFETCH(QString, province);
    QFETCH(QString, type);
    QFETCH(QString, monthly);
    add(u"粤B1"_s, u"小车"_s, u"否"_s, {});
    add(u"粤B2"_s, u"摩托"_s, u"是"_s, {});
    add(u"粤b3"_s, u"摩托"_s, u"否"_s, {});
    add(u"黑粤4"_s, u"小车"_s, u"否"_s, {});
    add(u"京A1"_s, u"小车"_s, u"是"_s, {});
    add(u"粤B9"_s, u"摩托"_s, u"是"_s, u"2024-05-01 09:00:00"_s); // left

    QStringList plates;
    for (const InLotList::Vehicle &v : InLotList::vehicles(db(), {province, type, monthly}))
        plates.append(v.plate);
    // The list is sorted before comparing, so the order vehicles() returns is not under test.
    plates.sort();
    QTEST(plates, "plates");
}

void TestInLotList::iconIndex_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << u"1"_s << 0;
    QTest::newRow("third") << u"3"_s << 2;
    // The icon text is a 1-based number: empty text shows the first icon, while 0 or text that is
    // not a number gives -1.
    QTest::newRow("empty shows the first") << QString() << 0;
    QTest::newRow("zero shows none") << u"0"_s << -1;
    QTest::newRow("letters show none") << u"car"_s << -1;
}

void TestInLotList::iconIndex()
{
    QFETCH(QString, icon);
    QTEST(InLotList::iconIndex(icon), "index");
}

void TestInLotList::indexOfTheLotIsOnEveryDatabase()
{
    // On a server database the index is counted in the pg_indexes catalog view; on a file database
    // it is counted in sqlite_master.
    const QString sql = TestDatabase::onServer()
        ? u"select count(*) from pg_indexes where indexname = 'idx_数据表_场内'"_s
        : u"select count(*) from sqlite_master where type = 'index' and name = 'idx_数据表_场内'"_s;
    QCOMPARE(db().scalar(sql).toInt(), 1);
    // An older database gets it; asking again changes nothing.
    db().execute(u"DROP INDEX \"idx_数据表_场内\""_s);
    QCOMPARE(db().scalar(sql).toInt(), 0);
    Schema::createMissingIndexes(db());
    // The second call must leave a single index, not fail or add another.
    Schema::createMissingIndexes(db());
    QCOMPARE(db().scalar(sql).toInt(), 1);
    // The index serves the in-lot check: the row is found through it.
    add(u"粤B1"_s, u"小车"_s, u"否"_s, {});
    // Empty filters list every vehicle in the lot, here the one just added.
    QCOMPARE(InLotList::vehicles(db(), {}).size(), 1);
}

QTEST_GUILESS_MAIN(TestInLotList)
#include "tst_InLotList.moc"
