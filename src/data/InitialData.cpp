/*
 * Fills a new, empty database inside one transaction. The tables are created first through
 * Schema::create, and then the starting rows go in: the settings at fixed IDs, one administrator
 * login whose password is stored hashed, three vehicle categories with prices and icons, and three
 * units with free minutes and parking spaces. Commit is the last step, after every insert has run.
 * The lot name and the administrator's name and password come from the caller's InitialContent.
 * Every other value is written here.
 */
#include "data/InitialData.h"

#include "data/Db.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"

namespace {

// One row of 设置表. The name is a UTF-16 literal that is turned into a QString only when it is
// bound. The value is already a QString because one of them, the lot name, comes from the caller
// at run time.
struct SettingRow
{
    int id;
    const char16_t *name;
    QString value;
};

} // namespace

namespace InitialData {

void populate(Db &db, const InitialContent &content)
{
    // The transaction is opened before Schema::create, so the creation of the tables and the rows
    // below are committed together.
    Transaction transaction = db.transaction();
    Schema::create(db);

    // Rows 1-10 and 12 are read by position and saved by ID, so ID 11 stays free;
    // the twelfth row is the scanner/camera choice, the thirteenth a whole number.
    const QList<SettingRow> settings = {
        {1, u"小票顶一", QString()},
        {2, u"小票顶二", QString()},
        {3, u"小票顶三", QString()},
        {4, u"打印方式", QStringLiteral("1")},
        {5, u"热敏打印机端口", QString()},
        {6, u"自动打印", QStringLiteral("0")},
        {7, u"顾客显示屏端口", QString()},
        {8, u"小票底一", QString()},
        {9, u"小票底二", QString()},
        {10, u"小票底三", QString()},
        {12, u"停留超过", QStringLiteral("0")},
        {13, u"扫描1/摄像2", QStringLiteral("1")},
        {14, u"时间段", QStringLiteral("0")},
        {15, u"几小时算一天", QStringLiteral("24")},
        {16, u"计费方式", QStringLiteral("按天数计算")},
        {17, u"当天重复进入不计费", QStringLiteral("否")},
        {18, u"车辆进场刷卡不读取历史记录", QStringLiteral("否")},
        {19, u"临时卡不读取车牌号", QStringLiteral("否")},
        {20, u"默认车牌号", QString()},
        {21, u"价格修改密码", QStringLiteral("731")},
        {22, u"自定义费用名称", QStringLiteral("施救费")},
        {23, u"停车场名字", content.lotName},
        {24, u"管理员才能使用月卡管理", QStringLiteral("否")},
        {25, u"进出弹出提示", QStringLiteral("否")},
        {26, u"四舍五入", QStringLiteral("否")},
        {27, u"使用混合价", QStringLiteral("否")},
        {28, u"过了零点算1天", QStringLiteral("否")},
        {29, u"岚川物流停车场", QStringLiteral("否")},
        {30, u"鹤汀停车场", QStringLiteral("否")},
        {31, u"东港停车场", QStringLiteral("否")},
        {32, u"重置密码", QStringLiteral("731")},
    };
    // Each setting is inserted with its ID given explicitly rather than left to the auto-number,
    // which is what keeps the gap at 11.
    for (const SettingRow &row : settings) {
        db.execute(QStringLiteral("insert into 设置表(ID,名称,值) values(:id,:str1,:str2)"),
                   {{QStringLiteral(":id"), row.id},
                    {QStringLiteral(":str1"), QString::fromUtf16(row.name)},
                    {QStringLiteral(":str2"), row.value}});
    }

    // PasswordHash::hash is called without an iteration count, so the header's default is used. It
    // salts each call at random, so two databases never store the same text for the same password.
    db.execute(QStringLiteral("insert into 登陆表(帐号,密码,权限) values(:str1,:str2,:str3)"),
               {{QStringLiteral(":str1"), content.adminName},
                {QStringLiteral(":str2"), PasswordHash::hash(content.adminPassword)},
                {QStringLiteral(":str3"), QStringLiteral("管理员")}});

    // Prices are whole numbers, in the same order as the columns 时价, 基价 and 日价. The icon is stored
    // as text, for example "1" for 小车.
    struct Category
    {
        const char16_t *name;
        int hourPrice, basePrice, dayPrice;
        const char16_t *icon;
    };
    const QList<Category> categories = {
        {u"小车", 5, 10, 30, u"1"},
        {u"摩托", 1, 2, 5, u"2"},
        {u"大车", 10, 20, 60, u"3"},
    };
    // No key is given here, so each category's ID comes from the table's own numbering, in the
    // order of the list.
    for (const Category &c : categories) {
        db.execute(QStringLiteral(
                       "insert into 类别表(类别,时价,基价,日价,图标) values(:str1,:str2,:str3,:str4,:str5)"),
                   {{QStringLiteral(":str1"), QString::fromUtf16(c.name)},
                    {QStringLiteral(":str2"), c.hourPrice},
                    {QStringLiteral(":str3"), c.basePrice},
                    {QStringLiteral(":str4"), c.dayPrice},
                    {QStringLiteral(":str5"), QString::fromUtf16(c.icon)}});
    }

    // freeMinutes fills 免费时长. For example, 本单位 gets 30 and 临时车辆 gets 0.
    struct Unit
    {
        const char16_t *name;
        int freeMinutes;
        const char16_t *space;
    };
    const QList<Unit> units = {
        {u"临时车辆", 0, u"A区01"},
        {u"本单位", 30, u"A区02"},
        {u"物业公司", 15, u"B区01"},
    };
    for (const Unit &u : units) {
        db.execute(QStringLiteral("insert into 单位表(车属单位,免费时长,车位信息) values(:str1,:str2,:str3)"),
                   {{QStringLiteral(":str1"), QString::fromUtf16(u.name)},
                    {QStringLiteral(":str2"), u.freeMinutes},
                    {QStringLiteral(":str3"), QString::fromUtf16(u.space)}});
    }
    transaction.commit();
}

} // namespace InitialData
