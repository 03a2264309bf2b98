#pragma once

#include <QDateTime>

// The database host's answer to "what time is it": the date and time of day in
// universal time to the hundredth of a second, and the host's time zone as
// minutes west of UTC (UTC minus local time), or UnknownZone.
struct RemoteTimeOfDay
{
    static constexpr int UnknownZone = -1;

    int year = 0;
    int month = 0;
    int day = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    int timezone = UnknownZone;

    static RemoteTimeOfDay fromUtc(const QDateTime &utc, int timezone);

    // The time to set the station's clock to, as a wall-clock reading: the
    // universal time moved back by the zone's minutes, which is the host's local
    // time. With an unknown zone the universal time is taken as it is.
    QDateTime localTime() const;
};
