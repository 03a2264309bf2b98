#include "data/Schema.h"

#include "data/DbError.h"

#include "data/Db.h"
#include "data/TextSearch.h"

namespace {

ColumnDef col(const char16_t *name, ColumnType type, bool upgrade = false)
{
    return ColumnDef {QString::fromUtf16(name), type, upgrade};
}

constexpr ColumnType Auto = ColumnType::AutoNumber;
constexpr ColumnType Int = ColumnType::Integer;
constexpr ColumnType Text = ColumnType::Text;
constexpr ColumnType Time = ColumnType::DateTime;
constexpr ColumnType Flag = ColumnType::Flag;
constexpr bool Upgrade = true;

QList<TableDef> buildTables()
{
    return {
        {QStringLiteral("数据表"),
         {col(u"ID", Auto),
          col(u"ID卡号", Text),
          col(u"车牌号", Text),
          col(u"车辆类型", Text),
          col(u"车主名字", Text),
          col(u"车主证件", Text),
          col(u"车属单位", Text),
          col(u"车主电话", Text),
          col(u"备注", Text),
          col(u"时价", Int),
          col(u"日价", Int, Upgrade),
          col(u"基价", Int, Upgrade),
          col(u"录入员", Text),
          col(u"进入时间", Time),
          col(u"免费时长", Int),
          col(u"车位信息", Text, Upgrade),
          col(u"图标", Text, Upgrade),
          col(u"包月", Flag, Upgrade),
          col(u"自定义费", Int, Upgrade),
          col(u"离开时间", Time),
          col(u"总额", Int),
          col(u"放行员", Text),
          col(u"保管时长", Int),
          col(u"免收金额", Int),
          col(u"免收时长", Int),
          col(u"天数", Int, Upgrade),
          col(u"扣除金额", Int, Upgrade)}},
        {QStringLiteral("设置表"), {col(u"ID", Auto), col(u"名称", Text), col(u"值", Text)}},
        {QStringLiteral("类别表"),
         {col(u"类别", Text), col(u"时价", Int), col(u"基价", Int), col(u"日价", Int, Upgrade),
          col(u"图标", Text, Upgrade)}},
        {QStringLiteral("单位表"),
         {col(u"车属单位", Text), col(u"免费时长", Int), col(u"车位信息", Text, Upgrade)}},
        // Read by position at login: key, 帐号, 密码, 权限, 时间.
        {QStringLiteral("登陆表"),
         {col(u"ID", Auto), col(u"帐号", Text), col(u"密码", Text), col(u"权限", Text), col(u"时间", Time)}},
        {QStringLiteral("日志表"),
         {col(u"ID", Auto), col(u"操作员", Text), col(u"操作", Text), col(u"时间", Time)}},
        {QStringLiteral("上班表"),
         {col(u"编号", Auto), col(u"上班时间", Time), col(u"操作员", Text), col(u"下班时间", Time)}},
        {QStringLiteral("结算表"),
         {col(u"编号", Auto), col(u"时间", Time), col(u"结算员", Text), col(u"起时", Time),
          col(u"止时", Time), col(u"收费次数", Int), col(u"总额", Int)}},
        {QStringLiteral("月卡表"),
         {col(u"卡号", Text), col(u"车牌号", Text), col(u"车辆类型", Text), col(u"车主名", Text),
          col(u"电话", Text), col(u"月费", Int), col(u"注册时间", Time), col(u"缴费时间", Time),
          col(u"到期时间", Time, Upgrade), col(u"余额", Int, Upgrade), col(u"充值时间", Time, Upgrade)}},
        {QStringLiteral("缴费记录表"),
         {col(u"编号", Auto), col(u"卡号", Text), col(u"车牌号", Text), col(u"车辆类型", Text),
          col(u"车主名", Text), col(u"月费", Int), col(u"操作员", Text), col(u"缴费时间", Time),
          col(u"到期时间", Time, Upgrade)}},
        {QStringLiteral("充值记录表"),
         {col(u"编号", Auto), col(u"卡号", Text), col(u"车牌号", Text), col(u"车主名", Text),
          col(u"车辆类型", Text), col(u"充值金额", Int), col(u"最新金额", Int), col(u"操作员", Text),
          col(u"充值时间", Time)},
         Upgrade},
    };
}

// The columns looked up by what an operator types or a card reader sends.
void markCaseInsensitive(QList<TableDef> &tables)
{
    static const QStringList names = {QStringLiteral("ID卡号"), QStringLiteral("卡号"),
                                      QStringLiteral("车牌号"), QStringLiteral("车属单位")};
    for (TableDef &table : tables) {
        for (ColumnDef &column : table.columns)
            column.ignoreCase = names.contains(column.name);
    }
}

QList<Schema::IndexDef> buildIndexes()
{
    const QList<std::pair<const char16_t *, const char16_t *>> pairs = {
        {u"数据表", u"车牌号"},       {u"数据表", u"ID卡号"},       {u"登陆表", u"帐号"},
        {u"设置表", u"名称"},         {u"日志表", u"时间"},         {u"上班表", u"操作员"},
        {u"上班表", u"上班时间"},     {u"结算表", u"时间"},         {u"结算表", u"结算员"},
        {u"月卡表", u"到期时间"},     {u"缴费记录表", u"缴费时间"}, {u"缴费记录表", u"卡号"},
        {u"充值记录表", u"充值时间"}, {u"充值记录表", u"卡号"},
    };
    // A card number or plate belongs to one card: two stations issuing the same
    // card at once cannot both store it. The columns ignore case, so do the indexes.
    const QList<std::pair<const char16_t *, const char16_t *>> unique = {
        {u"月卡表", u"卡号"},
        {u"月卡表", u"车牌号"},
    };
    QList<Schema::IndexDef> result;
    for (const auto &[table, column] : pairs) {
        const QString t = QString::fromUtf16(table);
        const QString c = QString::fromUtf16(column);
        result.append({QStringLiteral("idx_%1_%2").arg(t, c), t, c});
    }
    // Exit times are compared with a time (counters, takings, the released visits of
    // a period), which no vehicle in the lot matches: kept out of this index, they
    // leave the visits in the lot to the one below instead of to a scan through the
    // table's rows. The amounts ride along, so that takings and the footer's sums
    // over a period are read from the index alone.
    result.append({QStringLiteral("idx_数据表_离开时间_总额"),
                   QStringLiteral("数据表"),
                   QStringLiteral("离开时间"),
                   {QStringLiteral("总额"), QStringLiteral("免收金额")},
                   QStringLiteral("\"离开时间\" IS NOT NULL")});
    // Entries of a period by unit, and the entry-time windows of the queries.
    result.append({QStringLiteral("idx_数据表_进入时间_车属单位"),
                   QStringLiteral("数据表"),
                   QStringLiteral("进入时间"),
                   {QStringLiteral("车属单位")}});
    // The released visits by vehicle type, counted without a row of the table.
    result.append({QStringLiteral("idx_数据表_已离开_车辆类型"),
                   QStringLiteral("数据表"),
                   QStringLiteral("车辆类型"),
                   {QStringLiteral("离开时间")},
                   QStringLiteral("\"离开时间\" IS NOT NULL")});
    // The footer's sums over every visit, read from this narrow index instead of
    // from every row.
    result.append({QStringLiteral("idx_数据表_总额"),
                   QStringLiteral("数据表"),
                   QStringLiteral("总额"),
                   {QStringLiteral("免收金额")}});
    // The vehicles in the lot: the in-lot list reads this index alone at every
    // keystroke in its filters, and the entry's in-lot check finds the plate in it.
    result.append({QStringLiteral("idx_数据表_场内"),
                   QStringLiteral("数据表"),
                   QStringLiteral("离开时间"),
                   {QStringLiteral("车牌号"), QStringLiteral("车辆类型"), QStringLiteral("包月"),
                    QStringLiteral("图标"), QStringLiteral("ID")},
                   QStringLiteral("\"离开时间\" IS NULL")});
    for (const auto &[table, column] : unique) {
        const QString t = QString::fromUtf16(table);
        const QString c = QString::fromUtf16(column);
        Schema::IndexDef index {QStringLiteral("idx_%1_%2").arg(t, c), t, c};
        index.unique = true;
        result.append(index);
    }
    return result;
}

} // namespace

