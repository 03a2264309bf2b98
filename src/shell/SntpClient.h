#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A simple SNTP client (RFC 4330): one request over UDP, one answer.
class SntpClient
{
public:
    static constexpr quint16 DefaultPort = 123;

    // The server's transmit time in universal time, to the millisecond; nullopt
    // when the host cannot be resolved, does not answer within `timeoutMs`, or
    // answers with something that is not a usable time (wrong mode, a
    // kiss-o'-death, an unsynchronised server, a reply to another request).
    static std::optional<QDateTime> query(const QString &host, quint16 port, int timeoutMs);

    // NTP timestamps: seconds since 1900 and a 32-bit fraction. Seconds with the
    // top bit clear belong to the era that starts in 2036.
    static QDateTime fromNtpTimestamp(quint32 seconds, quint32 fraction);
    static void toNtpTimestamp(const QDateTime &utc, quint32 *seconds, quint32 *fraction);
};
