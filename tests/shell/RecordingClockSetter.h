#pragma once

#include "shell/ClockSetter.h"

#include <QList>

// Records the times it was asked to set; the machine's clock is never touched.
class RecordingClockSetter final : public ClockSetter
{
public:
    QList<QDateTime> times;
    bool setLocalTime(const QDateTime &localTime) override
    {
        times.append(localTime);
        return true;
    }
};
