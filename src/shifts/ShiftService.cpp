#include "shifts/ShiftService.h"

#include "charging/SettlementTicket.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "shell/ShellContext.h"
#include "shifts/Takings.h"

namespace {

// The clock to the second: the time stored as 止时 is the time the sums end.
QDateTime nowToTheSecond(const ShellContext &context)
{
    const QDateTime now = context.clock().now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void fill(SettlementForm &form, const Takings &takings)
{
    form.releaseTakings = QString::number(takings.releases);
    form.monthlyFeeTakings = QString::number(takings.monthlyFees);
    form.rechargeTakings = QString::number(takings.recharges);
    form.totalTakings = QString::number(takings.total());
}

enum class Settling
{
    NoOpenShift,
    NoShiftStart,
    TotalMoved, // the form holds the new amounts; nothing was stored
    Stored,
};

// One attempt at the clock-out's writes, all in one transaction. The sums are
// taken again inside it: money taken since the page was computed belongs to
// this settlement, and a moment after `now` it belongs to the next shift.
// Returning early rolls back, so nothing is held open while the operator reads
// a question about the new total.
Settling settle(ShellContext &context, SettlementForm &form, const QDateTime &now)
{
    Db &db = context.db();
    const QString &operatorName = context.session().currentOperator;
    Transaction transaction = db.transaction();
    // The sums and the settlement stored from them: no release or payment of
    // another station may land between the two.
    db.dialect().holdWritesTo(db,
                              {QStringLiteral("数据表"), QStringLiteral("缴费记录表"),
                               QStringLiteral("充值记录表"), QStringLiteral("上班表"),
                               QStringLiteral("结算表")});
    const std::optional<QString> start = ShiftService::openShiftStart(db, operatorName);
    if (!start)
        return Settling::NoOpenShift;
    const QDateTime from = DateTimeText::parse(*start);
    if (!from.isValid())
        return Settling::NoShiftStart;
    const Takings takings = Takings::compute(db, operatorName, from, now);
    const bool moved = QString::number(takings.total()) != form.totalTakings;
    fill(form, takings);
    // The start settled, for the ticket too, should another station have
    // closed the shift and a new one begun since the page was computed.
    form.shiftStart = *start;
    if (moved)
        return Settling::TotalMoved;

    const QString stop = DateTimeText::fromDateTime(now);
    // Every open row of the operator: two stations may have opened one each.
    db.execute(QStringLiteral("update 上班表 set 下班时间 = :str1 where 操作员 = :op and 下班时间 is NULL"),
               {{QStringLiteral(":str1"), stop}, {QStringLiteral(":op"), operatorName}});
    db.execute(QStringLiteral("insert into 结算表(时间,结算员,起时,止时,收费次数,总额) "
                              "values(:str1,:str2,:str3,:str4,:str5,:str6)"),
               {{QStringLiteral(":str1"), stop},
                {QStringLiteral(":str2"), operatorName},
                {QStringLiteral(":str3"), *start},
                {QStringLiteral(":str4"), stop},
                {QStringLiteral(":str5"), qint64(0)}, // charges are not counted
                {QStringLiteral(":str6"), takings.total()}});
    context.AddLog(ShiftService::clockOutLogText(operatorName));
    transaction.commit();
    return Settling::Stored;
}

} // namespace

QString ShiftService::continuationMessage(const QString &shiftStart)
{
    return QStringLiteral("您上次没有执行下班操作，\r上班时间为：") + shiftStart
        + QStringLiteral("\r注意：系统已改为上班状态。");
}

QString ShiftService::notOnShiftMessage()
{
    return QStringLiteral("请先点击[登录操作]->[开始上班]菜单");
}

QString ShiftService::noOpenShiftMessage()
{
    return QStringLiteral("您还没有进行上班登记，无法执行下班操作。");
}

QString ShiftService::noShiftStartMessage()
{
    return QStringLiteral("读取上班时间失败！");
}

QString ShiftService::noShiftForDetailsMessage()
{
    return QStringLiteral("您还没有进行上班登记。");
}

QString ShiftService::clockOutQuestion()
{
    return QStringLiteral("确定要进行下班结算操作吗？");
}

QString ShiftService::takingsChangedQuestion(qint64 total)
{
    return QStringLiteral("收款金额已更新为 %1 元，是否继续下班结算？").arg(total);
}

QString ShiftService::clockOutDoneMessage()
{
    return QStringLiteral("下班登记完成。");
}

QString ShiftService::clockOutLogText(const QString &operatorName)
{
    return QStringLiteral("下班登记,") + operatorName;
}

std::optional<QString> ShiftService::openShiftStart(const Db &db, const QString &operatorName)
{
    // The first row in the order they were opened, whichever station reads it.
    DbRows rows
        = db.exec(QStringLiteral("select 上班时间 from 上班表 where 操作员 = :op and 下班时间 is NULL "
                                 "order by 编号"),
                  {{QStringLiteral(":op"), operatorName}});
    if (!rows.next())
        return std::nullopt;
    const QString start = rows.text(0);
    rows.finish();
    return start;
}

std::optional<QString> ShiftService::clockIn(ShellContext &context)
{
    Db &db = context.db();
    Session &session = context.session();
    // Checked and opened in one transaction: two stations of one operator
    // logging in together open one row, not two.
    Transaction transaction = db.transaction();
    db.dialect().holdWritesTo(db, {QStringLiteral("上班表")});
    const std::optional<QString> open = openShiftStart(db, session.currentOperator);
    if (!open) {
        db.execute(QStringLiteral("insert into 上班表(上班时间,操作员) values(:str1,:str2)"),
                   {{QStringLiteral(":str1"), nowToTheSecond(context)},
                    {QStringLiteral(":str2"), session.currentOperator}});
    }
    transaction.commit();
    session.onShift = true;
    if (open)
        return continuationMessage(*open);
    return std::nullopt;
}

bool ShiftService::xiaban(ShellContext &context, SettlementForm &form)
{
    const Session &session = context.session();
    Prompter &prompter = context.prompter();
    if (!session.onShift) {
        prompter.inform(notOnShiftMessage());
        return false;
    }
    form.printTicket = session.settings.autoPrint;
    const Db &db = context.db();
    const std::optional<QString> start = openShiftStart(db, session.currentOperator);
    if (!start) {
        prompter.inform(noOpenShiftMessage());
        return false;
    }
    form.shiftStart = *start;
    const QDateTime from = DateTimeText::parse(*start);
    if (!from.isValid()) {
        prompter.inform(noShiftStartMessage());
        return false;
    }
    fill(form, Takings::compute(db, session.currentOperator, from));
    form.shiftOperator = session.currentOperator;
    return true;
}

ShiftService::ClockOut ShiftService::clockOut(ShellContext &context, SettlementForm &form,
                                              TicketPrinter &printer,
                                              const std::function<void()> &formChanged)
{
    if (!form.computed())
        return ClockOut::NotComputed;
    Prompter &prompter = context.prompter();
    if (!prompter.askYesNo(clockOutQuestion()))
        return ClockOut::Declined;

    Session &session = context.session();
    QString stop;
    for (;;) {
        const QDateTime now = nowToTheSecond(context);
        switch (settle(context, form, now)) {
        case Settling::NoOpenShift:
            prompter.inform(noOpenShiftMessage());
            return ClockOut::Refused;
        case Settling::NoShiftStart:
            prompter.inform(noShiftStartMessage());
            return ClockOut::Refused;
        case Settling::TotalMoved:
            if (formChanged)
                formChanged();
            if (!prompter.askYesNo(takingsChangedQuestion(form.totalTakings.toLongLong())))
                return ClockOut::Declined;
            continue;
        case Settling::Stored:
            stop = DateTimeText::fromDateTime(now);
            break;
        }
        break;
    }
    if (formChanged)
        formChanged();
    prompter.inform(clockOutDoneMessage());

    if (form.printTicket) {
        try {
            SettlementTicket::print(printer, session.settings,
                                    {session.currentOperator, form.shiftStart, stop, form.totalTakings});
        } catch (const PrintError &error) {
            prompter.warn(error.message());
            return ClockOut::TicketFailed;
        }
    }
    session.onShift = false;
    return ClockOut::Done;
}

std::optional<ShiftDetails::Query> ShiftService::details(ShellContext &context, ShiftDetails::Kind kind)
{
    const QString &operatorName = context.session().currentOperator;
    const std::optional<QString> start = openShiftStart(context.db(), operatorName);
    if (!start) {
        context.prompter().inform(noShiftForDetailsMessage());
        return std::nullopt;
    }
    const QDateTime from = DateTimeText::parse(*start);
    if (!from.isValid()) {
        context.prompter().inform(noShiftStartMessage());
        return std::nullopt;
    }
    return ShiftDetails::query(kind, operatorName, from);
}
