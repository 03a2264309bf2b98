/*
 * Builds the end-of-shift settlement slip and prints it either as text lines sent to the printer
 * port or through its template in a preview. print() chooses between the two from
 * settings.printMode; lines() and variables() read the same Values.
 */
#include "charging/SettlementTicket.h"

#include "data/Settings.h"

namespace {

// Drawn under the title and at the end of the slip.
const QString Rule = QStringLiteral("=========================");

} // namespace

QString SettlementTicket::templateFile()
{
    return QStringLiteral("结算小票.fr3");
}

QString SettlementTicket::portErrorMessage()
{
    return QStringLiteral("端口错误，无法打印小票!");
}

QStringList SettlementTicket::lines(const Settings &settings, const Values &values)
{
    // The slip from top to bottom; the fixed title is padded with spaces.
    QStringList lines = {
        settings.ticketHeader1,
        settings.ticketHeader1,
        QStringLiteral("       收费结算清单    "),
        Rule,
        QStringLiteral("操作员:") + values.operatorName,
        QStringLiteral("上班时间:") + values.shiftStart,
        QStringLiteral("下班时间:") + values.shiftEnd,
        QStringLiteral("收费总额:") + values.total,
        QStringLiteral("实收总额: "),
        QStringLiteral("签名确认: "),
        Rule,
    };
    // Blank lines feed the paper past the tear-off edge.
    for (int i = 0; i < 4; ++i)
        lines.append(QStringLiteral(" "));
    return lines;
}

TicketPrinter::Variables SettlementTicket::variables(const Values &values)
{
    return {
        {QStringLiteral("操作员"), values.operatorName}, {QStringLiteral("上班时间"), values.shiftStart},
        {QStringLiteral("下班时间"), values.shiftEnd},   {QStringLiteral("收费次数"), QString()},
        {QStringLiteral("收费总额"), values.total},
    };
}

void SettlementTicket::print(TicketPrinter &printer, const Settings &settings, const Values &values)
{
    // Any mode other than "2", an empty one included, goes to the template preview.
    if (settings.printMode != u"2") {
        printer.previewTemplate(templateFile(), variables(values));
        return;
    }
    // A false return from printLines becomes a PrintError with the operator's message.
    if (!printer.printLines(settings.printerPort, lines(settings, values)))
        throw PrintError(portErrorMessage());
}
