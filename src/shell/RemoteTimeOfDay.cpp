#include "shell/RemoteTimeOfDay.h"

RemoteTimeOfDay RemoteTimeOfDay::fromUtc(const QDateTime &utc, int timezone)
{
    const QDateTime value = utc.toUTC();
    RemoteTimeOfDay result;
    result.year = value.date().year();
    result.month = value.date().month();
    result.day = value.date().day();
    result.hours = value.time().hour();
    result.minutes = value.time().minute();
    result.seconds = value.time().second();
    result.hundredths = value.time().msec() / 10;
    result.timezone = timezone;
    return result;
}

QDateTime RemoteTimeOfDay::localTime() const
{
    // The arithmetic runs on a zone-free value so that a summer-time change on
    // this station does not move the reading.
    QDateTime value(QDate(year, month, day), QTime(hours, minutes, seconds, hundredths * 10), Qt::UTC);
    if (!value.isValid())
        return {};
    if (timezone != UnknownZone)
        value = value.addSecs(-qint64(timezone) * 60);
    return QDateTime(value.date(), value.time());
}
