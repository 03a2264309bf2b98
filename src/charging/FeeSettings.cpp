/*
 * Copies the six fee settings from the run-time Settings into a FeeSettings, field for field, so
 * the fee rules read nothing else.
 */
#include "charging/FeeSettings.h"

#include "data/Settings.h"

FeeSettings FeeSettings::from(const Settings &settings)
{
    FeeSettings result;
    result.billingMode = settings.billingMode;
    result.hoursPerDay = settings.hoursPerDay;
    result.periodHours = settings.periodHours;
    result.freeMinutes = settings.freeMinutes;
    result.firstTierHours = settings.firstTierHours;
    result.sameDayReentryFree = settings.sameDayReentryFree;
    return result;
}
