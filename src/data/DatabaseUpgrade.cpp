/*
 * Upgrades an older database in place through a fixed sequence of steps inside one transaction.
 * run() mixes AddSysSet(), which inserts a settings row only when its name is absent, with
 * AddZiduan(), which adds a column only to an existing table that lacks it. Between them, UPDATEs
 * fill the NULLs in columns just added. checkopensql() probes a statement inside its own savepoint
 * to decide whether the stored-value extension is needed. The last steps make lookup columns
 * ignore case and create missing indexes.
 */
#include "data/DatabaseUpgrade.h"

#include "data/Db.h"
#include "data/Schema.h"

namespace {

QString s(const char16_t *text)
{
    // Turns the UTF-16 literals used for table, column and setting names into QString.
    return QString::fromUtf16(text);
}

// The stored-value extension: its two card columns and its table come together.
void addStoredValue(Db &db)
{
    // Each call is skipped on its own when the column already exists, so a partly upgraded file
    // gains only what it lacks.
    DatabaseUpgrade::AddZiduan(db, s(u"月卡表"), s(u"余额"), s(u"integer"));
    DatabaseUpgrade::AddZiduan(db, s(u"月卡表"), s(u"充值时间"), s(u"DateTime"));
    // A file that has the table already but not the card columns (a half-done
    // earlier upgrade) keeps its table and its rows.
    const TableDef &recharges = Schema::table(u"充值记录表");
    if (!db.dialect().tableExists(db, recharges.name))
        db.execute(db.dialect().createTable(recharges));
}

// Files of earlier versions compared plates, card numbers and units exactly, so
// that "京a12345" did not find "京A12345".
void ignoreCaseInLookups(Db &db)
{
    for (const TableDef &table : Schema::tables()) {
        if (!db.dialect().tableExists(db, table.name))
            continue;
        // One column needing the change is enough to rebuild all of the table's columns through
        // the dialect. Tables whose flagged columns already ignore case, or are absent, are left
        // alone.
        bool needed = false;
        for (const ColumnDef &column : table.columns) {
            if (column.ignoreCase && db.dialect().columnExists(db, table.name, column.name)
                && !db.dialect().columnIgnoresCase(db, table.name, column.name))
                needed = true;
        }
        if (needed)
            db.dialect().makeColumnsIgnoreCase(db, table);
    }
}

} // namespace

