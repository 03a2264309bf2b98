// What the data layer promises on both engines: values converted to their column's
// stored form and refused where they cannot be, rows that read the same, plates
// and cards compared without regard to case, long lists read in pages, and the
// auto-numbers.

#include "data/BoundValues.h"
#include "data/DatabaseCopy.h"
#include "data/Db.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <memory>

// One TestDatabase, created in initTestCase and dropped in cleanupTestCase, is shared by the tests
// that only add rows. Tests that need exact counts or counters build their own.
class TestDataLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_t = std::make_unique<TestDatabase>(); }
    void cleanupTestCase() { m_t.reset(); }

    void parameterColumns_data();
    void parameterColumns();
    void storedForm_data();
    void storedForm();
    void readsTheSameOnBothEngines();
    void caseOfLatinLetters_data();
    void caseOfLatinLetters();
    void caseInsensitiveLookupsUseTheIndex();
    void pagesCoverTheListOnce_data();
    void pagesCoverTheListOnce();
    void autoNumbers();
    void copyBetweenEngines();

private:
    Db &db() { return m_t->db(); }
    std::unique_ptr<TestDatabase> m_t;
};

// Each row pairs a statement with the columns that BoundValues::columnsOf should tie to its
// placeholders. The result is written as placeholder=column, sorted and joined by commas, so the
// hash's order does not matter.
void TestDataLayer::parameterColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // "placeholder=column,...", sorted

    QTest::newRow("insert column list")
        << "insert into 数据表(ID卡号, 时价, 进入时间) values(:str1, :str2, :str3)"
        << ":str1=ID卡号,:str2=时价,:str3=进入时间";
    QTest::newRow("insert with a literal in between")
        << "insert into 日志表(操作员,操作,时间) values(:a,'登陆系统',:t)"
        << ":a=操作员,:t=时间";
    // :a + 1 is an expression rather than a value standing alone, so only :b is tied to a column.
    QTest::newRow("insert, an expression is no column's value")
        << "insert into 数据表(时价, 总额) values(:a + 1, :b)"
        << ":b=总额";
    // Placeholders are tied on either side of a comparison operator, and the same column may be
    // tied to several placeholders.
    QTest::newRow("comparisons both ways")
        << "select * from 数据表 where 进入时间 >= :from and :to > 进入时间 and 总额<>:t"
        << ":from=进入时间,:t=总额,:to=进入时间";
    QTest::newRow("between") << "select count(*) from 数据表 where 离开时间 between :a and :b"
                             << ":a=离开时间,:b=离开时间";
    // Quotes and a table prefix are stripped, so "ID" maps to ID and 数据表.总额 maps to 总额.
    QTest::newRow("qualified and quoted names") << "update \"数据表\" set 数据表.总额 = :t where \"ID\" = :id"
                                                << ":id=ID,:t=总额";
    // Operands of like and arguments of a function tie nothing, so the expected result is empty.
    QTest::newRow("like and functions are left alone")
        << "select * from 数据表 where 车牌号 like :p and abs(时价) = abs(:q)"
        << "";
    // Text in quotes that looks like a placeholder is a literal and must not be taken for a
    // parameter.
    QTest::newRow("a placeholder-looking text in quotes")
        << "select * from 日志表 where 操作 = ':x' and 时间 < :t"
        << ":t=时间";
}

void TestDataLayer::parameterColumns()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const QHash<QString, QString> columns = BoundValues::columnsOf(sql);
    QStringList actual;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        actual.append(it.key() + QLatin1Char('=') + it.value());
    actual.sort();
    QCOMPARE(actual.join(QLatin1Char(',')), expected);
}