const ColumnDef *TableDef::column(QStringView name) const
{
    for (const ColumnDef &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

const ColumnDef *TableDef::autoNumber() const
{
    for (const ColumnDef &c : columns) {
        if (c.type == ColumnType::AutoNumber)
            return &c;
    }
    return nullptr;
}

namespace Schema {

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = [] {
        QList<TableDef> tables = buildTables();
        markCaseInsensitive(tables);
        return tables;
    }();
    return all;
}

const TableDef &table(QStringView name)
{
    for (const TableDef &t : tables()) {
        if (t.name == name)
            return t;
    }
    throw DbError(QStringLiteral("没有这个数据表：%1").arg(name));
}

const ColumnDef *anyColumn(QStringView name)
{
    for (const TableDef &t : tables()) {
        if (const ColumnDef *c = t.column(name))
            return c;
    }
    return nullptr;
}

const QList<IndexDef> &indexes()
{
    static const QList<IndexDef> all = buildIndexes();
    return all;
}

bool typeFromWord(const QString &word, ColumnType *type)
{
    if (word.compare(u"integer", Qt::CaseInsensitive) == 0)
        *type = ColumnType::Integer;
    else if (word.compare(u"string", Qt::CaseInsensitive) == 0)
        *type = ColumnType::Text;
    else if (word.compare(u"datetime", Qt::CaseInsensitive) == 0)
        *type = ColumnType::DateTime;
    else
        return false;
    return true;
}

void create(Db &db)
{
    Transaction transaction = db.transaction();
    db.dialect().prepareSchema(db);
    for (const TableDef &t : tables())
        db.execute(db.dialect().createTable(t));
    for (const IndexDef &index : indexes())
        db.execute(createIndex(index));
    TextSearch::create(db);
    transaction.commit();
}

QString createIndex(const IndexDef &index, bool ifNotExists)
{
    QStringList columns {Dialect::quoted(index.column)};
    for (const QString &column : index.moreColumns)
        columns.append(Dialect::quoted(column));
    QString sql
        = QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
              .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                   ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), Dialect::quoted(index.name),
                   Dialect::quoted(index.table), columns.join(QStringLiteral(", ")));
    if (!index.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.where;
    return sql;
}

void createMissingIndexes(Db &db)
{
    // Indexes of earlier versions that wider ones below have replaced.
    static const QStringList retired
        = {QStringLiteral("idx_数据表_离开时间"), QStringLiteral("idx_数据表_进入时间")};
    Transaction transaction = db.transaction();
    for (const IndexDef &index : indexes()) {
        if (!db.dialect().columnExists(db, index.table, index.column))
            continue;
        if (!index.unique) {
            db.execute(createIndex(index, true));
            continue;
        }
        // A card number or plate an older version stored twice must not stop the
        // upgrade: the rows stay, and the index waits until they are told apart.
        Transaction attempt = db.transaction();
        try {
            db.execute(createIndex(index, true));
            attempt.commit();
        } catch (const DbError &) {
        }
    }
    for (const QString &name : retired)
        db.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Dialect::quoted(name)));
    TextSearch::create(db);
    transaction.commit();
}

} // namespace Schema
