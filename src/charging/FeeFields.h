#pragma once

#include <QString>

// The page texts the fee rules read and write. The rules work on these texts in
// place, so a computation that stops with an error leaves every field it wrote
// before that point with its new value, as the release page shows it.
struct FeeFields
{
    // Read by the rules; entryTime and the two prices are also written.
    QString entryTime;
    QString hourPrice;
    QString dayPrice;
    QString basePrice;
    QString customFee;

    // Provisional values from the lookup, replaced by the rules.
    QString hours;
    QString days;
    QString total;
    QString amountDue;
    QString balance;
};
