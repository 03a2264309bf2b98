#pragma once

#include "shell/SntpClient.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ClockSetter;

// At login, a station whose database path begins with "1" (a database host
// given by its address) takes the time from that host. Only a usable answer
// changes the clock; every failure leaves it alone and is not reported.
class ClockSync
{
public:
    // The host's time zone as minutes west of UTC for a moment in universal time,
    // or RemoteTimeOfDay::UnknownZone. SNTP does not carry the host's zone; the
    // host stands in the same car park, so the station's own zone is the default.
    using ZoneOf = std::function<int(const QDateTime &utc)>;

    static constexpr int DefaultTimeoutMs = 1500;

    explicit ClockSync(ClockSetter &setter, quint16 port = SntpClient::DefaultPort,
                       int timeoutMs = DefaultTimeoutMs, ZoneOf zoneOf = stationZone);

    static bool appliesTo(const QString &writtenPath);
    // Asks the host named by the whole written path. True when the clock was set.
    bool synchronise(const QString &writtenPath);

    static int stationZone(const QDateTime &utc);

private:
    ClockSetter &m_setter;
    quint16 m_port;
    int m_timeoutMs;
    ZoneOf m_zoneOf;
};
