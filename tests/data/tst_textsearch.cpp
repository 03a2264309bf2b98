/*
 * Checks TextSearch::newestContaining against a plain reading of every visit in 数据表, on whichever
 * engine TestDatabase runs. init builds a fresh database before each test, with visits chosen for
 * edge cases: duplicate and case-variant plates, LIKE wildcard characters, a backslash, a
 * character outside the basic plane, values near the column's length, 450 plates sharing one part,
 * a corrected plate and a deleted visit. everyVisitRead gives the expected ID list, and the search
 * must match it element for element, order included. Further tests cover values written after the
 * index exists, an index rebuilt by Schema::createMissingIndexes, and the query plans of the
 * searched columns.
 */
#include "data/Schema.h"
#include "data/TextSearch.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The "contains" search through the index must find exactly what reading every
// visit finds: the same visits, newest first, up to the cap.
class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each one starts from the same visits;
    // cleanup destroys the TestDatabase by resetting the pointer.
    void init();
    void cleanup() { m_database.reset(); }

    void findsWhatReadingEveryVisitFinds_data();
    void findsWhatReadingEveryVisitFinds();
    void valuesWrittenLaterAreFound();
    void anOlderDatabaseGetsTheIndexFilledFromItsVisits();
    void theSearchedColumnsAreReadThroughTheirIndexes();

private:
    Db &db() { return m_database->db(); }
    // Inserts one visit of type 小车 with a fixed entry time and returns the ID that Db::insert
    // gives back; an empty QVariant owner or phone is bound as null.
    qint64 add(const QString &plate, const QVariant &owner = {}, const QVariant &phone = {});
    // What a reading of every visit finds: `column` contains `text`, Latin letters
    // in any case, newest first, at most `cap`.
    QList<qint64> everyVisitRead(const QString &column, const QString &text, int cap);

    std::unique_ptr<TestDatabase> m_database;
};

void TestTextSearch::init()
{
    m_database = std::make_unique<TestDatabase>();
    // Each pair is a plate and an owner, and an empty owner is passed to add as a null QVariant.
    // 粤BK0123 appears twice and 粤bk0123 once, so a search for K0123 must return all three IDs,
    // newest first, without merging the duplicates.
    const QList<std::pair<QString, QString>> owners = {
        {u"粤BK0123"_s, u"张三"_s},
        {u"粤bk0123"_s, u"张三丰"_s},
        {u"京A12345"_s, u"李四"_s},
        {u"京A123"_s, {}},
        {u"沪C50%12"_s, u"王_五"_s},
        {u"沪C50X12"_s, u"王五"_s},
        {u"AB"_s, u"Ab"_s},
        {u"粤BK0123"_s, u"张三"_s},
        {u"苏E\\1234"_s, {}},
        {u"𠀋A123"_s, u"陈七"_s},
        {u"K01"_s, u"k01k01"_s},
        {QString(255, u'Q'), QString(200, u'名')},
        {QString(252, u'Z') + u"END"_s, {}},
    };
    for (const auto &[plate, owner] : owners)
        add(plate, owner.isEmpty() ? QVariant() : QVariant(owner), u"13800138000"_s);
    // Enough plates holding one part that the search reads the newest visits
    // instead of looking each plate up.
    for (int i = 0; i < 450; ++i)
        add(u"闽D%1XYZ"_s.arg(i, 3, 10, QLatin1Char('0')));
    // The unit and space columns are filled only by these updates, so their search values come
    // from updates rather than inserts; the 沪 and 粤 units differ only in Latin case, which the
    // either-case unit search relies on.
    db().execute(u"update 数据表 set 车属单位 = '物业管理处', 车位信息 = 'A-136' where 车牌号 like '京%'"_s);
    db().execute(u"update 数据表 set 车属单位 = 'ABC公司', 车位信息 = 'B-7' where 车牌号 like '沪%'"_s);
    db().execute(u"update 数据表 set 车属单位 = 'abc公司' where 车牌号 like '粤%'"_s);
    // A visit whose plate was corrected, and one deleted.
    const qint64 corrected = add(u"赣F11111"_s);
    // The plate and phone change after the insert, so a search must find 赣F22222 and no longer
    // 赣F11111; the deleted 鲁G77777 visit must likewise be gone from both plate and owner searches.
    db().execute(u"update 数据表 set 车牌号 = '赣F22222', 车主电话 = '13912345678' where ID = :id"_s,
                 {{u":id"_s, corrected}});
    const qint64 deleted = add(u"鲁G77777"_s, u"删除的车主"_s);
    db().execute(u"delete from 数据表 where ID = :id"_s, {{u":id"_s, deleted}});
}

