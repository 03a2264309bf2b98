/*
 * Reads 数据表, 类别表 and 月卡表 with one bound parameter named :str1 and copies the columns into the
 * entry form, the release form and the confirmation box. Every column goes through text(), which
 * converts it with DateTimeText::fromVariant; number() parses that text. carin and the monthly
 * lookups fill the entry form. readcardata finds one visit by card, plate or serial, fills the
 * release form, and hands a vehicle with no exit time on to FeeComputation::shijian.
 */
#include "entry/VehicleLookup.h"

#include "charging/FeeComputation.h"
#include "common/Clock.h"
#include "data/BoundValues.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Settings.h"

namespace VehicleLookup {

namespace {

const QString Str1 = QStringLiteral(":str1");

QString text(const DbRows &row, const char16_t *column)
{
    return DateTimeText::fromVariant(row.value(QString::fromUtf16(column)));
}

// A text column read as a whole number, as the original read it: empty counts as 0.
qint64 number(const DbRows &row, const char16_t *column)
{
    qint64 value = 0;
    // value starts at 0, which is what comes back unless parseInteger writes a number into it; its
    // return value is not looked at.
    BoundValues::parseInteger(text(row, column), &value);
    return value;
}

// A NULL or unreadable expiry reads as long past.
QDateTime expiryOf(const DbRows &row)
{
    const QDateTime expiry = DateTimeText::parse(text(row, u"到期时间"));
    // The fallback is a fixed early moment, so clock.now() is always later and the card counts as
    // expired.
    return expiry.isValid() ? expiry : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

void fillMonthlyOwner(const DbRows &row, EntryForm &form)
{
    form.plate = text(row, u"车牌号");
    form.ownerPhone = text(row, u"电话");
    form.ownerName = text(row, u"车主名");
}

} // namespace

QString monthlyUserRemark()
{
    return QStringLiteral("包月用户");
}

QString expiredMonthlyUserRemark()
{
    return QStringLiteral("包月用户-已过期");
}

namespace {

Category categoryOf(const DbRows &row)
{
    // The column order follows the Category fields: name, hour, day and base price, then icon.
    return {text(row, u"类别"), text(row, u"时价"), text(row, u"日价"), text(row, u"基价"),
            text(row, u"图标")};
}

} // namespace

QList<Category> categories(Db &db)
{
    // There is no order by clause, so the rows come in the order the database returns them.
    DbRows rows = db.exec(QStringLiteral("select * from 类别表"));
    QList<Category> result;
    while (rows.next())
        result.append(categoryOf(rows));
    return result;
}

void applyCategory(EntryForm &form, const Category &category)
{
    form.vehicleType = category.name;
    form.hourPrice = category.hourPrice;
    form.dayPrice = category.dayPrice;
    form.basePrice = category.basePrice;
    form.categoryIcon = category.icon;
}

void chooseCategory(Db &db, EntryForm &form, const QString &vehicleType)
{
    // The name is set before the lookup, so an unknown category still shows the given name while
    // the prices keep their earlier values.
    form.vehicleType = vehicleType;
    DbRows row = db.exec(db.dialect().limit(QStringLiteral("select * from 类别表 where 类别 = :str1"), 1),
                         {{Str1, vehicleType}});
    if (row.next())
        applyCategory(form, categoryOf(row));
}

bool carin(Db &db, const Settings &settings, EntryForm &form, const QString &value, bool byCard)
{
    const QString sql = byCard ? QStringLiteral("select * from 数据表 where ID卡号 = :str1 order by ID desc")
                               : QStringLiteral("select * from 数据表 where 车牌号 = :str1 order by ID desc");
    // Highest ID first, so the single row kept is the most recent visit.
    DbRows row = db.exec(db.dialect().limit(sql, 1), {{Str1, value}});
    if (!row.next())
        return false;
    const QString ownerName = text(row, u"车主名字");
    const QString ownerId = text(row, u"车主证件");
    const QString ownerUnit = text(row, u"车属单位");
    const QString ownerPhone = text(row, u"车主电话");
    const QString remark = text(row, u"备注");
    const QString vehicleType = text(row, u"车辆类型");
    const QString plate = text(row, u"车牌号");
    const QString cardNo = text(row, u"ID卡号");
    // The columns are copied into locals before finish() ends this result; chooseCategory then
    // runs a query of its own.
    row.finish();
    // When tempCardSkipsPlate is set, the category and the cross-filled plate or card number are
    // left alone, but the owner fields and remark are still filled. A card lookup fills the plate,
    // and a plate lookup fills the card number.
    if (!settings.tempCardSkipsPlate) {
        chooseCategory(db, form, vehicleType);
        if (byCard)
            form.plate = plate;
        else
            form.cardNo = cardNo;
    }
    form.ownerName = ownerName;
    form.ownerId = ownerId;
    form.ownerUnit = ownerUnit;
    form.ownerPhone = ownerPhone;
    form.remark = remark;
    return true;
}

void monthlyByEntryCard(Db &db, const Settings &settings, const Clock &clock, EntryForm &form)
{
    // This switch returns before any query, so even the remark is left untouched.
    if (settings.entrySwipeSkipsHistory)
        return;
    DbRows row = db.exec(db.dialect().limit(QStringLiteral("select * from 月卡表 where 卡号 = :str1"), 1),
                         {{Str1, form.cardNo}});
    // With no card row, any remark already on the form is cleared.
    if (!row.next()) {
        form.remark.clear();
        return;
    }
    // Only a moment strictly before expiry counts as valid here; monthlyByEntryPlate also accepts
    // the exact expiry moment.
    if (clock.now() < expiryOf(row)) {
        fillMonthlyOwner(row, form);
        form.remark = monthlyUserRemark();
        return;
    }
    // An expired card always gets the expired remark; only the owner fill depends on
    // tempCardSkipsPlate.
    form.remark = expiredMonthlyUserRemark();
    if (!settings.tempCardSkipsPlate)
        fillMonthlyOwner(row, form);
}

void monthlyByEntryPlate(Db &db, const Settings &settings, const Clock &clock, EntryForm &form)
{
    DbRows row = db.exec(db.dialect().limit(QStringLiteral("select * from 月卡表 where 车牌号 = :str1"), 1),
                         {{Str1, form.plate}});
    // Unlike the card lookup, no row leaves the form untouched, remark included.
    if (!row.next())
        return;
    form.ownerPhone = text(row, u"电话");
    form.ownerName = text(row, u"车主名");
    // Phone, name and the plain monthly remark are set for any card row; the expired case below
    // then overwrites the remark.
    form.remark = monthlyUserRemark();
    if (clock.now() <= expiryOf(row)) {
        form.cardNo = text(row, u"卡号");
        return;
    }
    form.remark = expiredMonthlyUserRemark();
    if (!settings.tempCardSkipsPlate)
        form.cardNo = text(row, u"卡号");
}

ReleaseLookup readcardata(Db &db, const Settings &settings, const Clock &clock, ReleaseForm &form,
                          ConfirmBox &box, const QString &value, Key key)
{
    // FeeSettings::from builds the fee settings from the saved settings at each call.
    return readcardata(db, FeeSettings::from(settings), clock, form, box, value, key);
}

ReleaseLookup readcardata(Db &db, const FeeSettings &settings, const Clock &clock, ReleaseForm &form,
                          ConfirmBox &box, const QString &value, Key key)
{
    ReleaseLookup result;
    QString sql;
    QVariant bound = value;
    switch (key) {
    case Key::CardNo:
        // The visit still in the lot first (no exit time sorts lowest), the newest of several.
        sql = QStringLiteral("select * from 数据表 where ID卡号 = :str1 order by ")
            + db.dialect().orderNullsLow(QStringLiteral("离开时间"), false) + QStringLiteral(", ID desc");
        break;
    case Key::Plate:
        // The blank check reads form.plate, not value; a blank form plate returns before any query
        // even when value holds text.
        if (form.plate.trimmed().isEmpty())
            return result;
        sql = QStringLiteral("select * from 数据表 where 车牌号 = :str1 order by ID desc");
        break;
    case Key::Serial: {
        // A serial that is no number belongs to no visit.
        qint64 serial = 0;
        // A value that parseInteger rejects returns not found without a query; an accepted one is
        // bound as an integer instead of text.
        if (!BoundValues::parseInteger(value, &serial))
            return result;
        bound = serial;
        sql = QStringLiteral("select * from 数据表 where ID = :str1 order by ID desc");
        break;
    }
    }
    // Only the first row is read. With no row, found stays false and the form and box are
    // unchanged.
    DbRows row = db.exec(db.dialect().limit(sql, 1), {{Str1, bound}});
    if (!row.next())
        return result;
    result.found = true;

    // The ID is zero-padded to six digits, so 42 becomes "000042"; a longer ID keeps all its
    // digits.
    form.serialNo = QStringLiteral("%1").arg(number(row, u"ID"), 6, 10, QLatin1Char('0'));
    form.cardNo = text(row, u"ID卡号");
    form.plate = text(row, u"车牌号");
    form.vehicleType = text(row, u"车辆类型");
    form.ownerName = text(row, u"车主名字");
    form.ownerId = text(row, u"车主证件");
    form.spaceInfo = text(row, u"车位信息");
    form.ownerUnit = text(row, u"车属单位");
    // The same column is kept both as a number and as its raw text for the tooltip.
    result.unitFreeTime = int(number(row, u"免费时长"));
    result.unitFreeTimeTip = text(row, u"免费时长");
    form.ownerPhone = text(row, u"车主电话");
    form.remark = text(row, u"备注");
    form.hourPrice = text(row, u"时价");
    form.basePrice = text(row, u"基价");
    form.customFee = text(row, u"自定义费");
    form.dayPrice = text(row, u"日价");
    form.entryTime = text(row, u"进入时间");
    form.exitTime = text(row, u"离开时间");
    form.total = text(row, u"总额");
    // The paid amount is the stored total as text. The due amount below is total minus 免收金额, both
    // read as whole numbers, so 30 and 5 give "25".
    box.amountPaid = form.total;
    form.days = text(row, u"天数");
    box.amountDue = QString::number(number(row, u"总额") - number(row, u"免收金额"));
    // Provisional until the stored duration or the fee computation replaces it.
    const QDateTime entry = DateTimeText::parse(form.entryTime);
    // Whole days since entry plus one, counted in either direction because of qAbs: 90000 seconds
    // gives 1 + 1 = "2". An unreadable entry time gives "1".
    const qint64 seconds = entry.isValid() ? qAbs(entry.secsTo(clock.now())) : 0;
    form.hours = QString::number(seconds / 86400 + 1);
    const QString storedHours = text(row, u"保管时长");
    // Read before finish() ends this result; shijian below is handed the same db.
    row.finish();

    // A released visit keeps its stored duration and totals, and no fee is computed.
    if (!form.exitTime.trimmed().isEmpty()) {
        form.hours = storedHours;
        return result;
    }
    result.feeComputed = true;
    // shijian receives the form and box as filled above, including the provisional hours.
    FeeComputation::shijian(db, settings, clock, form, box);
    return result;
}

} // namespace VehicleLookup
