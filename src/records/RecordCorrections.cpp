/*
 * Carries out the record browser's corrections on one visit row of 数据表, keyed by ID. Amount
 * corrections pass through askAmount (administrator check, then readAmount's parse and range test)
 * before reaching correct. correct and deleteVisit put the log line and the row change in one
 * transaction, and commit only when RowChange reports Done. When it does not, refuse tells the
 * operator whether the row is gone or what it holds now.
 */
#include "records/RecordCorrections.h"

#include "charging/WholeNumber.h"
#include "common/Prompter.h"
#include "data/Db.h"
#include "records/RowChange.h"
#include "shell/ShellContext.h"

#include <limits>

namespace RecordCorrections {

namespace {

// Amounts above the qint32 maximum, 2147483647, are refused rather than written.
constexpr qint64 LargestAmount = std::numeric_limits<qint32>::max();

RowChange::Row rowOf(const Visit &visit)
{
    return {QStringLiteral("数据表"), QStringLiteral("ID"), visit.id};
}

Outcome refuse(ShellContext &context, const RowChange::Row &row, RowChange::Result result,
               const QString &column)
{
    if (result == RowChange::Result::Gone) {
        context.prompter().inform(RowChange::goneMessage());
    } else {
        // Reads the column again after the transaction's scope has closed, so the message names
        // what the row holds now, not what the grid showed.
        const QVariant now = RowChange::valueOf(context.db(), row, column);
        context.prompter().inform(RowChange::changedMessage(column, textOf(now)));
    }
    return Outcome::Refused;
}

Outcome changeAmount(ShellContext &context, const Visit &visit, const QString &column, const QVariant &shown,
                     const QString &prompt, const QString &logPrefix)
{
    Outcome outcome = Outcome::Unchanged;
    // askAmount fills outcome only when it returns nullopt: Refused after a message, Unchanged
    // when nothing was said.
    const std::optional<Amount> amount = askAmount(context, prompt, outcome);
    if (!amount)
        return outcome;
    return correct(context, rowOf(visit), column, shown, amount->value,
                   logPrefix + QString::number(visit.id) + QStringLiteral(" 改为 ") + amount->text);
}

} // namespace

Amount readAmount(const std::optional<QString> &answer)
{
    Amount amount;
    if (!answer)
        return amount;
    amount.text = answer->trimmed();
    if (!Is_Number(amount.text))
        return amount;
    const WholeNumber::Parsed parsed = WholeNumber::parse(amount.text);
    // Text that Is_Number rejects stays Ignored. Digits that WholeNumber cannot parse, or that
    // exceed LargestAmount, become OutOfRange: for example, "3000000000" is above 2147483647.
    if (parsed.status != WholeNumber::Status::Ok || parsed.value > LargestAmount) {
        amount.check = Amount::Check::OutOfRange;
        return amount;
    }
    amount.check = Amount::Check::Accepted;
    amount.value = parsed.value;
    return amount;
}

std::optional<Amount> askAmount(ShellContext &context, const QString &prompt, Outcome &outcome)
{
    if (!context.session().isAdministrator()) {
        context.prompter().inform(Session::noPermissionMessage());
        outcome = Outcome::Refused;
        return std::nullopt;
    }
    // The administrator check comes first, so a non-administrator is never asked for an amount.
    const Amount amount = readAmount(context.prompter().askText(prompt, QString()));
    if (amount.check == Amount::Check::Ignored) {
        outcome = Outcome::Unchanged;
        return std::nullopt;
    }
    if (amount.check == Amount::Check::OutOfRange) {
        // Before the log line: a line naming an amount that was never stored misleads.
        context.prompter().inform(amountOutOfRangeMessage());
        outcome = Outcome::Refused;
        return std::nullopt;
    }
    return amount;
}

Outcome correct(ShellContext &context, const RowChange::Row &row, const QString &column,
                const QVariant &shown, const QVariant &value, const QString &logText)
{
    RowChange::Result result = RowChange::Result::Done;
    {
        Transaction transaction = context.db().transaction();
        // The log line joins the same transaction as the change, and commit is reached only when
        // RowChange::set reports Done.
        context.AddLog(logText);
        result = RowChange::set(context.db(), row, column, shown, value);
        if (result == RowChange::Result::Done)
            transaction.commit();
    }
    // Messages come after the transaction's scope has closed, so no transaction is held while the
    // operator reads them.
    if (result != RowChange::Result::Done)
        return refuse(context, row, result, column);
    context.prompter().inform(DoneMessage.toString());
    return Outcome::Done;
}

QString amountOutOfRangeMessage()
{
    return QStringLiteral("金额太大，最多只能是 %1。").arg(LargestAmount);
}

Outcome deleteVisit(ShellContext &context, const Visit &visit)
{
    if (!context.session().isAdministrator()) {
        context.prompter().inform(Session::noPermissionMessage());
        return Outcome::Refused;
    }
    // Declining the warning returns Unchanged with nothing said or written.
    if (!context.prompter().askYesNo(deleteQuestion(visit.plate), Prompter::Icon::Warning))
        return Outcome::Unchanged;
    RowChange::Result result = RowChange::Result::Done;
    {
        Transaction transaction = context.db().transaction();
        context.AddLog(QStringLiteral("删除记录:车牌号") + visit.plate + QStringLiteral("，流水号：")
                       + QString::number(visit.id));
        result = RowChange::remove(context.db(), rowOf(visit));
        if (result == RowChange::Result::Done)
            transaction.commit();
    }
    if (result != RowChange::Result::Done)
        return refuse(context, rowOf(visit), result, QString());
    // Unlike correct, a successful deletion shows no DoneMessage.
    return Outcome::Done;
}

Outcome changeTotal(ShellContext &context, const Visit &visit)
{
    // The grid's present total goes in as `shown`, so 总额 is written only while the row still holds
    // it.
    return changeAmount(context, visit, QStringLiteral("总额"), visit.total, totalPrompt(textOf(visit.total)),
                        QStringLiteral("更改收费总额 流水号:"));
}

Outcome changeWaived(ShellContext &context, const Visit &visit)
{
    return changeAmount(context, visit, QStringLiteral("免收金额"), visit.waived,
                        waivedPrompt(textOf(visit.waived)), QStringLiteral("更改免收金额 流水号:"));
}

Outcome changePhone(ShellContext &context, const Visit &visit)
{
    // Open to every operator: the telephone is contact data, not money.
    const std::optional<QString> answer = context.prompter().askText(phonePrompt(), QString());
    if (!answer)
        return Outcome::Unchanged;
    const QString phone = answer->trimmed();
    // Empty or non-digit answers end silently, like Ignored amounts; the phone gets no length or
    // range check.
    if (!Is_Number(phone))
        return Outcome::Unchanged;
    return correct(context, rowOf(visit), QStringLiteral("车主电话"), visit.phone, phone,
                   QStringLiteral("修改车主电话 流水号:") + QString::number(visit.id)
                       + QStringLiteral(" 改为 ") + phone);
}

QString deleteQuestion(const QString &plate)
{
    return QStringLiteral("确认要删除该数据记录吗？车牌号：") + plate;
}

QString totalPrompt(const QString &present)
{
    return QStringLiteral("请输入新的总额，原来的为：") + present;
}

QString waivedPrompt(const QString &present)
{
    return QStringLiteral("请输入新的免收金额，原来的为：") + present;
}

QString phonePrompt()
{
    return QStringLiteral("请输入车主电话:");
}

} // namespace RecordCorrections
