/*
 * Asks an SNTP server for the time with one UDP packet and turns the answer's transmit timestamp
 * into a UTC QDateTime. query() resolves the host, binds a socket of the matching address family,
 * stamps its request with the current time, and then waits up to one deadline for a reply from
 * that address and port that echoes the stamp. The two timestamp helpers convert between NTP
 * seconds since 1900 with a 32-bit fraction and Qt milliseconds since 1970.
 */
#include "shell/SntpClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// The bare header without extension fields; replies shorter than this are dropped.
constexpr int PacketSize = 48;
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
constexpr qint64 EraSeconds = 4294967296LL; // 2^32

constexpr int ModeClient = 3;
constexpr int ModeServer = 4;
constexpr int VersionNumber = 4;
constexpr int LeapAlarm = 3;

constexpr int OriginateOffset = 24;
constexpr int TransmitOffset = 40;

// A literal address is used as it is. Otherwise the first IPv4 address of the lookup wins, then
// whatever address comes first; a lookup error or no address gives nullopt.
std::optional<QHostAddress> resolve(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address;
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return std::nullopt;
    for (const QHostAddress &candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol)
            return candidate;
    }
    if (info.addresses().isEmpty())
        return std::nullopt;
    return info.addresses().first();
}

quint32 readWord(const QByteArray &packet, int offset)
{
    return qFromBigEndian<quint32>(packet.constData() + offset);
}

void writeWord(QByteArray &packet, int offset, quint32 value)
{
    qToBigEndian<quint32>(value, packet.data() + offset);
}

bool sameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

} // namespace

std::optional<QDateTime> SntpClient::query(const QString &host, quint16 port, int timeoutMs)
{
    // The deadline starts before the lookup, so a slow lookup shortens the time left for waiting.
    const QDeadlineTimer deadline(timeoutMs);
    const std::optional<QHostAddress> server = resolve(host);
    if (!server)
        return std::nullopt;

    QUdpSocket socket;
    const bool v6 = server->protocol() == QAbstractSocket::IPv6Protocol;
    // Port 0 lets the system pick the local port.
    if (!socket.bind(v6 ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4), 0))
        return std::nullopt;

    QByteArray request(PacketSize, '\0');
    // Leap bits 0, version 4 in bits 3 to 5, mode 3 in bits 0 to 2: (4 << 3) | 3 = 35.
    request[0] = char((VersionNumber << 3) | ModeClient);
    // Our transmit time travels back as the answer's originate time: it tells our
    // answer from a late one to an earlier request.
    quint32 sentSeconds = 0;
    quint32 sentFraction = 0;
    toNtpTimestamp(QDateTime::currentDateTimeUtc(), &sentSeconds, &sentFraction);
    writeWord(request, TransmitOffset, sentSeconds);
    writeWord(request, TransmitOffset + 4, sentFraction);
    if (socket.writeDatagram(request, *server, port) != PacketSize)
        return std::nullopt;

    while (!deadline.hasExpired()) {
        // Waits only when nothing is queued; a timeout or socket error ends the query with
        // nullopt.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        while (socket.hasPendingDatagrams()) {
            // The buffer is sized to the next datagram; a negative size gives an empty buffer,
            // whose short read is skipped.
            QByteArray reply(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), '\0');
            QHostAddress sender;
            quint16 senderPort = 0;
            if (socket.readDatagram(reply.data(), reply.size(), &sender, &senderPort) < PacketSize)
                continue;
            // TolerantConversion lets an IPv4-mapped IPv6 sender match the IPv4 server address.
            if (!sameAddress(sender, *server) || senderPort != port)
                continue;
            const int leap = (quint8(reply[0]) >> 6) & 3;
            const int version = (quint8(reply[0]) >> 3) & 7;
            const int mode = quint8(reply[0]) & 7;
            const int stratum = quint8(reply[1]);
            // A reply that does not echo our stamp is skipped, so a late answer to an earlier
            // request does not end the wait.
            if (readWord(reply, OriginateOffset) != sentSeconds
                || readWord(reply, OriginateOffset + 4) != sentFraction)
                continue;
            // A reply that matches our request but fails these checks ends the query rather than
            // waiting for another.
            if (mode != ModeServer || version == 0 || leap == LeapAlarm || stratum == 0 || stratum > 15)
                return std::nullopt;
            const quint32 seconds = readWord(reply, TransmitOffset);
            const quint32 fraction = readWord(reply, TransmitOffset + 4);
            // An all-zero transmit time means the server gave no time.
            if (seconds == 0 && fraction == 0)
                return std::nullopt;
            return fromNtpTimestamp(seconds, fraction);
        }
    }
    return std::nullopt;
}

QDateTime SntpClient::fromNtpTimestamp(quint32 seconds, quint32 fraction)
{
    qint64 since1900 = seconds;
    // Seconds below 2^31 are taken as the era after the 32-bit wrap. For example, 5 becomes
    // 4294967301 seconds since 1900.
    if ((seconds & 0x80000000U) == 0)
        since1900 += EraSeconds;
    // Rounds to the nearest millisecond. For example, fraction 0x80000000 gives (2147483648000 +
    // 2147483648) >> 32 = 500.
    const qint64 msecs = (qint64(fraction) * 1000 + (qint64(1) << 31)) >> 32; // to the nearest millisecond
    return QDateTime::fromMSecsSinceEpoch((since1900 - SecondsFrom1900To1970) * 1000 + msecs, Qt::UTC);
}

void SntpClient::toNtpTimestamp(const QDateTime &utc, quint32 *seconds, quint32 *fraction)
{
    // The seconds are reduced modulo 2^32 to fit the word. The fraction is milliseconds scaled to
    // 2^32, so 500 ms gives 2147483648.
    const qint64 msecs = utc.toMSecsSinceEpoch();
    const qint64 since1900 = msecs / 1000 + SecondsFrom1900To1970;
    *seconds = quint32(since1900 % EraSeconds);
    *fraction = quint32(((msecs % 1000) << 32) / 1000);
}
