/*
 * Builds and prints the entry slip either as text lines to the printer port (print mode exactly
 * "2") or by filling the template 登记小票.fr3. print takes the entry page's Values. printFromRelease
 * fills the template with the charge ticket's variables, or copies six release fields into Values
 * for the port lines. Both throw PrintError when off shift.
 */
#include "charging/EntryTicket.h"

#include "charging/ChargeTicket.h"
#include "charging/ReleaseForm.h"
#include "charging/TicketMessages.h"
#include "shell/Session.h"

namespace {

// The separator printed above and below the ticket's body.
const QString Rule = QStringLiteral("=========================");

// Shared by both port paths: a false result from the printer becomes PortFailed.
void printLines(TicketPrinter &printer, const Session &session, const EntryTicket::Values &values)
{
    if (!printer.printLines(session.settings.printerPort,
                            EntryTicket::lines(values, session.currentOperator)))
        throw PrintError(TicketMessages::PortFailed.toString());
}

// Same test as ChargeTicket::print: any other mode, the empty one included, uses the template.
bool portMode(const Session &session)
{
    return session.settings.printMode == u"2";
}

} // namespace

QString EntryTicket::templateFile()
{
    return QStringLiteral("登记小票.fr3");
}

QStringList EntryTicket::lines(const Values &values, const QString &operatorName)
{
    // 11 lines here and 4 blanks after them make 15. Only the serial, card, plate, type, entry
    // time and hour price are read from values.
    QStringList lines = {
        QStringLiteral("  "),
        QStringLiteral("      进场登记信息"),
        Rule,
        QStringLiteral("流水号:") + values.serialNo,
        QStringLiteral("ID卡号:") + values.cardNo,
        QStringLiteral("车牌号:") + values.plate,
        QStringLiteral("车辆类型:") + values.vehicleType,
        QStringLiteral("进入时间:") + values.entryTime,
        QStringLiteral("时    价：") + values.hourPrice + QStringLiteral(" 元"),
        QStringLiteral("操作员:") + operatorName,
        Rule,
    };
    for (int i = 0; i < 4; ++i)
        lines.append(QStringLiteral("  "));
    return lines;
}

TicketPrinter::Variables EntryTicket::variables(const Values &values, const QString &operatorName)
{
    return {
        {QStringLiteral("流水号"), values.serialNo},     {QStringLiteral("卡号"), values.cardNo},
        {QStringLiteral("车牌号"), values.plate},        {QStringLiteral("车辆类型"), values.vehicleType},
        {QStringLiteral("车属单位"), values.ownerUnit},  {QStringLiteral("车主姓名"), values.ownerName},
        {QStringLiteral("车主证件"), values.ownerId},    {QStringLiteral("车位信息"), values.spaceInfo},
        {QStringLiteral("车主电话"), values.ownerPhone}, {QStringLiteral("进入时间"), values.entryTime},
        {QStringLiteral("日价"), values.dayPrice},       {QStringLiteral("备注"), values.remark},
        {QStringLiteral("时价"), values.hourPrice},      {QStringLiteral("操作员"), operatorName},
        {QStringLiteral("自定义费"), values.customFee},
    };
}

void EntryTicket::print(TicketPrinter &printer, const Session &session, const Values &values)
{
    // The shift is checked before either path is chosen.
    if (!session.onShift)
        throw PrintError(TicketMessages::NotOnShift.toString());
    if (portMode(session))
        printLines(printer, session, values);
    else
        printer.printTemplate(templateFile(), variables(values, session.currentOperator),
                              TicketPrinter::PrintDialog::AsTemplate);
}

void EntryTicket::printFromRelease(TicketPrinter &printer, const Session &session, const Clock &clock,
                                   const ReleaseForm &form, const ConfirmBox &box)
{
    if (!session.onShift)
        throw PrintError(TicketMessages::NotOnShift.toString());
    // The template gets the charge ticket's variables with the clock's now as 离开时间 and an empty
    // 计费说明, and is printed with PrintDialog::Off.
    if (!portMode(session)) {
        printer.printTemplate(
            templateFile(),
            ChargeTicket::variables(form, box, session.currentOperator, ChargeTicket::now(clock)),
            TicketPrinter::PrintDialog::Off);
        return;
    }
    // Only the fields that lines reads are copied; the other fields stay empty.
    Values values;
    values.serialNo = form.serialNo;
    values.cardNo = form.cardNo;
    values.plate = form.plate;
    values.vehicleType = form.vehicleType;
    values.entryTime = form.entryTime;
    values.hourPrice = form.hourPrice;
    printLines(printer, session, values);
}
