/*
 * Tests DatabaseUpgrade::run on databases built as earlier versions left them, and on one that is
 * already current. createOlder builds the current schema minus chosen tables and columns,
 * optionally with case-exact columns, and fills it with settings, visits, cards and a top-up. The
 * upgrade must then add every table, column and index that Schema describes, give the right
 * columns case-insensitive comparison, fill defaults and settings, and keep IDs counting on.
 * snapshot renders tables, columns and rows as sorted text, so a second upgrade run can be shown
 * to change nothing. The last test covers AddZiduan on a present column and on an absent table,
 * and checkopensql used as a probe.
 */
#include "data/DatabaseUpgrade.h"
#include "data/Db.h"
#include "data/InitialData.h"
#include "data/Schema.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// A database as an earlier version made it: the current tables without the
// `missing` ones ("表") and columns ("表.列"), and rows in every table.
// With `exact`, plates, card numbers and units compare exactly, as the first
// versions had them.
void createOlder(Db &db, const QStringList &missing, bool exact)
{
    // prepareSchema runs before any table is created; every table not skipped keeps its Schema
    // definition apart from the columns that are left out.
    db.dialect().prepareSchema(db);
    for (const TableDef &table : Schema::tables()) {
        if (missing.contains(table.name))
            continue;
        TableDef older {table.name, {}};
        for (const ColumnDef &column : table.columns) {
            // An entry such as 数据表.包月 leaves out just that column, while a bare name such as 充值记录表
            // leaves out the whole table.
            if (!missing.contains(table.name + QLatin1Char('.') + column.name))
                older.columns.append(column);
            // With exact, ignoreCase is switched off on the most recently appended column, so
            // plates, card numbers and units compare exactly.
            if (exact)
                older.columns.last().ignoreCase = false;
        }
        db.execute(db.dialect().createTable(older));
    }
    // The settings of the first version, one of them changed by the car park.
    const QStringList names
        = {QStringLiteral("顶一"),     QStringLiteral("顶二"),           QStringLiteral("顶三"),
           QStringLiteral("打印方式"), QStringLiteral("热敏打印机端口"), QStringLiteral("自动打印")};
    // Six settings stored with an empty value, plus 计费方式 below, make seven rows in 设置表; these are
    // the 7 in the count checked after the upgrade.
    for (const QString &name : names) {
        db.execute(QStringLiteral("insert into 设置表(名称,值) values(:n, '')"),
                   {{QStringLiteral(":n"), name}});
    }
    db.execute(QStringLiteral("insert into 设置表(名称,值) values('计费方式', '按小时计算')"));
    // Visits 京A1 to 京A4 are inserted and 京A4 is deleted, leaving three visits; the later checks
    // that expect three rows and a next ID of 5 depend on this.
    for (int visit = 1; visit <= 4; ++visit) {
        db.execute(QStringLiteral("insert into 数据表(车牌号, 进入时间) values(:p, '2020-01-02 08:00:00')"),
                   {{QStringLiteral(":p"), QStringLiteral("京A%1").arg(visit)}});
    }
    // The last number given stays given.
    db.execute(QStringLiteral("delete from 数据表 where 车牌号 = '京A4'"));
    // Cards 001 and 002 carry plates 京C1 and 京C2; only card 001 gets a top-up, and only when 充值记录表
    // is not among the missing tables.
    for (int card = 1; card <= 2; ++card) {
        db.execute(QStringLiteral("insert into 月卡表(卡号, 车牌号, 月费) values(:c, :p, 100)"),
                   {{QStringLiteral(":c"), QStringLiteral("00%1").arg(card)},
                    {QStringLiteral(":p"), QStringLiteral("京C%1").arg(card)}});
    }
    if (!missing.contains(QStringLiteral("充值记录表"))) {
        db.execute(QStringLiteral("insert into 充值记录表(卡号, 充值金额) values('001', 50)"));
    }
}

// Every table the database has, its columns and its rows, as text.
QStringList snapshot(Db &db)
{
    QStringList lines;
    for (const TableDef &table : Schema::tables()) {
        // Tables the database lacks are skipped, so a snapshot shows which tables an upgrade has
        // created.
        if (!db.dialect().tableExists(db, table.name))
            continue;
        DbRows rows = db.exec(QStringLiteral("select * from %1").arg(Dialect::quoted(table.name)));
        QStringList columns;
        for (int c = 0; c < rows.columnCount(); ++c)
            columns.append(rows.record().fieldName(c));
        // Column names, the fields within each row and the rows themselves are all sorted, so the
        // snapshot does not depend on column order or on the order rows come back; a NULL is
        // written as the word NULL.
        columns.sort();
        lines.append(table.name + QLatin1Char(':') + columns.join(QLatin1Char(',')));
        QStringList values;
        while (rows.next()) {
            QStringList row;
            for (int c = 0; c < rows.columnCount(); ++c)
                row.append(rows.record().fieldName(c) + QLatin1Char('=')
                           + (rows.isNull(c) ? QStringLiteral("NULL") : rows.text(c)));
            row.sort();
            values.append(row.join(QLatin1Char(';')));
        }
        values.sort();
        lines += values;
    }
    return lines;
}

