#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one fee computation did, kept beside its result so that the attendant can
// tell a driver at the gate how the amount came about. Recording it never
// changes the computation: the rules write the same fields, in the same order,
// with or without a trail.
struct FeeTrail
{
    enum class Card
    {
        None, // no 月卡表 row for the card number
        Valid, // valid through its expiry day
        Expired,
        NoExpiry, // a row without an expiry date pays like any other vehicle
    };
    enum class FreeStay
    {
        NotChecked, // the tariff does not have the rule, or it never got there
        Applied, // the stay was shorter than the free minutes: total became 0
        Passed, // the stay reached the free minutes
    };

    QString billingMode;
    bool tariffKnown = false; // false: the billing mode matched no tariff

    // The stay as the tariff measured it; unset where the tariff did not.
    std::optional<qint64> hours; // H (东港停车场: from the hour after entry)
    std::optional<qint64> fullDays; // D0
    std::optional<qint64> remainder; // R
    std::optional<qint64> calendarDays; // C
    std::optional<qint64> minutes; // MIN, where the free-stay rule looked at it

    // The tariff's own steps in words, each ending with the amount it gave.
    QStringList steps;

    Card card = Card::None;
    QString cardExpiry; // as the card row holds it
    QString chargedFrom; // an expired card moved the start of charging here
    bool monthlyFree = false; // the monthly rule zeroed the prices and the total
    bool sameDayFree = false; // a re-entry on the same day
    FreeStay freeStay = FreeStay::NotChecked;
    bool freeStayBeforeTariff = false; // the period modes' check before anything is charged
    qint64 freeMinutes = 0;
    std::optional<qint64> customFeeAdded;

    QString total; // the total the computation ended with

    // One or two plain lines: the tariff, then the rules that fired. `customFeeName`
    // is the caption the car park gives its custom fee (empty: "自定义费").
    QStringList explanation(const QString &customFeeName = {}) const;
    // The same on one line, the parts joined by "；".
    QString oneLine(const QString &customFeeName = {}) const;
};
