/*
 * Runs a one-shot SNTP responder for tests. The constructor starts serve on its own thread and
 * blocks until the socket is bound, so port() is valid once construction ends. serve counts each
 * datagram it receives, then sends one 48-byte reply shaped by the Reply kind, or none for Silence
 * or a short request, and returns. The destructor raises m_stop and joins; the 50 ms wait in serve
 * picks up the flag.
 */
#include "FakeSntpServer.h"

#include "shell/SntpClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUdpSocket>
#include <QtEndian>

FakeSntpServer::FakeSntpServer(Reply reply, const QDateTime &time)
    : m_reply(reply)
    , m_time(time)
{
    std::promise<quint16> bound;
    std::future<quint16> port = bound.get_future();
    m_thread = std::thread(&FakeSntpServer::serve, this, std::move(bound));
    // The port is 0 when binding failed.
    m_port = port.get();
}

FakeSntpServer::~FakeSntpServer()
{
    m_stop = true;
    m_thread.join();
}

void FakeSntpServer::serve(std::promise<quint16> bound)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0)) {
        bound.set_value(0);
        return;
    }
    bound.set_value(socket.localPort());

    const QDeadlineTimer deadline(5000);
    while (!m_stop && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(50))
            continue;
        QByteArray request(int(socket.pendingDatagramSize()), '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        socket.readDatagram(request.data(), request.size(), &sender, &senderPort);
        ++m_requests;
        // A datagram shorter than an SNTP header is counted but gets no answer and ends the
        // thread, the same as Silence.
        if (m_reply == Reply::Silence || request.size() < 48)
            return;

        QByteArray reply(48, '\0');
        const int leap = m_reply == Reply::Unsynchronised ? 3 : 0;
        const int mode = m_reply == Reply::ClientMode ? 3 : 4;
        // Byte 0 packs the leap indicator, version 4 and mode. A proper answer is (0<<6)|(4<<3)|4
        // = 36.
        reply[0] = char((leap << 6) | (4 << 3) | mode);
        reply[1] = char(m_reply == Reply::KissOfDeath ? 0 : 2);
        // Originate := the request's transmit time, as a server copies it.
        for (int i = 0; i < 8; ++i)
            reply[24 + i] = request[40 + i];
        if (m_reply == Reply::OtherRequest)
            reply[31] = char(reply[31] ^ 0x5a);
        quint32 seconds = 0;
        quint32 fraction = 0;
        SntpClient::toNtpTimestamp(m_time, &seconds, &fraction);
        for (int offset : {32, 40}) { // receive and transmit times
            qToBigEndian<quint32>(seconds, reply.data() + offset);
            qToBigEndian<quint32>(fraction, reply.data() + offset + 4);
        }
        socket.writeDatagram(reply, sender, senderPort);
        return;
    }
}