// Each row names a column of 数据表, a value to insert and what reading that column back must return.
// An invalid stored value means the insert must throw and leave no row behind.
void TestDataLayer::storedForm_data()
{
    QTest::addColumn<QString>("column"); // of 数据表
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored"); // invalid: refused

    const QString integer = QStringLiteral("时价");
    const QString dateTime = QStringLiteral("进入时间");
    const QString text = QStringLiteral("车牌号");
    auto s = [](const char16_t *value) { return QVariant(QString::fromUtf16(value)); };
    const QVariant refused;

    QTest::newRow("integer: digits") << integer << s(u"12") << QVariant(qlonglong(12));
    QTest::newRow("integer: leading zeros") << integer << s(u"007") << QVariant(qlonglong(7));
    QTest::newRow("integer: blanks and a sign") << integer << s(u" -05 ") << QVariant(qlonglong(-5));
    QTest::newRow("integer: plus sign") << integer << s(u"+3") << QVariant(qlonglong(3));
    QTest::newRow("integer: a number") << integer << QVariant(2147483647) << QVariant(qlonglong(2147483647));
    // NULL stays NULL but comes back typed as a null qlonglong, the column's kind.
    QTest::newRow("integer: NULL") << integer << QVariant() << QVariant(QMetaType::fromType<qlonglong>());
    QTest::newRow("integer: letters") << integer << s(u"abc") << refused;
    QTest::newRow("integer: a fraction") << integer << s(u"12.5") << refused;
    QTest::newRow("integer: empty text") << integer << s(u"") << refused;
    // The 32-bit bound: 2147483647 is accepted and one more is refused, whether it arrives as text
    // or as a number.
    QTest::newRow("integer: beyond 32 bits") << integer << s(u"2147483648") << refused;
    QTest::newRow("integer: beyond 32 bits as a number")
        << integer << QVariant(qlonglong(99999999999LL)) << refused;

    // Date-times are stored as text in yyyy-MM-dd HH:mm:ss form; the rows below pad single digits,
    // add missing seconds or midnight, and turn slashes into dashes.
    QTest::newRow("date-time: canonical")
        << dateTime << s(u"2024-05-03 14:07:09") << s(u"2024-05-03 14:07:09");
    QTest::newRow("date-time: a date is midnight")
        << dateTime << s(u"2024-06-03") << s(u"2024-06-03 00:00:00");
    QTest::newRow("date-time: single digits")
        << dateTime << s(u"2024-6-3 8:00:00") << s(u"2024-06-03 08:00:00");
    QTest::newRow("date-time: no seconds") << dateTime << s(u"2024-6-3 8:05") << s(u"2024-06-03 08:05:00");
    QTest::newRow("date-time: slashes") << dateTime << s(u"2024/06/03 08:00:00") << s(u"2024-06-03 08:00:00");
    QTest::newRow("date-time: a QDateTime")
        << dateTime << QVariant(QDateTime(QDate(2024, 5, 3), QTime(8, 0))) << s(u"2024-05-03 08:00:00");
    QTest::newRow("date-time: 29 February of a leap year")
        << dateTime << s(u"2024-2-29 23:59:59") << s(u"2024-02-29 23:59:59");
    // Impossible calendar values are refused rather than rolled over into the next day or month.
    QTest::newRow("date-time: 30 February") << dateTime << s(u"2024-02-30 10:00:00") << refused;
    QTest::newRow("date-time: 29 February of a common year") << dateTime << s(u"2023-2-29") << refused;
    QTest::newRow("date-time: hour 24") << dateTime << s(u"2024-05-03 24:00:00") << refused;
    QTest::newRow("date-time: letters") << dateTime << s(u"明天") << refused;

    // Text is kept untrimmed. The limit is counted in characters: 255 copies of 京 pass although
    // they take far more than 255 bytes in UTF-8.
    QTest::newRow("text: kept as typed") << text << s(u" 京A 007 ") << s(u" 京A 007 ");
    QTest::newRow("text: 255 characters")
        << text << QVariant(QString(255, u'京')) << QVariant(QString(255, u'京'));
    QTest::newRow("text: 256 characters") << text << QVariant(QString(256, u'京')) << refused;
}

