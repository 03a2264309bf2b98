#include "data/Settings.h"

#include "data/Db.h"

#include <QList>

#include <optional>

namespace {

struct Row
{
    qint64 id;
    QString name;
    QString value;
};

int wholeNumber(const QString &value, const QString &setting)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("设置项“%1”的值“%2”不是整数，请在系统设置中改正。").arg(setting, value));
    return number;
}

QString settingLabel(const Row &row)
{
    return row.name.isEmpty() ? QStringLiteral("ID %1").arg(row.id) : row.name;
}

// "是" / "否" tick or clear a check box; anything else leaves its designed state.
void applyYesNo(const QString &value, bool &box)
{
    if (value == u"是")
        box = true;
    else if (value == u"否")
        box = false;
}

// The value of the first row of that name (NULL reads as empty text), or
// nothing when there is no such row.
std::optional<QString> namedRow(Db &db, const QString &name)
{
    DbRows query = db.exec(QStringLiteral("select 值 from 设置表 where 名称 = :str1 order by ID"),
                           {{QStringLiteral(":str1"), name}});
    if (!query.next())
        return std::nullopt;
    return textOf(query.value(0));
}

} // namespace

namespace SettingsStore {

QString captureDeviceName()
{
    return QStringLiteral("扫描1/摄像2");
}
QString hoursPerDayName()
{
    return QStringLiteral("几小时算一天");
}
QString periodHoursName()
{
    return QStringLiteral("时间段");
}
QString billingModeName()
{
    return QStringLiteral("计费方式");
}

void loadPositional(Db &db, Settings &settings)
{
    QList<Row> rows;
    DbRows query = db.exec(QStringLiteral("select ID, 名称, 值 from 设置表 order by ID"));
    while (query.next())
        rows.append({query.value(0).toLongLong(), textOf(query.value(1)), textOf(query.value(2))});

    // Positions past the end of a short table read the last row again.
    auto at = [&rows](int position) -> Row {
        if (rows.isEmpty())
            return {0, QString(), QString()};
        return rows.at(qMin<qsizetype>(position, rows.size()) - 1);
    };

    settings.ticketHeader1 = at(1).value;
    settings.ticketHeader2 = at(2).value;
    settings.ticketHeader3 = at(3).value;
    settings.printMode = at(4).value;
    settings.printerPort = at(5).value;
    settings.autoPrint = at(6).value == u"1";
    settings.displayPort = at(7).value;
    settings.ticketFooter1 = at(8).value;
    settings.ticketFooter2 = at(9).value;
    settings.ticketFooter3 = at(10).value;
    settings.freeMinutes = wholeNumber(at(11).value, settingLabel(at(11)));
    settings.firstTierHours = QString::number(settings.freeMinutes);
    settings.captureDevice = at(12).value;
    wholeNumber(at(13).value, settingLabel(at(13))); // must be a number; not used
}

QString namedValue(Db &db, const QString &name)
{
    return namedRow(db, name).value_or(QString());
}

void loadNamed(Db &db, Settings &settings)
{
    // A missing row reads as empty text, and as 0 where a whole number is read;
    // a row that is there but empty is no whole number, as at positions 11 and 13.
    const std::optional<QString> hours = namedRow(db, hoursPerDayName());
    settings.hoursPerDay = hours ? wholeNumber(*hours, hoursPerDayName()) : 0;
    applyYesNo(namedValue(db, QStringLiteral("临时卡不读取车牌号")), settings.tempCardSkipsPlate);
    applyYesNo(namedValue(db, QStringLiteral("车辆进场刷卡不读取历史记录")), settings.entrySwipeSkipsHistory);
    settings.sameDayReentryFree = namedValue(db, QStringLiteral("当天重复进入不计费")) == u"是";
    settings.defaultPlate = namedValue(db, QStringLiteral("默认车牌号"));
    settings.periodHours = namedValue(db, periodHoursName());
    settings.billingMode = namedValue(db, billingModeName());
    settings.priceChangePassword = namedValue(db, QStringLiteral("价格修改密码"));
    settings.customFeeName = namedValue(db, QStringLiteral("自定义费用名称"));
    settings.adminOnlyCards = namedValue(db, QStringLiteral("管理员才能使用月卡管理")) == u"是";
    settings.popupOnInOut = namedValue(db, QStringLiteral("进出弹出提示")) == u"是";
}

Settings load(Db &db)
{
    Settings settings;
    loadPositional(db, settings);
    loadNamed(db, settings);
    settings.lotName = lotName(db);
    return settings;
}

QString lotName(Db &db)
{
    return textOf(db.scalar(QStringLiteral("select 值 from 设置表 where ID = :id"),
                            {{QStringLiteral(":id"), LotNameId}}));
}

void addNamed(Db &db, const QString &name, const QString &value)
{
    const QVariant existing = db.scalar(QStringLiteral("select count(*) from 设置表 where 名称 = :str1"),
                                        {{QStringLiteral(":str1"), name}});
    if (existing.toInt() > 0)
        return;
    db.execute(QStringLiteral("insert into 设置表(名称,值) values(:str1,:str2)"),
               {{QStringLiteral(":str1"), name}, {QStringLiteral(":str2"), value}});
}

} // namespace SettingsStore
