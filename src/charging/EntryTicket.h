#pragma once

#include "common/TicketPrinter.h"

#include <QString>
#include <QStringList>

class Clock;
struct ConfirmBox;
struct ReleaseForm;
struct Session;

// The slip a driver gets on entering (进场登记信息).
class EntryTicket
{
public:
    // The entry page as the ticket reads it: its texts as shown. serialNo is the
    // six-digit number the new row is about to receive.
    struct Values
    {
        QString serialNo;
        QString cardNo;
        QString plate;
        QString vehicleType;
        QString ownerUnit;
        QString ownerName;
        QString ownerId;
        QString spaceInfo;
        QString ownerPhone;
        QString entryTime;
        QString dayPrice;
        QString remark;
        QString hourPrice;
        QString customFee;
    };

    static QString templateFile(); // "登记小票.fr3"

    // The lines written to the port: two blanks first (the line that proves the
    // port), the ticket, and four blank lines to feed it past the tear-off edge.
    static QStringList lines(const Values &values, const QString &operatorName);
    // What a template printed from the entry page may name.
    static TicketPrinter::Variables variables(const Values &values, const QString &operatorName);

    // From the entry page ("打印小票", and the registration when tickets print
    // automatically): to the port for print mode "2", else through the template.
    // Throws PrintError with what the operator is shown: TicketMessages::NotOnShift
    // off shift, TicketMessages::PortFailed when the port fails at once.
    static void print(TicketPrinter &printer, const Session &session, const Values &values);

    // From the release page ("打印进场小票"): the same lines from the release
    // page's values; a template is filled from the release page (the charge
    // ticket's variables) and printed without asking.
    static void printFromRelease(TicketPrinter &printer, const Session &session, const Clock &clock,
                                 const ReleaseForm &form, const ConfirmBox &box);
};