void TestDataLayer::storedForm()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    // The count is taken first, so a refused value can be shown to have added no row at all.
    const qint64 before = db().scalar(QStringLiteral("select count(*) from 数据表")).toLongLong();
    qint64 id = 0;
    QString refusal;
    try {
        id = db().insert(QStringLiteral("数据表"),
                         QStringLiteral("insert into 数据表(%1) values(:v)").arg(column),
                         {{QStringLiteral(":v"), value}});
    } catch (const DbError &e) {
        refusal = e.displayText();
    }
    // A refusal must come as a DbError and leave the row count as it was.
    if (!stored.isValid()) {
        QVERIFY2(!refusal.isEmpty(), "accepted");
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from 数据表")).toLongLong(), before);
        return;
    }
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    const QVariant actual = db().scalar(QStringLiteral("select %1 from 数据表 where ID = :id").arg(column),
                                        {{QStringLiteral(":id"), id}});
    QCOMPARE(actual, stored);

    // A comparison converts its value the same way: the row is found by what was typed.
    if (!value.isNull()) {
        // For example, "2024/06/03 08:00:00" must match the stored 2024-06-03 08:00:00. NULL is
        // skipped because = never matches NULL in SQL.
        QCOMPARE(
            db().scalar(QStringLiteral("select count(*) from 数据表 where ID = :id and %1 = :v").arg(column),
                        {{QStringLiteral(":id"), id}, {QStringLiteral(":v"), value}})
                .toLongLong(),
            1);
    }
}

// Inserts text into an integer and a date-time column, then checks that both engines give back the
// same QVariant kinds: ID as LongLong, 时价 as qlonglong 5, and the date-time as canonical text.
void TestDataLayer::readsTheSameOnBothEngines()
{
    const qint64 id = db().insert(
        QStringLiteral("数据表"),
        QStringLiteral("insert into 数据表(车牌号, 时价, 进入时间, 离开时间) values(:p, :h, :e, NULL)"),
        {{QStringLiteral(":p"), QStringLiteral("京A00001")},
         {QStringLiteral(":h"), QStringLiteral("5")},
         {QStringLiteral(":e"), QStringLiteral("2024-05-03 14:07:09")}});
    DbRows rows = db().exec(
        QStringLiteral("select ID, 车牌号, 时价, 进入时间, 离开时间, 总额 from 数据表 where ID = :id"),
        {{QStringLiteral(":id"), id}});
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).typeId(), QMetaType::LongLong);
    QCOMPARE(rows.value(1), QVariant(QStringLiteral("京A00001")));
    QCOMPARE(rows.value(2), QVariant(qlonglong(5)));
    QCOMPARE(rows.value(3), QVariant(QStringLiteral("2024-05-03 14:07:09")));
    // A NULL column reads as a null QVariant, and text() turns it into an empty string; 总额, left
    // out of the insert, also reads as empty text.
    QVERIFY(rows.value(4).isNull());
    QCOMPARE(rows.text(4), QString());
    QCOMPARE(rows.text(5), QString());
    QVERIFY(!rows.next());

    // Grouping by day, month and year gives the same text on both.
    const QString day = db().dialect().dateGroup(QStringLiteral("进入时间"), Dialect::DatePart::Day);
    // dateGroup builds an engine-specific expression; the test requires yyyy-MM-dd for Day and
    // yyyy-MM for Month on both engines.
    const QString month = db().dialect().dateGroup(QStringLiteral("进入时间"), Dialect::DatePart::Month);
    DbRows groups = db().exec(QStringLiteral("select %1, %2 from 数据表 where ID = :id").arg(day, month),
                              {{QStringLiteral(":id"), id}});
    QVERIFY(groups.next());
    QCOMPARE(groups.text(0), QStringLiteral("2024-05-03"));
    QCOMPARE(groups.text(1), QStringLiteral("2024-05"));
}

// found says whether the typed value must find the stored one. Plates, card numbers and unit names
// ignore Latin case, account names and passwords do not, and a different digit never matches.
void TestDataLayer::caseOfLatinLetters_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");

    QTest::newRow("plate") << "数据表"
                           << "车牌号"
                           << "京A12345x"
                           << "京a12345X" << true;
    QTest::newRow("card number") << "数据表"
                                 << "ID卡号"
                                 << "AB0001"
                                 << "ab0001" << true;
    QTest::newRow("monthly card") << "月卡表"
                                  << "卡号"
                                  << "CARD-9"
                                  << "card-9" << true;
    QTest::newRow("monthly card's plate") << "月卡表"
                                          << "车牌号"
                                          << "粤B9Z"
                                          << "粤b9z" << true;
    QTest::newRow("unit") << "单位表"
                          << "车属单位"
                          << "ABC公司"
                          << "abc公司" << true;
    QTest::newRow("plate: another plate") << "数据表"
                                          << "车牌号"
                                          << "京A12345y"
                                          << "京A12346y" << false;
    QTest::newRow("account name stays exact") << "登陆表"
                                              << "帐号"
                                              << "Clerk"
                                              << "clerk" << false;
    QTest::newRow("password stays exact") << "登陆表"
                                          << "密码"
                                          << "Secret"
                                          << "secret" << false;
}

