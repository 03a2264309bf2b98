/*
 * Sets the machine's clock to a local time through clock_settime; an invalid time or a refused
 * call gives false.
 */
#include "shell/SystemClockSetter.h"

#include <ctime>

bool SystemClockSetter::setLocalTime(const QDateTime &localTime)
{
    if (!localTime.isValid())
        return false;
    const qint64 msecs = localTime.toMSecsSinceEpoch();
    timespec value {};
    value.tv_sec = static_cast<time_t>(msecs / 1000);
    // For example, 1500 ms gives tv_sec 1 and tv_nsec 500000000.
    value.tv_nsec = static_cast<long>((msecs % 1000) * 1000000);
    return clock_settime(CLOCK_REALTIME, &value) == 0;
}