qint64 TestTextSearch::add(const QString &plate, const QVariant &owner, const QVariant &phone)
{
    return db().insert(u"数据表"_s,
                       u"insert into 数据表 (车牌号, 车主名字, 车主电话, 车辆类型, 进入时间)"
                       " values (:p, :o, :t, '小车', '2026-12-01 08:00:00')"_s,
                       {{u":p"_s, plate}, {u":o"_s, owner}, {u":t"_s, phone}});
}

QList<qint64> TestTextSearch::everyVisitRead(const QString &column, const QString &text, int cap)
{
    // Folds only ASCII A to Z to lower case, and Chinese or other characters compare as they are;
    // for example, bK01 becomes bk01 and matches both 粤BK0123 and 粤bk0123.
    const auto folded = [](QString s) {
        for (QChar &c : s) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return s;
    };
    QList<qint64> found;
    // The column name is pasted into the SQL text, so it must be a real column of 数据表; rows come
    // newest first to match the order the search returns.
    DbRows rows = db().exec(u"select ID, %1 from 数据表 order by ID desc"_s.arg(column));
    while (rows.next()) {
        // Every row is read, but IDs are kept only while fewer than cap have been found, so with
        // cap 100 the result is the 100 highest IDs whose value contains the text.
        if (found.size() < cap && folded(rows.text(1)).contains(folded(text)))
            found.append(rows.value(0).toLongLong());
    }
    return found;
}

void TestTextSearch::findsWhatReadingEveryVisitFinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cap");

    // cap defaults to 3000, more than the visits init inserts, so only the row named "the cap"
    // actually truncates the result.
    const struct
    {
        const char *name;
        const char16_t *column;
        const char16_t *text;
        int cap = 3000;
    } cases[] = {
        {"a part of a plate", u"车牌号", u"K0123"},
        {"Latin letters in the other case", u"车牌号", u"bK01"},
        {"a whole plate", u"车牌号", u"京A12345"},
        {"a plate that only starts like another", u"车牌号", u"京A1234"},
        {"shorter than a piece", u"车牌号", u"A1"},
        {"one character", u"车牌号", u"粤"},
        {"a percent sign as itself", u"车牌号", u"50%1"},
        {"a backslash as itself", u"车牌号", u"\\12"},
        {"no visit holds it", u"车牌号", u"Z9999X"},
        {"the corrected plate", u"车牌号", u"22222"},
        {"the plate before the correction", u"车牌号", u"11111"},
        {"a plate of a deleted visit", u"车牌号", u"77777"},
        {"a character beyond the basic plane", u"车牌号", u"𠀋A1"},
        {"the end of the longest plate", u"车牌号", u"ZZEND"},
        {"a part repeated in the value", u"车主名字", u"k01k"},
        {"an underscore as itself", u"车主名字", u"王_"},
        {"an owner's name", u"车主名字", u"张三"},
        {"the name of a deleted visit", u"车主名字", u"删除"},
        {"a long name", u"车主名字", u"名名名名名名"},
        {"a phone", u"车主电话", u"1234567"},
        {"a unit", u"车属单位", u"管理处"},
        {"a unit written in either case", u"车属单位", u"Abc公"},
        {"a parking space", u"车位信息", u"A-13"},
        {"so many plates that the newest are read", u"车牌号", u"XYZ"},
        {"the cap", u"车牌号", u"XYZ", 100},
        {"a column without the index", u"车辆类型", u"小车"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << QString::fromUtf16(c.column) << QString::fromUtf16(c.text) << c.cap;
}

void TestTextSearch::findsWhatReadingEveryVisitFinds()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, cap);
    // QCOMPARE on two QLists checks order and duplicates as well as membership, so the search must
    // return the same IDs in the same descending order.
    const QList<qint64> expected = everyVisitRead(column, text, cap);
    QCOMPARE(TextSearch::newestContaining(db(), column, text, cap), expected);
}