namespace DatabaseUpgrade {

QString doneMessage()
{
    return QStringLiteral("数据库更新完毕，请重启软件。");
}

void AddSysSet(Db &db, const QString &name, const QString &value)
{
    DbRows rows
        = db.exec(QStringLiteral("select * from 设置表 where 名称=:str1"), {{QStringLiteral(":str1"), name}});
    const bool exists = rows.next();
    // The lookup's rows are finished before the insert runs, so no read stays open on the
    // connection meanwhile.
    rows.finish();
    if (!exists) {
        db.execute(QStringLiteral("insert into 设置表(名称,值) values(:str1,:str2)"),
                   {{QStringLiteral(":str1"), name}, {QStringLiteral(":str2"), value}});
    }
}

void AddZiduan(Db &db, const QString &table, const QString &column, const QString &typeWord)
{
    const Dialect &dialect = db.dialect();
    if (!dialect.tableExists(db, table) || dialect.columnExists(db, table, column))
        return;
    ColumnDef definition {column, ColumnType::Text};
    const ColumnDef *known = nullptr;
    for (const TableDef &t : Schema::tables()) {
        if (t.name == table)
            known = t.column(column);
    }
    // A definition from Schema wins over typeWord. typeWord is parsed only for columns Schema does
    // not know, and an unknown word throws before anything is executed.
    if (known)
        definition = *known;
    else if (!Schema::typeFromWord(typeWord, &definition.type))
        throw DbError(QStringLiteral("不认识的字段类型：%1").arg(typeWord));
    db.execute(dialect.addColumn(table, definition));
}

bool checkopensql(Db &db, const QString &statement)
{
    // A savepoint of its own: on the server a failed statement would otherwise spoil
    // the transaction around it.
    Transaction probe = db.transaction();
    try {
        DbRows rows = db.exec(statement);
        rows.finish();
    } catch (const DbError &) {
        // Returning here destroys probe uncommitted, so whatever the failed statement did is
        // rolled back.
        return false;
    }
    probe.commit();
    return true;
}

void run(Db &db)
{
    Transaction transaction = db.transaction();
    AddSysSet(db, s(u"几小时算一天"), s(u"24"));
    AddSysSet(db, s(u"四舍五入"), s(u"否"));
    AddSysSet(db, s(u"当天重复进入不计费"), s(u"否"));
    AddZiduan(db, s(u"类别表"), s(u"日价"), s(u"integer"));
    AddSysSet(db, s(u"使用混合价"), s(u"否"));
    AddZiduan(db, s(u"数据表"), s(u"基价"), s(u"integer"));
    AddZiduan(db, s(u"数据表"), s(u"日价"), s(u"integer"));
    AddSysSet(db, s(u"过了零点算1天"), s(u"否"));
    AddSysSet(db, s(u"管理员才能使用月卡管理"), s(u"否"));
    AddSysSet(db, s(u"默认车牌号"), QString());
    AddSysSet(db, s(u"价格修改密码"), s(u"731"));
    AddZiduan(db, s(u"月卡表"), s(u"到期时间"), s(u"datetime"));
    AddZiduan(db, s(u"缴费记录表"), s(u"到期时间"), s(u"datetime"));
    AddZiduan(db, s(u"数据表"), s(u"车位信息"), s(u"string"));
    AddZiduan(db, s(u"单位表"), s(u"车位信息"), s(u"string"));
    AddZiduan(db, s(u"数据表"), s(u"天数"), s(u"integer"));
    AddZiduan(db, s(u"数据表"), s(u"图标"), s(u"string"));
    AddZiduan(db, s(u"类别表"), s(u"图标"), s(u"string"));
    AddSysSet(db, s(u"时间段"), s(u"0"));
    AddSysSet(db, s(u"进出弹出提示"), s(u"否"));
    AddZiduan(db, s(u"数据表"), s(u"包月"), s(u"string"));
    // Runs after 包月 has been added, so old rows get '否' instead of NULL.
    db.execute(QStringLiteral("update 数据表 set 包月='否' where 包月 is null"));
    // A failing select of 余额 means the card column is missing, and that brings in the whole
    // stored-value extension.
    if (!checkopensql(db, QStringLiteral("select 余额 from 月卡表")))
        addStoredValue(db);
    db.execute(QStringLiteral("update 月卡表 set 余额=0 where 余额 is null"));
    AddZiduan(db, s(u"数据表"), s(u"扣除金额"), s(u"integer"));
    AddZiduan(db, s(u"数据表"), s(u"自定义费"), s(u"integer"));
    db.execute(QStringLiteral("update 数据表 set 自定义费=0 where 自定义费 is null"));
    AddSysSet(db, s(u"自定义费用名称"), s(u"施救费"));
    AddSysSet(db, s(u"岚川物流停车场"), s(u"否"));
    AddSysSet(db, s(u"临时卡不读取车牌号"), s(u"否"));
    AddSysSet(db, s(u"鹤汀停车场"), s(u"否"));
    AddSysSet(db, s(u"计费方式"), s(u"按天数计算"));
    AddSysSet(db, s(u"车辆进场刷卡不读取历史记录"), s(u"否"));
    AddSysSet(db, s(u"东港停车场"), s(u"否"));
    ignoreCaseInLookups(db);
    // Rows of our own later versions: the reset value of "重置密码".
    AddSysSet(db, s(u"重置密码"), s(u"731"));
    Schema::createMissingIndexes(db);
    // Nothing is kept until this commit. An exception anywhere above leaves transaction
    // uncommitted, and its destructor rolls back every step.
    transaction.commit();
}

} // namespace DatabaseUpgrade