void TestDataLayer::caseOfLatinLetters()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, found);

    // Rows stay in the shared database from one data row to the next, so each row's stored value
    // differs from every other row's, and a count of 1 means this row alone.
    db().execute(QStringLiteral("insert into %1(%2) values(:v)").arg(table, column),
                 {{QStringLiteral(":v"), stored}});
    const qint64 count
        = db().scalar(QStringLiteral("select count(*) from %1 where %2 = :v").arg(table, column),
                      {{QStringLiteral(":v"), typed}})
              .toLongLong();
    QCOMPARE(count, found ? 1 : 0);
    // The row is read back by its exact value, to show that the letters keep the case they were
    // written with.
    const QVariant read = db().scalar(QStringLiteral("select %2 from %1 where %2 = :v").arg(table, column),
                                      {{QStringLiteral(":v"), stored}});
    QCOMPARE(read.toString(), stored); // kept as it was written
}

// A plate lookup that ignores case must still be answered from idx_数据表_车牌号 on both engines, not by
// a full scan; the plan text is searched for the index name.
void TestDataLayer::caseInsensitiveLookupsUseTheIndex()
{
    const QString lookup = QStringLiteral("select ID from 数据表 where 车牌号 = :v");
    QString plan;
    if (TestDatabase::onServer()) {
        // Disabling sequential scans makes the planner pick the index whenever it can, since on a
        // tiny table it might scan anyway. The setting is switched back on because later tests
        // share this connection.
        db().execute(QStringLiteral("SET enable_seqscan = off"));
        // A server cannot prepare EXPLAIN: the value is written in for this one.
        DbRows rows = db().exec(QStringLiteral("EXPLAIN select ID from 数据表 where 车牌号 = '京a1'"));
        while (rows.next())
            plan += rows.text(0) + QLatin1Char('\n');
        db().execute(QStringLiteral("SET enable_seqscan = on"));
        QVERIFY2(plan.contains(QStringLiteral("idx_数据表_车牌号")), qPrintable(plan));
    } else {
        // The lookup statement is prepared with its parameter bound; the plan's description is in
        // the fourth column of each row, hence text(3).
        DbRows rows = db().exec(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup,
                                {{QStringLiteral(":v"), QStringLiteral("京a1")}});
        while (rows.next())
            plan += rows.text(3) + QLatin1Char('\n');
        QVERIFY2(plan.contains(QStringLiteral("INDEX idx_数据表_车牌号")), qPrintable(plan));
    }
}

// An empty sortColumn pages by ID alone. 总额 has NULLs and repeated values, so ID must break ties.
// With 500 rows a page, the whole list fits on one page.
void TestDataLayer::pagesCoverTheListOnce_data()
{
    QTest::addColumn<QString>("sortColumn"); // empty: by ID alone
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("pageRows");

    QTest::newRow("newest first") << QString() << true << 7;
    QTest::newRow("oldest first") << QString() << false << 10;
    QTest::newRow("by total, with NULLs and ties, descending") << "总额" << true << 6;
    QTest::newRow("by total, with NULLs and ties, ascending") << "总额" << false << 5;
    QTest::newRow("by plate, one page holds all") << "车牌号" << false << 500;
}

