/*
 * Builds the grid queries, footers and texts of the settlement and duty record pages, and the
 * adjustment of a settlement's total. Both queries bind :str1 and :str2 to the window's two dates
 * as DateTimeText and sort on 编号 descending. The settlement query adds :str3 only for a single
 * operator. adjustTotal asks through RecordCorrections for the new amount, then hands it, with the
 * shown total and a log line, to RecordCorrections::correct.
 */
#include "shifts/ShiftRecords.h"

#include "common/Prompter.h"
#include "data/DateTimeText.h"
#include "data/Db.h"
#include "records/RecordCorrections.h"
#include "shell/ShellContext.h"

namespace ShiftRecords {

namespace {

// Sorting on 编号 in descending order is what puts the newest rows first in both grids.
GridQuery newestFirst(const QString &select, const SqlParams &params)
{
    GridQuery query;
    query.select = select;
    query.params = params;
    query.keyColumn = QStringLiteral("编号");
    query.descending = true;
    return query;
}

SqlParams window(QDate from, QDate to)
{
    return {{QStringLiteral(":str1"), DateTimeText::fromDate(from)},
            {QStringLiteral(":str2"), DateTimeText::fromDate(to)}};
}

} // namespace

QStringList operatorChoices(const QStringList &accounts)
{
    // AllOperators always comes first, and any duplicates in the accounts are kept as they are.
    return QStringList {AllOperators.toString()} + accounts;
}

std::optional<GridQuery> settlementQuery(const QString &operatorText, QDate from, QDate to)
{
    // Empty text means no choice was made, and the page then shows ChooseOperatorMessage instead
    // of querying.
    if (operatorText.isEmpty())
        return std::nullopt;
    QString select
        = QStringLiteral("select 编号, 时间, 结算员, 收费次数, 总额, 起时, 止时 from 结算表 where ");
    SqlParams params = window(from, to);
    // For a named operator, for example "A", the clause reads "结算员 = :str3 and 时间 >= :str1 and 时间
    // <= :str2" with :str3 bound to "A". For 全部 only the time range remains.
    if (operatorText != AllOperators) {
        select += QStringLiteral("结算员 = :str3 and ");
        params.append({QStringLiteral(":str3"), operatorText});
    }
    select += QStringLiteral("时间 >= :str1 and 时间 <= :str2");
    return newestFirst(select, params);
}

QList<GridFooter> settlementFooters()
{
    return {GridFooter::label(QStringLiteral("收费次数"), QStringLiteral("小计：")),
            GridFooter::sum(QStringLiteral("总额"))};
}

GridQuery dutyQuery(QDate from, QDate to)
{
    return newestFirst(QStringLiteral("select 编号, 操作员, 上班时间, 下班时间 from 上班表"
                                      " where 上班时间 >= :str1 and 上班时间 <= :str2"),
                       window(from, to));
}

QString countText(qint64 rows)
{
    // countText(42) gives "共 [ 42 ] 条".
    return QStringLiteral("共 [ %1 ] 条").arg(rows);
}

RecordCorrections::Outcome adjustTotal(ShellContext &context, qint64 number, const QVariant &shownTotal)
{
    RecordCorrections::Outcome outcome = RecordCorrections::Outcome::Unchanged;
    // askAmount may set outcome. When it gives no amount, that outcome is returned as it stands
    // and nothing is written.
    const auto amount = RecordCorrections::askAmount(context, AdjustPrompt.toString(), outcome);
    if (!amount)
        return outcome;
    // The row is found by table 结算表, key column 编号 and the number. The shown total goes along with
    // the new value, and the log text uses the answer exactly as it was typed.
    return RecordCorrections::correct(context, {QStringLiteral("结算表"), QStringLiteral("编号"), number},
                                      QStringLiteral("总额"), shownTotal, amount->value,
                                      adjustLogText(number, textOf(shownTotal), amount->text));
}

QString adjustLogText(qint64 number, const QString &previous, const QString &answer)
{
    // adjustLogText(12, "300", "250") gives "更改结算总额 编号:12总额 300 改为 250", with no space before 总额.
    return QStringLiteral("更改结算总额 编号:%1总额 %2 改为 %3")
        .arg(QString::number(number), previous, answer);
}

} // namespace ShiftRecords
