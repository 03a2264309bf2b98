/*
 * Decides whether a written database path names a time host, asks that host by SNTP, turns its
 * universal time into a wall-clock reading through the zone function, and hands that reading to
 * the setter.
 */
#include "shell/ClockSync.h"

#include "shell/ClockSetter.h"
#include "shell/RemoteTimeOfDay.h"

ClockSync::ClockSync(ClockSetter &setter, quint16 port, int timeoutMs, ZoneOf zoneOf)
    : m_setter(setter)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
    , m_zoneOf(std::move(zoneOf))
{
}

bool ClockSync::appliesTo(const QString &writtenPath)
{
    return writtenPath.startsWith(QLatin1Char('1'));
}

bool ClockSync::synchronise(const QString &writtenPath)
{
    if (!appliesTo(writtenPath))
        return false;
    const std::optional<QDateTime> utc = SntpClient::query(writtenPath, m_port, m_timeoutMs);
    if (!utc)
        return false;
    const QDateTime local = RemoteTimeOfDay::fromUtc(*utc, m_zoneOf(*utc)).localTime();
    if (!local.isValid())
        return false;
    return m_setter.setLocalTime(local);
}

int ClockSync::stationZone(const QDateTime &utc)
{
    // Minutes west of UTC: a station at UTC+8 has an offset of 28800 seconds, which gives -480.
    return -utc.toLocalTime().offsetFromUtc() / 60;
}
