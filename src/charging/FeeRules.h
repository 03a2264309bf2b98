#pragma once

#include "charging/FeeFields.h"
#include "charging/FeeSettings.h"
#include "charging/MonthlyCardRow.h"
#include "charging/WallTime.h"

#include <QString>

#include <optional>

struct FeeTrail;

// The fee rules of the release page: pure functions over the page texts. They
// write their results into `fields` as they go; a value they cannot use stops
// them with DbError (a Chinese message naming the value) and leaves what was
// already written in place, as the page then shows it.
//
// Money is whole yuan. A total the rules compute must fit the database's 32-bit
// whole-number columns; a larger one (or an intermediate product beyond 64 bits)
// stops with FeeMessages::totalOutOfRange() rather than wrapping.
namespace FeeRules {

// The stretch of the entry day in which another visit of the same plate counts
// as a re-entry: "YYYY-MM-DD 00:00:01" to "YYYY-MM-DD 23:59:59".
struct SameDayWindow
{
    QString from;
    QString to;
};

// The monthly-card step. Without a card row nothing changes and the result is
// false. With one, balance shows the card's balance; a card is valid through the
// whole of its expiry day (its time of day, if any, is ignored). An expired card
// moves entryTime to one second after the midnight that ends the expiry day unless
// the vehicle entered later. Returns whether the card makes the visit free.
//
// Every step takes an optional trail that records what it did; with or without
// one, the fields come out the same.
bool applyMonthlyCard(const std::optional<MonthlyCardRow> &card, const WallTime &now, FeeFields &fields,
                      FeeTrail *trail = nullptr);

// The window of the same-day query for the entry time the page now holds.
SameDayWindow sameDayWindow(const QString &entryTime);

// Whether a visit is a free re-entry: the same-day query found this visit and at
// least one other, and the stay has not passed 24 hours.
bool isSameDayRepeat(qint64 sameDayRows, const QString &entryTime, const WallTime &now);

// The tariff of settings.billingMode with the rules that tariff applies.
void applyTariff(const FeeSettings &settings, bool monthlyValid, bool sameDayRepeat, const WallTime &now,
                 FeeFields &fields, FeeTrail *trail = nullptr);

// The whole computation for a vehicle whose lookups are already done: the
// monthly-card step, the same-day rule (when the setting is on; `sameDayRows` is
// the number of rows the same-day query found) and the tariff.
void compute(const FeeSettings &settings, const std::optional<MonthlyCardRow> &card, qint64 sameDayRows,
             const WallTime &now, FeeFields &fields, FeeTrail *trail = nullptr);

// Convenience for callers holding a QDateTime; throws DbError for an invalid one.
WallTime wallTimeOf(const QDateTime &now);

} // namespace FeeRules
