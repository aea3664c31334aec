#pragma once

// Local stand-ins for database servers that cannot be reached, all on
// 127.0.0.1: one that takes connections and never says a word, one whose
// accept queue is full (a connect is never completed), and a port where
// nothing listens (the connect is refused).

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace DeadServers {

// A TCP socket bound to a free port of 127.0.0.1.
inline int boundSocket(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot bind a local test socket");
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Accepts every connection and keeps it open without sending anything.
class SilentServer
{
public:
    SilentServer()
    {
        m_listener = boundSocket(m_port);
        ::listen(m_listener, 16);
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~SilentServer()
    {
        const quint64 one = 1;
        if (::write(m_stop, &one, sizeof one) != sizeof one)
            qWarning("cannot stop the silent server");
        m_thread.join();
        for (int fd : m_accepted)
            ::close(fd);
        ::close(m_listener);
        ::close(m_stop);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    quint16 port() const { return m_port; }

private:
    void run()
    {
        for (;;) {
            pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_accepted.push_back(client);
        }
    }

    int m_listener = -1;
    int m_stop = -1;
    quint16 m_port = 0;
    std::vector<int> m_accepted;   // touched by the thread only until it ends
    std::thread m_thread;
};

// Listens with the smallest queue and fills it, so that the next connect
// waits for a place that never comes.
class FullQueueServer
{
public:
    FullQueueServer()
    {
        m_listener = boundSocket(m_port);
        ::listen(m_listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_fillers.push_back(fd);
        }
    }
    ~FullQueueServer()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    FullQueueServer(const FullQueueServer &) = delete;
    FullQueueServer &operator=(const FullQueueServer &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

// A port of 127.0.0.1 where nothing listens: bound (so no one else takes
// it) but not listening, so a connect is refused.
class RefusingPort
{
public:
    RefusingPort() { m_socket = boundSocket(m_port); }
    ~RefusingPort() { ::close(m_socket); }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace DeadServers
