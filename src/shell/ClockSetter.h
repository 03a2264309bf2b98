#pragma once

#include <QDateTime>

// Sets the station's clock. The login's clock synchronisation goes through this
// so that tests record the time instead of changing the machine's clock.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;
    // `localTime` is a wall-clock reading of this station's time zone.
    // Returns false when the system refused (the caller ignores it).
    virtual bool setLocalTime(const QDateTime &localTime) = 0;
};
