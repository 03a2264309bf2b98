/*
 * Turns the entry page's form into a stored visit. registerVehicle checks the form field by field
 * and refuses at the first failure, then in one transaction checks the plate again, looks up a
 * monthly card valid today, inserts the visit and writes its log line. After the commit it uses
 * the serial the visit really got, prints the ticket when printing is automatic, files a pending
 * photo under the plate and clears the form. makedanhao and prepare only propose a serial
 * beforehand, and printTicketFromPage prints without storing anything.
 */
#include "entry/EntryRegistration.h"

#include "charging/EntryTicket.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "data/Settings.h"
#include "entry/PhotoFiles.h"
#include "shell/OperationLog.h"
#include "shell/ShellContext.h"

namespace EntryRegistration {

namespace {

const QString Str1 = QStringLiteral(":str1");
const QString Visits = QStringLiteral("数据表");

// A plate is in the lot while one of its visit rows has no leaving time; one row is enough because
// only whether such a row exists matters.
bool plateInLot(const Db &db, const QString &plate)
{
    return db
        .exec(db.dialect().limit(
                  QStringLiteral("select ID from 数据表 where 车牌号 = :str1 and 离开时间 is NULL"), 1),
              {{Str1, plate}})
        .next();
}

// The expiry of the card when it is valid today (the whole expiry day counts).
std::optional<QString> validCardExpiry(const Db &db, const QString &cardNo, const QDate &today)
{
    DbRows row = db.exec(
        db.dialect().limit(
            QStringLiteral("select 到期时间 from 月卡表 where 卡号 = :str1 and 到期时间 >= :str2"), 1),
        {{Str1, cardNo}, {QStringLiteral(":str2"), DateTimeText::fromDate(today)}});
    // No card row valid today means no monthly card, and the visit is stored as not monthly.
    if (!row.next())
        return std::nullopt;
    return DateTimeText::fromVariant(row.value(0));
}

qint64 insertVisit(Db &db, const EntryForm &form, const QString &operatorName,
                   const std::optional<QString> &expiry)
{
    // Parameters bind by name, so :str99 carrying the day price between :str9 and :str10 only has
    // to match its column's place in the values list.
    const QString sql = QStringLiteral(
        "insert into 数据表(ID卡号,车牌号,车辆类型,车主名字,车主证件,车属单位,车主电话,备注,时价,日价,录入员,"
        "进入时间,免费时长,基价,车位信息,图标,包月,自定义费) "
        " values(:str1,:str2,:str3,:str4,:str5,:str6,:str7,:str8,:str9,:str99,:str10,:str11,:str12,:str13,"
        ":str14,:str15,:str16,:str17)");
    // With a valid card the typed remark is replaced by the card's expiry and 包月 becomes 是;
    // otherwise the typed remark is stored with 否. The new row's ID comes back as the visit's
    // serial.
    return db.insert(Visits, sql,
                     {{Str1, form.cardNo},
                      {QStringLiteral(":str2"), form.plate},
                      {QStringLiteral(":str3"), form.vehicleType},
                      {QStringLiteral(":str4"), form.ownerName},
                      {QStringLiteral(":str5"), form.ownerId},
                      {QStringLiteral(":str6"), form.ownerUnit},
                      {QStringLiteral(":str7"), form.ownerPhone},
                      {QStringLiteral(":str8"), expiry ? monthlyRemark(*expiry) : form.remark},
                      {QStringLiteral(":str9"), form.hourPrice},
                      {QStringLiteral(":str99"), form.dayPrice},
                      {QStringLiteral(":str10"), operatorName},
                      {QStringLiteral(":str11"), form.entryTime},
                      {QStringLiteral(":str12"), form.unitFreeTime},
                      {QStringLiteral(":str13"), form.basePrice},
                      {QStringLiteral(":str14"), form.spaceInfo},
                      {QStringLiteral(":str15"), form.categoryIcon},
                      {QStringLiteral(":str16"), expiry ? QStringLiteral("是") : QStringLiteral("否")},
                      {QStringLiteral(":str17"), form.customFee}});
}

// Only the per-vehicle fields are reset; vehicle type, prices, space, icon and entry time stay for
// the next vehicle. The free time tip becomes "0" here, while an unknown unit leaves it empty.
void clearForNextVehicle(const Settings &settings, EntryForm &form)
{
    form.cardNo.clear();
    form.plate.clear();
    form.ownerName.clear();
    form.ownerId.clear();
    form.ownerUnit.clear();
    form.unitFreeTime = 0;
    form.unitFreeTimeTip = QStringLiteral("0");
    form.ownerPhone.clear();
    form.remark.clear();
    form.customFee = QStringLiteral("0");
    if (!settings.defaultPlate.trimmed().isEmpty())
        form.plate = settings.defaultPlate;
}

} // namespace

QString notOnShiftMessage()
{
    return QStringLiteral("请先进行上班登记!");
}

QString noVehicleTypeMessage()
{
    return QStringLiteral("请选择车辆类型！");
}

QString noPriceMessage()
{
    return QStringLiteral("请选择车辆类型,价格不能为空");
}

QString noCardMessage()
{
    return QStringLiteral("ID卡号不能为空，点击车辆进入会自动生成");
}

QString badEntryTimeMessage()
{
    return QStringLiteral("进入时间格式不对，请修改。");
}

QString alreadyInLotMessage()
{
    return QStringLiteral("该车牌号已在停车场内!");
}

QString arrivalMessage(const QString &plate, const QString &expiry)
{
    return QStringLiteral("车辆进场：") + plate + QStringLiteral("，到期时间：") + expiry;
}

QString logText(const QString &plate)
{
    return QStringLiteral("车辆进入 车牌号: ") + plate;
}

QString titleText(const QString &plate)
{
    return QStringLiteral("车辆进场成功,车牌号:") + plate;
}

QString monthlyRemark(const QString &expiry)
{
    return QStringLiteral("到期时间：") + expiry;
}

QString serialText(qint64 serial)
{
    // Six digits wide, zero-padded, base 10: 42 gives "000042", while 1234567 keeps all seven
    // digits.
    return QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
}

QString makedanhao(Db &db, const Settings &settings, EntryForm &form, bool prefill)
{
    // Highest stored ID plus one is only a proposal: another station inserting first makes the
    // real ID differ, which registerVehicle corrects after its insert. Example: highest ID 41
    // gives "000042" and the caption "流水号:000042".
    const qint64 next
        = integerOf(db.scalar(QStringLiteral("select max(ID) as 编号 from 数据表")), QStringLiteral("编号"))
        + 1;
    const QString serial = serialText(next);
    form.serialCaption = QStringLiteral("流水号:") + serial;
    form.nextSerial = serial;
    if (prefill) {
        form.cardNo = serial;
        if (settings.defaultPlate.isEmpty())
            form.plate = serial;
    }
    return serial;
}

void prepare(Db &db, const Settings &settings, const Clock &clock, EntryForm &form)
{
    form.entryTime = DateTimeText::fromDateTime(clock.now());
    makedanhao(db, settings, form, true);
    // The trimmed check means a default plate made only of blanks is not used.
    if (!settings.defaultPlate.trimmed().isEmpty())
        form.plate = settings.defaultPlate;
}

void lookUpUnitFreeTime(Db &db, EntryForm &form)
{
    DbRows row
        = db.exec(db.dialect().limit(QStringLiteral("select 免费时长 from 单位表 where 车属单位 = :str1"), 1),
                  {{Str1, form.ownerUnit}});
    if (!row.next()) {
        form.unitFreeTime = 0;
        form.unitFreeTimeTip.clear();
        return;
    }
    form.unitFreeTime = int(integerOf(row.value(0), QStringLiteral("免费时长")));
    form.unitFreeTimeTip = QString::number(form.unitFreeTime);
}

Outcome registerVehicle(ShellContext &context, EntryForm &form, TicketPrinter &printer,
                        const PhotoFiles &photos)
{
    const Session &session = context.session();
    const Settings &settings = session.settings;
    Prompter &prompter = context.prompter();
    Outcome outcome;
    const auto refuse = [&](const QString &message) {
        prompter.inform(message);
        return outcome;
    };
    if (!session.onShift)
        return refuse(notOnShiftMessage());
    if (form.vehicleType.isEmpty())
        return refuse(noVehicleTypeMessage());
    if (form.hourPrice.isEmpty() || form.dayPrice.isEmpty())
        return refuse(noPriceMessage());
    if (form.cardNo.isEmpty())
        return refuse(noCardMessage());
    // Only the length is checked: text shorter than ten characters is refused, longer text is
    // stored as typed.
    if (form.entryTime.size() < 10)
        return refuse(badEntryTimeMessage());

    Db &db = context.db();
    // The plate as typed: a blank plate is no plate, and blanks make another plate.
    const bool checkPlate = !form.plate.trimmed().isEmpty();
    // A blank plate never counts as in the lot, so such a vehicle is never refused here.
    const auto inLot = [&] { return checkPlate && plateInLot(db, form.plate); };
    const QDate today = context.clock().now().date();
    std::optional<QString> expiry;
    // The arrival message waits for the operator: what it shows is read before
    // the transaction, which never waits for a person.
    const bool ask = settings.popupOnInOut;
    // With the popup on, a plate already inside is refused before the operator is shown anything;
    // the check is repeated inside the transaction.
    if (ask) {
        if (inLot())
            return refuse(alreadyInLotMessage());
        expiry = validCardExpiry(db, form.cardNo, today);
        prompter.inform(arrivalMessage(form.plate, expiry.value_or(QString())));
    }
    {
        Transaction transaction = db.transaction();
        db.dialect().holdWritesTo(db, {Visits});
        // Checked again with the writers held: another station may have let the
        // same plate in meanwhile.
        if (inLot()) {
            // Nothing has been inserted yet; the transaction ends before the refusal message,
            // which waits for the operator, is shown.
            transaction.commit();
            return refuse(alreadyInLotMessage());
        }
        if (!ask)
            expiry = validCardExpiry(db, form.cardNo, today);
        outcome.serial = insertVisit(db, form, session.currentOperator, expiry);
        OperationLog::add(db, session.currentOperator, logText(form.plate), context.clock().now());
        transaction.commit();
    }
    outcome.registered = true;
    // The serial is rebuilt from the ID the visit really got, so the ticket and caption show it
    // even when another station took the proposed one.
    form.nextSerial = serialText(outcome.serial);
    form.serialCaption = QStringLiteral("流水号:") + form.nextSerial;

    if (settings.autoPrint) {
        // Only PrintError is caught here; its message is returned in the outcome.
        try {
            EntryTicket::print(printer, session, ticketValues(form, form.nextSerial));
        } catch (const PrintError &error) {
            outcome.printError = error.message();
        }
    }
    // The photo and the window title use the plate before clearForNextVehicle empties it, so this
    // order must stay.
    if (form.photoPending) {
        photos.storePendingAs(form.plate);
        form.photoPending = false;
    }
    outcome.windowTitle = titleText(form.plate);
    clearForNextVehicle(settings, form);
    return outcome;
}

EntryTicket::Values ticketValues(const EntryForm &form, const QString &serial)
{
    EntryTicket::Values values;
    values.serialNo = serial;
    values.cardNo = form.cardNo;
    values.plate = form.plate;
    values.vehicleType = form.vehicleType;
    values.ownerUnit = form.ownerUnit;
    values.ownerName = form.ownerName;
    values.ownerId = form.ownerId;
    values.spaceInfo = form.spaceInfo;
    values.ownerPhone = form.ownerPhone;
    values.entryTime = form.entryTime;
    values.dayPrice = form.dayPrice;
    values.remark = form.remark;
    values.hourPrice = form.hourPrice;
    values.customFee = form.customFee;
    return values;
}

void printTicketFromPage(ShellContext &context, EntryForm &form, TicketPrinter &printer)
{
    const Session &session = context.session();
    // The serial is refreshed before the shift check without touching card number or plate; print
    // errors are not caught here and reach the caller.
    makedanhao(context.db(), session.settings, form, false);
    if (!session.onShift) {
        context.prompter().inform(notOnShiftMessage());
        return;
    }
    EntryTicket::print(printer, session, ticketValues(form, form.nextSerial));
}

} // namespace EntryRegistration
