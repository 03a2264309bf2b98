#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Db;

// The money one operator took in a stretch of time: vehicles released, monthly
// fees and stored-value recharges. Deductions from a card's balance at release
// are negative recharge rows; they are no money taken and are left out.
struct Takings
{
    qint64 releases = 0;
    qint64 monthlyFees = 0;
    qint64 recharges = 0;

    qint64 total() const { return releases + monthlyFees + recharges; }

    // From `from` on, at any station; up to and including `until` when given.
    static Takings compute(const Db &db, const QString &operatorName, const QDateTime &from,
                           const std::optional<QDateTime> &until = std::nullopt);
};
