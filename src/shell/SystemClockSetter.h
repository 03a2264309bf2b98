#pragma once

#include "shell/ClockSetter.h"

// The machine's real-time clock. Needs the right to set the time
// (CAP_SYS_TIME); without it the call fails and the clock stays.
class SystemClockSetter final : public ClockSetter
{
public:
    bool setLocalTime(const QDateTime &localTime) override;
};