void TestDataLayer::pagesCoverTheListOnce()
{
    QFETCH(QString, sortColumn);
    QFETCH(bool, descending);
    QFETCH(int, pageRows);

    TestDatabase t;
    // Sixty rows: 总额 is NULL when i % 4 == 0 and otherwise i % 5, plates repeat every 9 rows, and
    // 录入员 is 甲 for odd i, so the filter keeps 30 rows.
    for (int i = 0; i < 60; ++i) {
        t.db().execute(QStringLiteral("insert into 数据表(车牌号, 总额, 录入员) values(:p, :t, :o)"),
                       {{QStringLiteral(":p"), QStringLiteral("京A%1").arg(i % 9)},
                        {QStringLiteral(":t"), i % 4 == 0 ? QVariant() : QVariant(i % 5)},
                        {QStringLiteral(":o"), i % 2 ? QStringLiteral("甲") : QStringLiteral("乙")}});
    }
    // The whole list in its order, as one statement gives it.
    const QString select = QStringLiteral("select ID, 车牌号, 总额 from 数据表 where 录入员 = :o");
    const SqlParams params = {{QStringLiteral(":o"), QStringLiteral("甲")}};
    QString order;
    if (!sortColumn.isEmpty())
        order = t.db().dialect().orderNullsLow(sortColumn, descending) + QStringLiteral(", ");
    // ID follows the sort column in the same direction, so rows with equal totals still have one
    // fixed order that the pages must follow.
    order += descending ? QStringLiteral("ID DESC") : QStringLiteral("ID");
    QList<qint64> expected;
    DbRows all = t.db().exec(select + QStringLiteral(" order by ") + order, params);
    while (all.next())
        expected.append(all.value(0).toLongLong());
    QCOMPARE(expected.size(), 30);

    DbPageQuery request;
    request.select = select;
    request.params = params;
    request.keyColumn = QStringLiteral("ID");
    request.sortColumn = sortColumn;
    request.descending = descending;
    request.rows = pageRows;
    QList<qint64> paged;
    // The first page is requested without a previous page.
    DbPage page = t.db().page(request);
    int pages = 1;
    while (true) {
        for (const QVariantList &row : std::as_const(page.rows))
            paged.append(row.at(0).toLongLong());
        if (page.atEnd)
            break;
        // Each later page is requested with the previous page, which it starts after. At 7 rows a
        // page, the 30 rows need at least five pages; the limit of 100 stops a loop that never
        // reaches atEnd.
        page = t.db().page(request, &page);
        ++pages;
        QVERIFY(pages < 100);
    }
    // The same IDs in the same order: no row is skipped or repeated at a page boundary.
    QCOMPARE(paged, expected);
}

void TestDataLayer::autoNumbers()
{
    TestDatabase t;
    Db &d = t.db();
    const QString insert = QStringLiteral("insert into 日志表(操作员, 操作) values('admin', :a)");
    // Consecutive inserts get consecutive IDs, and insert returns the new row's ID.
    const qint64 first
        = d.insert(QStringLiteral("日志表"), insert, {{QStringLiteral(":a"), QStringLiteral("一")}});
    const qint64 second
        = d.insert(QStringLiteral("日志表"), insert, {{QStringLiteral(":a"), QStringLiteral("二")}});
    QCOMPARE(second, first + 1);

    // A number given by hand moves the counter past it, as on the file.
    d.execute(QStringLiteral("insert into 日志表(ID, 操作) values(50, '手工')"));
    // After a row inserted by hand with ID 50, the next automatic ID is 51 on both engines.
    QCOMPARE(d.insert(QStringLiteral("日志表"), insert, {{QStringLiteral(":a"), QStringLiteral("三")}}), 51);

    // Deleted numbers are never given again...
    d.execute(QStringLiteral("delete from 日志表 where ID >= 50"));
    // After IDs 50 and 51 are deleted, counter still reports 51, the last number given, and the
    // next insert gets 52.
    QCOMPARE(d.dialect().counter(d, QStringLiteral("日志表"), QStringLiteral("ID")), 51);
    QCOMPARE(d.insert(QStringLiteral("日志表"), insert, {{QStringLiteral(":a"), QStringLiteral("四")}}), 52);

    // ...until the history is cleared and the counter restarted.
    d.execute(QStringLiteral("delete from 日志表"));
    // restartCounter returns a list of statements, which are run in order; after they run and the
    // table is empty, the first insert gets 1 again.
    for (const QString &statement :
         d.dialect().restartCounter(QStringLiteral("日志表"), QStringLiteral("ID")))
        d.execute(statement);
    QCOMPARE(d.insert(QStringLiteral("日志表"), insert, {{QStringLiteral(":a"), QStringLiteral("五")}}), 1);
}

