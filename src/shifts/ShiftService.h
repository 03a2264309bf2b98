#pragma once

#include "shifts/SettlementForm.h"
#include "shifts/ShiftDetails.h"

#include <QString>

#include <functional>
#include <optional>

class Db;
class ShellContext;
class TicketPrinter;

// An operator's shift: opened at login, its takings shown on the clock-out page,
// closed by the clock-out with a settlement of the money taken. Shifts are kept
// by operator name only: the same operator at two stations shares one open duty row.
class ShiftService
{
public:
    enum class ClockOut
    {
        NotComputed, // the page has no takings yet: nothing happens
        Declined, // the operator answered No
        Refused, // a message said why; nothing was written
        TicketFailed, // the settlement is stored, the ticket did not print: the run goes on
        Done, // settled and off shift: the run ends
    };

    static QString continuationMessage(const QString &shiftStart);
    static QString notOnShiftMessage(); // "请先点击[登录操作]->[开始上班]菜单"
    static QString noOpenShiftMessage(); // "您还没有进行上班登记，无法执行下班操作。"
    static QString noShiftStartMessage(); // "读取上班时间失败！"
    static QString noShiftForDetailsMessage(); // "您还没有进行上班登记。"
    static QString clockOutQuestion(); // "确定要进行下班结算操作吗？"
    static QString takingsChangedQuestion(qint64 total);
    static QString clockOutDoneMessage(); // "下班登记完成。"
    static QString clockOutLogText(const QString &operatorName); // "下班登记," + name

    // The 上班时间 of the operator's first open duty row, as text; nullopt when
    // no row is open.
    static std::optional<QString> openShiftStart(const Db &db, const QString &operatorName);

    // At login: an open duty row of the operator is continued (its start stays
    // the start of the takings), otherwise a new one begins now. The operator is
    // on shift either way. Returns the message telling of a continued shift.
    static std::optional<QString> clockIn(ShellContext &context);

    // The takings of the open shift into `form` (xiaban): the three sums since
    // the shift's start, and the ticket box as the settings say. False, after a
    // message, when there is no shift to compute.
    static bool xiaban(ShellContext &context, SettlementForm &form);

    // Closes the operator's open duty rows and stores the settlement, in one
    // transaction with the log line. The sums are taken again inside it, up to
    // the clock-out time stored as 止时, so that money taken after the page was
    // computed is settled too: when the total moved, the page is shown the new
    // amounts (`formChanged`) and the operator asked again before anything is
    // stored. Done means the run ends here.
    static ClockOut clockOut(ShellContext &context, SettlementForm &form, TicketPrinter &printer,
                             const std::function<void()> &formChanged = {});

    // The query behind one of the detail buttons, for the open shift; nullopt,
    // after a message, when there is none.
    static std::optional<ShiftDetails::Query> details(ShellContext &context, ShiftDetails::Kind kind);
};
