/*
 * Builds the grid queries and footers for the monthly card list, cards about to expire, and the
 * payment and recharge histories. The history helper joins an optional condition to a fixed column
 * list, attaches its parameters, keys the grid on CardLists::KeyColumn and sets the sort
 * direction. Payment lists come newest first and recharge lists do not. Date ranges are bound as
 * DateTimeText date text.
 */
#include "cards/CardLists.h"

#include "data/DateTimeText.h"

namespace {

const QString CardColumns
    = QStringLiteral("select 卡号,车牌号,车主名,车辆类型,电话,月费,余额,缴费时间,到期时间,注册时间 "
                     "from 月卡表");
const QString PaymentColumns
    = QStringLiteral("select 卡号,车牌号,车主名,车辆类型,月费,缴费时间,编号 from 缴费记录表");
const QString RechargeColumns = QStringLiteral("select 卡号,车牌号,车主名,车辆类型,充值金额,最新金额,"
                                               "充值时间 as 操作时间,操作员,编号 from 充值记录表");

GridQuery history(const QString &select, bool newestFirst, const QString &condition = {},
                  const SqlParams &params = {})
{
    GridQuery query;
    // With an empty condition the select runs unfiltered, so every row of the table is listed.
    query.select = condition.isEmpty() ? select : select + QStringLiteral(" where ") + condition;
    query.params = params;
    query.keyColumn = CardLists::KeyColumn.toString();
    query.descending = newestFirst;
    return query;
}

SqlParams range(const QDate &from, const QDate &to)
{
    return {{QStringLiteral(":from"), DateTimeText::fromDate(from)},
            {QStringLiteral(":to"), DateTimeText::fromDate(to)}};
}

} // namespace

namespace CardLists {

QStringList searchColumns()
{
    return {QStringLiteral("卡号"), QStringLiteral("车牌号"), QStringLiteral("车主名")};
}

std::optional<GridQuery> cards(const QString &column, const QString &value)
{
    // The column name is pasted into the SQL text below rather than bound, so only the three
    // search columns are accepted; any other name yields nullopt.
    if (!searchColumns().contains(column))
        return std::nullopt;
    GridQuery query;
    // 月卡表 has no auto-number: a card list is a few thousand rows at most,
    // which pages well enough counted from the start.
    query.select = CardColumns;
    // A blank or whitespace-only value lists all cards; otherwise the value is bound as typed,
    // untrimmed.
    if (!value.trimmed().isEmpty()) {
        query.select += QStringLiteral(" where %1 = :value").arg(column);
        query.params = {{QStringLiteral(":value"), value}};
    }
    return query;
}

GridQuery expiringCards(const QDate &today, int days)
{
    GridQuery query;
    query.select = CardColumns + QStringLiteral(" where 到期时间 >= :first and 到期时间 < :after");
    // The upper bound is exclusive and set one day past today plus days: with today the 1st and
    // days 7, :after is the 9th, so expiry dates from the 1st through the 8th match.
    query.params = {{QStringLiteral(":first"), DateTimeText::fromDate(today)},
                    {QStringLiteral(":after"), DateTimeText::fromDate(today.addDays(days + 1))}};
    return query;
}

QList<GridFooter> cardFooters()
{
    // Puts the subtotal label under 电话 and sums the 月费 column.
    return {GridFooter::label(QStringLiteral("电话"), Subtotal.toString()),
            GridFooter::sum(QStringLiteral("月费"))};
}

GridQuery payments(const QString &cardNo)
{
    if (cardNo.trimmed().isEmpty())
        return history(PaymentColumns, true);
    return history(PaymentColumns, true, QStringLiteral("卡号 = :card"), {{QStringLiteral(":card"), cardNo}});
}

GridQuery paymentsBetween(const QDate &from, const QDate &to)
{
    return history(PaymentColumns, true, QStringLiteral("缴费时间 >= :from and 缴费时间 <= :to"),
                   range(from, to));
}

QList<GridFooter> paymentFooters()
{
    return {GridFooter::label(QStringLiteral("车辆类型"), Subtotal.toString()),
            GridFooter::sum(QStringLiteral("月费"))};
}

GridQuery recharges(const QString &cardNo)
{
    // Recharges keep ascending key order, unlike payments.
    if (cardNo.trimmed().isEmpty())
        return history(RechargeColumns, false);
    return history(RechargeColumns, false, QStringLiteral("卡号 = :card"),
                   {{QStringLiteral(":card"), cardNo}});
}

GridQuery rechargesBetween(const QDate &from, const QDate &to)
{
    return history(RechargeColumns, false, QStringLiteral("充值时间 >= :from and 充值时间 <= :to"),
                   range(from, to));
}

QList<GridFooter> rechargeFooters()
{
    return {GridFooter::label(QStringLiteral("车辆类型"), Subtotal.toString())};
}

} // namespace CardLists
