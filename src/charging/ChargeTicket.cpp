/*
 * Builds the receipt for a released vehicle and prints it either as text lines to the printer port
 * (print mode "2") or by filling the template 收费小票.fr3 with named variables. print checks the
 * shift, takes the leave time from the clock and chooses the path. EntryTicket::printFromRelease
 * also uses variables and now.
 */
#include "charging/ChargeTicket.h"

#include "charging/FeeTrail.h"
#include "charging/ReleaseForm.h"
#include "charging/TicketMessages.h"
#include "common/Clock.h"
#include "data/DateTimeText.h"
#include "shell/Session.h"

#include <QTime>

QString ChargeTicket::templateFile()
{
    return QStringLiteral("收费小票.fr3");
}

QString ChargeTicket::explanationVariable()
{
    return QStringLiteral("计费说明");
}

QString ChargeTicket::amount(const ReleaseForm &form, const ConfirmBox &box)
{
    // An exit time that is empty or only spaces counts as no exit time.
    return form.exitTime.trimmed().isEmpty() ? form.total : box.amountDue;
}

QStringList ChargeTicket::lines(const Settings &settings, const ReleaseForm &form, const ConfirmBox &box,
                                const QString &operatorName, const QString &leaveTime,
                                const QStringList &explanation)
{
    // The header settings are kept even when empty, so the line count stays fixed: these 12 lines,
    // then 4 after the explanation and 4 blanks make 20 when there is no explanation.
    QStringList lines = {
        QStringLiteral("  "),
        settings.ticketHeader1,
        settings.ticketHeader2,
        settings.ticketHeader3,
        QStringLiteral("流水号:") + form.serialNo,
        QStringLiteral("车牌号:") + form.plate,
        QStringLiteral("ID卡号:") + form.cardNo,
        QStringLiteral("进入时间:") + form.entryTime,
        QStringLiteral("离开时间:") + leaveTime,
        QStringLiteral("小时:") + form.hours + QStringLiteral(" 小时"),
        QStringLiteral("天数:") + form.days + QStringLiteral(" 天"),
        QStringLiteral("应收总额:") + amount(form, box) + QStringLiteral(" 元"),
    };
    lines += explanation;
    lines += {
        QStringLiteral("操作员:") + operatorName,
        settings.ticketFooter1,
        settings.ticketFooter2,
        settings.ticketFooter3,
    };
    // Blank lines at the end of the ticket.
    for (int i = 0; i < 4; ++i)
        lines.append(QStringLiteral("  "));
    return lines;
}

TicketPrinter::Variables ChargeTicket::variables(const ReleaseForm &form, const ConfirmBox &box,
                                                 const QString &operatorName, const QString &leaveTime,
                                                 const QString &explanation)
{
    // A template gets the explanation as one string, under the name explanationVariable gives.
    return {
        {QStringLiteral("流水号"), form.serialNo},     {QStringLiteral("卡号"), form.cardNo},
        {QStringLiteral("车牌号"), form.plate},        {QStringLiteral("车辆类型"), form.vehicleType},
        {QStringLiteral("车主姓名"), form.ownerName},  {QStringLiteral("车属单位"), form.ownerUnit},
        {QStringLiteral("车主证件"), form.ownerId},    {QStringLiteral("车位信息"), form.spaceInfo},
        {QStringLiteral("操作员"), operatorName},      {QStringLiteral("进入时间"), form.entryTime},
        {QStringLiteral("离开时间"), leaveTime},       {QStringLiteral("备注"), form.remark},
        {QStringLiteral("车主电话"), form.ownerPhone}, {QStringLiteral("时长"), form.hours},
        {QStringLiteral("日价"), form.dayPrice},       {QStringLiteral("时价"), form.hourPrice},
        {QStringLiteral("天数"), form.days},           {QStringLiteral("免收"), box.discount},
        {QStringLiteral("应收总额"), box.amountDue},   {QStringLiteral("实收总额"), box.amountPaid},
        {QStringLiteral("自定义费"), form.customFee},  {explanationVariable(), explanation},
    };
}

void ChargeTicket::print(TicketPrinter &printer, const Session &session, const Clock &clock,
                         const ReleaseForm &form, const ConfirmBox &box, const FeeTrail *trail)
{
    // This check runs first, so nothing is printed off shift.
    if (!session.onShift)
        throw PrintError(TicketMessages::NotOnShift.toString());
    const Settings &settings = session.settings;
    QStringList explanation;
    // Without a trail the explanation stays empty on both paths.
    if (trail)
        explanation = trail->explanation(settings.customFeeName);
    const QString leaveTime = now(clock);
    // Any print mode except exactly "2", the empty one included, prints through the template,
    // whose explanation is joined by newlines and never depends on printFeeExplanation.
    if (settings.printMode != u"2") {
        printer.printTemplate(
            templateFile(),
            variables(form, box, session.currentOperator, leaveTime, explanation.join(QStringLiteral("\n"))),
            TicketPrinter::PrintDialog::AsTemplate);
        return;
    }
    // On the port path the explanation lines appear only when printFeeExplanation is set.
    if (!settings.printFeeExplanation)
        explanation.clear();
    // printLines returning false becomes PortFailed.
    if (!printer.printLines(settings.printerPort,
                            lines(settings, form, box, session.currentOperator, leaveTime, explanation)))
        throw PrintError(TicketMessages::PortFailed.toString());
}

QString ChargeTicket::now(const Clock &clock)
{
    QDateTime at = clock.now();
    // Drops milliseconds: 14:05:09.731 prints as 14:05:09.
    at.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    return DateTimeText::fromDateTime(at);
}
