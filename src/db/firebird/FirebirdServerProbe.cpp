#include "db/firebird/FirebirdServerProbe.h"

#include "db/ConnectTimeout.h"
#include "db/DbError.h"

#include <algorithm>
#include <chrono>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Splits "host/port" into its parts.
FirebirdServerAddress hostAndPort(const QString &hostPart)
{
    FirebirdServerAddress address;
    const qsizetype slash = hostPart.indexOf(u'/');
    // "host/3051" gives service "3051"; "host" and "host/" give no service.
    address.host = slash < 0 ? hostPart : hostPart.left(slash);
    if (slash >= 0 && slash + 1 < hostPart.size())
        address.service = hostPart.mid(slash + 1);
    return address;
}

enum class Outcome { Connected, Failed, TimedOut };

Outcome tryConnect(const addrinfo *target, std::chrono::steady_clock::time_point deadline)
{
    // The socket is non-blocking, so connect returns at once and poll bounds the wait.
    const int fd = ::socket(target->ai_family, target->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, target->ai_protocol);
    if (fd < 0)
        return Outcome::Failed;
    Outcome outcome = Outcome::Failed;
    if (::connect(fd, target->ai_addr, target->ai_addrlen) == 0) {
        outcome = Outcome::Connected;
    } else if (errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        for (;;) {
            using namespace std::chrono;
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (left <= 0) {
                outcome = Outcome::TimedOut;
                break;
            }
            // After EINTR the loop recomputes the time left from the deadline, so interruptions do
            // not extend the wait.
            const int ready = ::poll(&waiting, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                outcome = Outcome::TimedOut;
                break;
            }
            int error = 0;
            socklen_t length = sizeof error;
            // A writable socket with SO_ERROR 0 counts as connected; any error, including a poll
            // failure other than EINTR, counts as Failed.
            if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                outcome = Outcome::Connected;
            break;
        }
    }
    ::close(fd);
    return outcome;
}

} // namespace

FirebirdServerAddress FirebirdServerOf(const QString &database)
{
    const QString name = database.trimmed();
    const qsizetype scheme = name.indexOf(QStringLiteral("://"));
    if (scheme > 0 && name.left(scheme).startsWith(QStringLiteral("inet"), Qt::CaseInsensitive)) {
        // inet://host[:port]/path
        const QString rest = name.mid(scheme + 3);
        // Without a "/", left(-1) takes the whole rest as the authority.
        const QString authority = rest.left(rest.indexOf(u'/'));
        FirebirdServerAddress address;
        const qsizetype colon = authority.lastIndexOf(u':');
        const bool bracketed = authority.startsWith(u'[');
        // The last ":" separates a port only when it lies after the closing "]", so "[::1]:3051"
        // yields port 3051, while "[::1]" keeps its colons in the host.
        if (colon > 0 && (!bracketed || colon > authority.indexOf(u']'))) {
            address.host = authority.left(colon);
            address.service = authority.mid(colon + 1);
        } else {
            address.host = authority;
        }
        if (address.host.startsWith(u'[') && address.host.endsWith(u']'))
            address.host = address.host.mid(1, address.host.size() - 2);
        return address;
    }
    if (name.startsWith(u'[')) {
        const qsizetype close = name.indexOf(u']');
        // Example "[::1]/3051:/db/a.fdb": close is 4 and colon is 10, and the port text "/3051"
        // gives service "3051". Without a ":" after "]", the name is treated as local.
        const qsizetype colon = close < 0 ? -1 : name.indexOf(u':', close);
        if (colon < 0)
            return {};
        FirebirdServerAddress address;
        address.host = name.mid(1, close - 1);
        const QString port = name.mid(close + 1, colon - close - 1);
        if (port.startsWith(u'/') && port.size() > 1)
            address.service = port.mid(1);
        return address;
    }
    const qsizetype colon = name.indexOf(u':');
    // No ":" is a local path; one letter before it is a drive letter.
    if (colon <= 1)
        return {};
    return hostAndPort(name.left(colon));
}

void ProbeFirebirdServer(const QString &database, int timeoutSeconds)
{
    const FirebirdServerAddress address = FirebirdServerOf(database);
    if (address.host.isEmpty())
        return;
    const auto started = std::chrono::steady_clock::now();
    // The timeout is at least one second, and the single deadline covers the connection attempts
    // to all resolved addresses together.
    const auto deadline = started + std::chrono::seconds(std::max(1, timeoutSeconds));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = address.host.toUtf8();
    const QByteArray service = address.service.toUtf8();
    // A name that does not resolve returns without error.
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || !found)
        return;
    bool timedOut = false;
    for (const addrinfo *target = found; target; target = target->ai_next) {
        const Outcome outcome = tryConnect(target, deadline);
        if (outcome == Outcome::Connected) {
            ::freeaddrinfo(found);
            return;
        }
        // A timeout means the shared deadline has passed, so the remaining addresses are not
        // tried.
        if (outcome == Outcome::TimedOut) {
            timedOut = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    // Refused and unreachable addresses alike end without throwing; only an expired deadline
    // raises the connect-timeout error.
    if (timedOut)
        throw DbError(ConnectTimeout::ExpiredText(std::max(1, timeoutSeconds)));
}
