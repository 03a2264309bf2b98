#pragma once

#include "common/TicketPrinter.h"

#include <QString>
#include <QStringList>

class Clock;
struct ConfirmBox;
struct FeeTrail;
struct ReleaseForm;
struct Session;
struct Settings;

// The receipt for a released vehicle.
class ChargeTicket
{
public:
    static QString templateFile(); // "收费小票.fr3"
    static QString explanationVariable(); // "计费说明"

    // The amount the ticket states: the computed fee while the page still shows
    // the vehicle being released (no exit time yet), the amount due for a
    // released record loaded again.
    static QString amount(const ReleaseForm &form, const ConfirmBox &box);

    // Twenty lines to the port, empty header and footer settings included, plus
    // the `explanation` lines after the amount when there are any.
    static QStringList lines(const Settings &settings, const ReleaseForm &form, const ConfirmBox &box,
                             const QString &operatorName, const QString &leaveTime,
                             const QStringList &explanation = {});
    // What a template filled from the release page may name; `leaveTime` is
    // 离开时间, `explanation` 计费说明.
    static TicketPrinter::Variables variables(const ReleaseForm &form, const ConfirmBox &box,
                                              const QString &operatorName, const QString &leaveTime,
                                              const QString &explanation = {});

    // "打印结算小票" and the release confirmation's automatic ticket. The leave
    // time is the clock's now. With `trail` (the fee computation's), the fee's
    // explanation goes on the port ticket when the setting printFeeExplanation
    // asks, and to a template as 计费说明 always.
    // Throws PrintError: TicketMessages::NotOnShift, TicketMessages::PortFailed.
    static void print(TicketPrinter &printer, const Session &session, const Clock &clock,
                      const ReleaseForm &form, const ConfirmBox &box, const FeeTrail *trail = nullptr);

    // The leave time as the tickets print it.
    static QString now(const Clock &clock);
};
