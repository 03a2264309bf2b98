#pragma once

#include <QDateTime>

// The current local time. Logic asks this instead of the system so that tests
// can fix and advance it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
