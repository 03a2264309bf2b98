#pragma once

#include "charging/BillingMode.h"

#include <QString>

struct Settings;

// The settings the fee rules read.
struct FeeSettings
{
    QString billingMode = BillingMode::ByDays.toString();
    qint64 hoursPerDay = 24; // 几小时算一天
    QString periodHours = QStringLiteral("0"); // 时间段, text: two modes compare it with "24"
    qint64 freeMinutes = 0; // a stay shorter than this is free; 0 switches it off
    // The number in the settings window's box "停留超过", as text. It holds the same
    // setting as freeMinutes; the window may show an edited value not yet saved.
    QString firstTierHours = QStringLiteral("0");
    bool sameDayReentryFree = false; // 当天重复进入不计费

    // The run-time settings as they stand, the settings window's edits included.
    static FeeSettings from(const Settings &settings);
};