// Returns the values of the first result column in the order they are returned, with NULL written
// as the word NULL.
QStringList column(Db &db, const QString &sql)
{
    QStringList values;
    DbRows rows = db.exec(sql);
    while (rows.next())
        values.append(rows.isNull(0) ? QStringLiteral("NULL") : rows.text(0));
    return values;
}

QString setting(Db &db, const QString &name)
{
    return db.scalar(QStringLiteral("select 值 from 设置表 where 名称 = :n"), {{QStringLiteral(":n"), name}})
        .toString();
}

} // namespace

class tst_Upgrade : public QObject
{
    Q_OBJECT

private slots:
    void upToDateDatabaseIsLeftAlone();
    void olderDatabaseIsBroughtUp_data();
    void olderDatabaseIsBroughtUp();
    void existingColumnIsNoError();
};

void tst_Upgrade::upToDateDatabaseIsLeftAlone()
{
    // A current database with initial rows, plus a visit that uses 包月 and 自定义费; the upgrade must
    // leave its tables, columns and rows exactly as they were.
    TestDatabase t(TestDatabase::WithInitialRows);
    t.db().execute(QStringLiteral("insert into 数据表(车牌号, 包月, 自定义费) values('京A1', '是', 20)"));
    const QStringList before = snapshot(t.db());
    DatabaseUpgrade::run(t.db());
    QCOMPARE(snapshot(t.db()), before);
}

void tst_Upgrade::olderDatabaseIsBroughtUp_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<bool>("exact");

    // missing lists what createOlder leaves out, and exact makes the case-ignoring columns compare
    // exactly.
    QTest::newRow("without 包月") << QStringList {QStringLiteral("数据表.包月")} << false;
    QTest::newRow("without 自定义费") << QStringList {QStringLiteral("数据表.自定义费")} << false;
    QTest::newRow("without 余额 and 充值记录表")
        << QStringList {QStringLiteral("月卡表.余额"), QStringLiteral("月卡表.充值时间"),
                        QStringLiteral("充值记录表")}
        << false;
    // An upgrade of an earlier version stopped half-way: the table without the card columns.
    QTest::newRow("充值记录表 without 余额")
        << QStringList {QStringLiteral("月卡表.余额"), QStringLiteral("月卡表.充值时间")} << false;
    // Every table and column that Schema marks addedByUpgrade is left out; together with exact,
    // this gives the database of the first version.
    QStringList everything;
    for (const TableDef &table : Schema::tables()) {
        if (table.addedByUpgrade)
            everything.append(table.name);
        for (const ColumnDef &c : table.columns) {
            if (c.addedByUpgrade)
                everything.append(table.name + QLatin1Char('.') + c.name);
        }
    }
    QTest::newRow("the first version") << everything << true;
    QTest::newRow("plates compared exactly") << QStringList() << true;
}

