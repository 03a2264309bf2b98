#pragma once

#include "records/GridQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The statements and footers of the monthly card window's three lists. Values
// are bound; the searched column is one of the selector's, never the operator's text.
namespace CardLists {

inline constexpr QStringView Subtotal = u"小计：";

// The search column selector, in its order ("卡号" first).
QStringList searchColumns();

// The card list: every card when the value is blank, else the cards whose
// `column` equals `value` exactly. nullopt for a column the selector does not offer.
std::optional<GridQuery> cards(const QString &column, const QString &value);
// The cards still valid today whose 到期时间 falls within the next `days` days.
GridQuery expiringCards(const QDate &today, int days);
QList<GridFooter> cardFooters();

// The payment list, newest first: all, one card's, or 缴费时间 within [from, to]
// (each date standing for its midnight).
GridQuery payments(const QString &cardNo);
GridQuery paymentsBetween(const QDate &from, const QDate &to);
QList<GridFooter> paymentFooters();

// The recharge list: all, one card's, or 充值时间 within [from, to].
GridQuery recharges(const QString &cardNo);
GridQuery rechargesBetween(const QDate &from, const QDate &to);
QList<GridFooter> rechargeFooters();

// The hidden key column of the two history lists (the rows are deleted by it).
inline constexpr QStringView KeyColumn = u"编号";

} // namespace CardLists
