#pragma once

#include <QDateTime>

#include <atomic>
#include <future>
#include <thread>

// An SNTP server on 127.0.0.1 that answers one request, in a thread of its own
// (the client waits for its answer synchronously).
class FakeSntpServer
{
public:
    enum class Reply
    {
        Time, // a proper server answer carrying `time`
        KissOfDeath, // stratum 0
        ClientMode, // mode 3 instead of 4
        OtherRequest, // an originate time that is not the request's
        Unsynchronised, // leap indicator 3
        Silence, // no answer at all
    };

    FakeSntpServer(Reply reply, const QDateTime &time);
    ~FakeSntpServer();
    FakeSntpServer(const FakeSntpServer &) = delete;
    FakeSntpServer &operator=(const FakeSntpServer &) = delete;

    quint16 port() const { return m_port; }
    int requests() const { return m_requests.load(); }

private:
    void serve(std::promise<quint16> bound);

    Reply m_reply;
    QDateTime m_time;
    quint16 m_port = 0;
    std::atomic<int> m_requests {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