void tst_Upgrade::olderDatabaseIsBroughtUp()
{
    QFETCH(QStringList, missing);
    QFETCH(bool, exact);

    TestDatabase t(TestDatabase::EmptyFile);
    Db &db = t.db();
    createOlder(db, missing, exact);
    // Confirms that the older database compares plates exactly or ignores case as intended, before
    // the upgrade runs.
    QCOMPARE(db.dialect().columnIgnoresCase(db, QStringLiteral("数据表"), QStringLiteral("车牌号")), !exact);
    DatabaseUpgrade::run(db);

    // The lookups stay index lookups, also on a table made anew.
    const QStringList indexes = column(
        db,
        TestDatabase::onServer() ? QStringLiteral("select indexname from pg_indexes")
                                 : QStringLiteral("select name from sqlite_master where type = 'index'"));
    // Every index in Schema::indexes must exist afterwards by name, read from pg_indexes on the
    // server or from sqlite_master on the file.
    for (const Schema::IndexDef &index : Schema::indexes())
        QVERIFY2(indexes.contains(index.name), qPrintable(index.name));

    for (const TableDef &table : Schema::tables()) {
        for (const ColumnDef &c : table.columns) {
            QVERIFY2(db.dialect().columnExists(db, table.name, c.name), qPrintable(table.name + c.name));
            // Each column's case handling must now match its ColumnDef, so the exact columns made
            // by createOlder must have been changed.
            QCOMPARE(db.dialect().columnIgnoresCase(db, table.name, c.name), c.ignoreCase);
        }
    }
    // 京a1 finds the stored 京A1 only if plate comparison now ignores case; 京c1 checks the same for
    // the card table.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 数据表 where 车牌号 = '京a1'")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 月卡表 where 卡号 = '001' and 车牌号 = '京c1'"))
                 .toInt(),
             1);
    // ID 4 was given and deleted before the upgrade, so the new visit must get 5; it is deleted
    // again so that the three older visits remain.
    QCOMPARE(db.insert(QStringLiteral("数据表"), QStringLiteral("insert into 数据表(车牌号) values('京A5')")),
             5);
    db.execute(QStringLiteral("delete from 数据表 where 车牌号 = '京A5'"));
    // The three visits and two cards were written without values for these columns, so each row
    // must hold the column default: 否 and 0 for visits, and 0 for balances.
    QCOMPARE(column(db, QStringLiteral("select 包月 from 数据表")), QStringList(3, QStringLiteral("否")));
    QCOMPARE(column(db, QStringLiteral("select 自定义费 from 数据表")), QStringList(3, QStringLiteral("0")));
    QCOMPARE(column(db, QStringLiteral("select 余额 from 月卡表")), QStringList(2, QStringLiteral("0")));
    // The top-up row survives when its table already existed; when the upgrade creates the table,
    // the table is empty.
    QCOMPARE(column(db, QStringLiteral("select 充值金额 from 充值记录表")),
             missing.contains(QStringLiteral("充值记录表")) ? QStringList()
                                                            : QStringList {QStringLiteral("50")});
    // A new top-up is numbered and kept like any other row.
    db.execute(QStringLiteral("insert into 充值记录表(卡号, 充值金额, 充值时间) values('002', 30, :t)"),
               {{QStringLiteral(":t"), QStringLiteral("2024-6-3")}});
    // A date-only text bound on insert must come back from 充值时间 as a full date and time, with the
    // time at zero.
    QCOMPARE(db.scalar(QStringLiteral("select 充值时间 from 充值记录表 where 卡号 = '002'")).toString(),
             QStringLiteral("2024-06-03 00:00:00"));

    // 计费方式 keeps the value the car park set, while the other settings get the upgrade's values.
    QCOMPARE(setting(db, QStringLiteral("计费方式")), QStringLiteral("按小时计算"));
    QCOMPARE(setting(db, QStringLiteral("几小时算一天")), QStringLiteral("24"));
    QCOMPARE(setting(db, QStringLiteral("自定义费用名称")), QStringLiteral("施救费"));
    QCOMPARE(setting(db, QStringLiteral("价格修改密码")), QStringLiteral("731"));
    QCOMPARE(setting(db, QStringLiteral("默认车牌号")), QString());
    QCOMPARE(setting(db, QStringLiteral("重置密码")), QStringLiteral("731"));
    // Eighteen settings are the upgrade's, one of them (计费方式) there already.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from 设置表")).toInt(), 7 + 17);
    // Equal total and distinct counts, 7 + 17 = 24, show that no setting name was inserted twice,
    // so the upgrade added only the 17 names that were not already present.
    QCOMPARE(db.scalar(QStringLiteral("select count(distinct 名称) from 设置表")).toInt(), 7 + 17);

    const QStringList upgraded = snapshot(db);
    // A second run must change nothing, including the rows.
    DatabaseUpgrade::run(db);
    QCOMPARE(snapshot(db), upgraded);
}

void tst_Upgrade::existingColumnIsNoError()
{
    TestDatabase t(TestDatabase::WithInitialRows);
    // 包月 already exists and 没有的表 does not; neither call may throw, and the second must not create
    // the table.
    DatabaseUpgrade::AddZiduan(t.db(), QStringLiteral("数据表"), QStringLiteral("包月"),
                               QStringLiteral("string"));
    DatabaseUpgrade::AddZiduan(t.db(), QStringLiteral("没有的表"), QStringLiteral("列"),
                               QStringLiteral("integer"));
    QVERIFY(!t.db().dialect().tableExists(t.db(), QStringLiteral("没有的表")));
    // checkopensql returns true for a statement that runs and false for one that names an absent
    // column.
    QVERIFY(DatabaseUpgrade::checkopensql(t.db(), QStringLiteral("select 余额 from 月卡表")));
    QVERIFY(!DatabaseUpgrade::checkopensql(t.db(), QStringLiteral("select 没有的列 from 月卡表")));
    // The failed probe spoils nothing for the statements after it.
    t.db().execute(QStringLiteral("update 月卡表 set 余额=0 where 余额 is null"));
}

QTEST_GUILESS_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"