void TestTextSearch::valuesWrittenLaterAreFound()
{
    // This visit is inserted after init, so it is found only if inserts keep the search values
    // current; the update must then replace the old owner's values, because 新车主 must no longer be
    // found.
    const qint64 id = add(u"浙H98765"_s, u"新车主"_s);
    QCOMPARE(TextSearch::newestContaining(db(), u"车牌号"_s, u"H9876"_s, 10), QList<qint64> {id});
    db().execute(u"update 数据表 set 车主名字 = '改名的车主' where ID = :id"_s, {{u":id"_s, id}});
    QCOMPARE(TextSearch::newestContaining(db(), u"车主名字"_s, u"改名的"_s, 10), QList<qint64> {id});
    QVERIFY(TextSearch::newestContaining(db(), u"车主名字"_s, u"新车主"_s, 10).isEmpty());
}

void TestTextSearch::anOlderDatabaseGetsTheIndexFilledFromItsVisits()
{
    // On the server the per-column indexes are dropped. On the file the insert trigger is replaced
    // by one that stores only plate values of length three or more under 列 = 1, and nothing for
    // the other columns.
    if (TestDatabase::onServer()) {
        for (const QString &column : TextSearch::columns())
            db().execute(u"DROP INDEX \"idx_数据表_%1_片段\""_s.arg(column));
    } else {
        // As a database of an earlier version whose index covered the plates only.
        db().execute(u"DROP TRIGGER \"数据表_搜索值_新增\""_s);
        db().execute(u"CREATE TRIGGER \"数据表_搜索值_新增\" AFTER INSERT ON \"数据表\" BEGIN"
                     " INSERT OR IGNORE INTO \"数据表_搜索值\" (\"列\", \"值\") SELECT 1, new.\"车牌号\""
                     " WHERE length(new.\"车牌号\") >= 3; END"_s);
    }
    // This visit is added while the index is incomplete, so its owner name can be found only if
    // createMissingIndexes fills the index from the visits already in the table.
    const qint64 meanwhile = add(u"桂J55555"_s, u"后来的车主"_s);
    Schema::createMissingIndexes(db());

    QCOMPARE(TextSearch::newestContaining(db(), u"车牌号"_s, u"J5555"_s, 10), QList<qint64> {meanwhile});
    // A comparison with a full read shows that the visits from init are still found once the index
    // has been filled again.
    QCOMPARE(TextSearch::newestContaining(db(), u"车牌号"_s, u"K0123"_s, 3000),
             everyVisitRead(u"车牌号"_s, u"K0123"_s, 3000));
    QCOMPARE(TextSearch::newestContaining(db(), u"车主名字"_s, u"后来的"_s, 10), QList<qint64> {meanwhile});
}

// Each searched column is read through its index, not the table through: on the
// server the trigram index serves the "contains" test itself; on the file the
// visits of the values found are looked up in the column's index.
void TestTextSearch::theSearchedColumnsAreReadThroughTheirIndexes()
{
    const bool server = TestDatabase::onServer();
    // ANALYZE gives the planner statistics; on the server, turning enable_seqscan off steers the
    // planner to an index whenever one can serve the condition.
    db().execute(u"ANALYZE 数据表"_s);
    if (server)
        db().execute(u"SET enable_seqscan = off"_s);
    for (const QString &column : TextSearch::columns()) {
        const QString quoted = Dialect::quoted(column);
        // EXPLAIN takes no bound value.
        const QString sql = server
            ? u"EXPLAIN SELECT ID FROM 数据表 WHERE "_s + db().dialect().containsLike(quoted, u"'%K0123%'"_s)
            : u"EXPLAIN QUERY PLAN SELECT DISTINCT ID FROM 数据表 WHERE %1 IS NOT NULL AND %1 IN ('a', 'b')"
              " ORDER BY ID DESC"_s.arg(quoted);
        QString plan;
        DbRows rows = db().exec(sql);
        // Each row's last column holds the plan text on either engine, and the rows are joined so
        // that one contains check covers the whole plan.
        while (rows.next())
            plan += rows.text(rows.columnCount() - 1) + u'\n';
        // Passes if any line of the plan names the column's index, idx_数据表_ followed by the column
        // name.
        QVERIFY2(plan.contains(u"idx_数据表_"_s + column), qPrintable(column + u": "_s + plan));
    }
}

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
