/*
 * Blocking socket and stream helpers that hide interrupted calls from their callers. The wait also
 * watches the stop-signal descriptor, so a stop can end it even when the peer stays silent.
 */
#include "cli/socket_io.h"

#include "cli/stop_signals.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::cli {

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        // A write may take only part: if 4 of 10 bytes go out, the next turn sends the remaining
        // 6. With SIGPIPE ignored, a vanished reader shows up here as an error.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

int connectToLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close() may overwrite errno, and the caller needs the reason connect failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // MCP messages are single lines that the agent waits for: no coalescing delay.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

WaitResult waitReadable(int fd, int timeoutMs)
{
    pollfd watched[2] = {{fd, POLLIN, 0}, {stopSignalDescriptor(), POLLIN, 0}};
    for (;;) {
        const int count = ::poll(watched, 2, timeoutMs);
        if (count < 0 && errno == EINTR) {
            // A signal that was not a stop restarts the wait with the full timeout.
            if (receivedStopSignal() != 0)
                return WaitResult::Stopped;
            continue;
        }
        if (count == 0)
            return WaitResult::TimedOut;
        // A stop wins over readable data. The signal's byte is not taken from the descriptor, so
        // later waits report Stopped as well.
        if (watched[1].revents != 0 || receivedStopSignal() != 0)
            return WaitResult::Stopped;
        // Ready also covers a hang-up or socket error; the caller's next read tells which.
        return WaitResult::Ready;
    }
}

} // namespace quorvel::cli