// Copies a database from the run's engine to the other engine and then back, checking counts,
// values, lookups that ignore case, and the counter each time.
void TestDataLayer::copyBetweenEngines()
{
    // The run's engine is the source; the other engine is the target, and back.
    TestDatabase source(TestDatabase::WithInitialRows);
    Db &s = source.db();
    // 1200 rows with card numbers zero-padded to six digits; every tenth row has no leave time and
    // no total, so NULLs have to survive the copy.
    for (int i = 1; i <= 1200; ++i) {
        s.execute(
            QStringLiteral(
                "insert into 数据表(ID卡号, 车牌号, 进入时间, 离开时间, 总额) values(:c, :p, :e, :x, :t)"),
            {{QStringLiteral(":c"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
             {QStringLiteral(":p"), QStringLiteral("京A%1").arg(i)},
             {QStringLiteral(":e"), QStringLiteral("2024-05-03 08:00:00")},
             {QStringLiteral(":x"), i % 10 ? QVariant(QStringLiteral("2024-05-03 09:00:00")) : QVariant()},
             {QStringLiteral(":t"), i % 10 ? QVariant(i % 50) : QVariant()}});
    }
    s.execute(
        QStringLiteral("insert into 月卡表(卡号, 车牌号, 月费, 到期时间, 余额) values('M1', '京M1', 100, "
                       "'2025-01-01 00:00:00', 35)"));
    // Deleting the top ten rows leaves 1190 while the counter stays at 1200, so the copy must
    // carry the counter over rather than derive it from the highest ID.
    s.execute(QStringLiteral("delete from 数据表 where ID > 1190")); // the counter stays at 1200

    const QString fileTarget = source.dir() + QStringLiteral("/copy.fdm");
    // there is on the other engine; back is on the run's engine again and is filled from there on
    // the second pass.
    const QString there = TestDatabase::onServer() ? fileTarget : source.newServerTarget();
    const QString back
        = TestDatabase::onServer() ? source.newServerTarget() : source.dir() + QStringLiteral("/back.fdm");
    // Server targets use the password from CARPARK_TEST_PG_PASSWORD; file targets get a password
    // of their own.
    auto password = [](const QString &target) {
        return Db::isServerTarget(target) ? qEnvironmentVariable("CARPARK_TEST_PG_PASSWORD")
                                          : QStringLiteral("file-password");
    };
    for (const QString &target : {there, back}) {
        // On the first pass nothing is opened and the source database s is copied; on the second
        // pass there is opened and becomes the origin.
        std::unique_ptr<Db> from = target == there ? nullptr : Db::open(there, password(there));
        Db &origin = from ? *from : s;
        auto copy = Db::create(target, password(target));
        QStringList progress;
        // The callback records a table each time it is called with zero rows done, marking where
        // that table starts; 11 starts are expected per copy.
        const DatabaseCopy::Result result
            = DatabaseCopy::copy(origin, *copy, [&](const QString &table, qint64 done, qint64) {
                  if (done == 0)
                      progress.append(table);
              });
        QVERIFY(result.matches());
        QCOMPARE(progress.size(), 11);
        QCOMPARE(result.targetTotal, result.sourceTotal);
        QCOMPARE(copy->scalar(QStringLiteral("select count(*) from 数据表")).toLongLong(), 1190);
        QCOMPARE(copy->scalar(QStringLiteral("select 进入时间 from 数据表 where ID = 7")).toString(),
                 QStringLiteral("2024-05-03 08:00:00"));
        // 'm1' finds the card stored as M1, so the copy keeps case-insensitive matching for card
        // numbers.
        QCOMPARE(copy->scalar(QStringLiteral("select 余额 from 月卡表 where 卡号 = 'm1'")).toLongLong(), 35);
        // The numbering goes on where the original stopped.
        QCOMPARE(copy->dialect().counter(*copy, QStringLiteral("数据表"), QStringLiteral("ID")), 1200);
        // A second copy onto a database that holds the tables is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseCopy::copy(origin, *copy));
    }
}

QTEST_GUILESS_MAIN(TestDataLayer)
#include "tst_datalayer.moc"
