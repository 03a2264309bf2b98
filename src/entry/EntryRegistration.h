#pragma once

#include "charging/EntryTicket.h"
#include "common/TicketPrinter.h"
#include "entry/EntryForm.h"

#include <QString>
#include <QStringList>

class Clock;
class Db;
class PhotoFiles;
class ShellContext;
struct Settings;

// A vehicle coming in: the entry page proposes the next serial number, checks
// what the attendant typed, refuses a plate already in the lot, notes a valid
// monthly card, stores the visit with its log line in one transaction, prints
// the entry ticket when printing is automatic and files the photo under the plate.
namespace EntryRegistration {

QString notOnShiftMessage(); // "请先进行上班登记!"
QString noVehicleTypeMessage(); // "请选择车辆类型！"
QString noPriceMessage(); // "请选择车辆类型,价格不能为空"
QString noCardMessage(); // "ID卡号不能为空，点击车辆进入会自动生成"
QString badEntryTimeMessage(); // "进入时间格式不对，请修改。"
QString alreadyInLotMessage(); // "该车牌号已在停车场内!"
QString arrivalMessage(const QString &plate, const QString &expiry); // "车辆进场：…，到期时间：…"
QString logText(const QString &plate); // "车辆进入 车牌号: " + plate
QString titleText(const QString &plate); // "车辆进场成功,车牌号:" + plate
QString monthlyRemark(const QString &expiry); // "到期时间：" + expiry

// A serial number as shown: at least six digits, zero-padded.
QString serialText(qint64 serial);

// `makedanhao`: the serial the next visit is expected to get (highest ID + 1)
// into the caption and nextSerial; with `prefill` also into the card number,
// and into the plate when no default plate is set. Returns the serial text.
QString makedanhao(Db &db, const Settings &settings, EntryForm &form, bool prefill);

// The page made ready for a new vehicle ("车辆进入"): entry time now, the next
// serial prefilled, the default plate when one is set. Other fields stay.
void prepare(Db &db, const Settings &settings, const Clock &clock, EntryForm &form);

// The free time of the unit in ownerUnit (leaving the unit or space field).
void lookUpUnitFreeTime(Db &db, EntryForm &form);

struct Outcome
{
    bool registered = false;
    qint64 serial = 0; // the visit's ID
    QString windowTitle; // the main window's title after a registration
    QString printError; // the ticket did not print; the visit is stored all the same
};

// "确  认". A refused check shows its message and changes nothing. Otherwise the
// visit row and its log line are stored in one transaction, the ticket printed
// (once the visit is stored, so that it carries the serial the visit got), the
// photo filed under the plate, and the form cleared for the next vehicle.
// Throws DbError; nothing is stored then.
Outcome registerVehicle(ShellContext &context, EntryForm &form, TicketPrinter &printer,
                        const PhotoFiles &photos);

// The entry ticket's values from the form; `serial` is the six-digit serial text.
EntryTicket::Values ticketValues(const EntryForm &form, const QString &serial);
// The page's "打印小票": the next serial refreshed, then the ticket, on shift only.
void printTicketFromPage(ShellContext &context, EntryForm &form, TicketPrinter &printer);

} // namespace EntryRegistration
