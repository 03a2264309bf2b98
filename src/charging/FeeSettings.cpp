#include "charging/FeeSettings.h"

#include "data/Settings.h"

FeeSettings FeeSettings::from(const Settings &settings)
{
    FeeSettings result;
    result.billingMode = settings.billingMode;
    result.hoursPerDay = settings.hoursPerDay;
    result.periodHours = settings.periodHours;
    result.freeMinutes = settings.freeMinutes;
    result.firstTierHours = QString::number(settings.freeMinutes);
    result.sameDayReentryFree = settings.sameDayReentryFree;
    return result;
}
