#include "cli/mcp_relay.h"

#include "cli/socket_io.h"
#include "cli/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quorvel::cli {

namespace {

constexpr std::size_t chunkSize = 65536;

std::atomic<bool> inputEnded{false};

void copyInputToSocket(int socket)
{
    char chunk[chunkSize];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // A failed write means the app has gone; the other direction sees it close.
        if (!writeAll(socket, chunk, std::size_t(count)))
            return;
    }
    // Marked before the half-close, so that the app's close after it reads as the end.
    inputEnded.store(true);
    ::shutdown(socket, SHUT_WR);
}

[[noreturn]] void finish(int socket, int code, const char *line)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    if (line)
        std::fprintf(stderr, "quorvel mcp: %s\n", line);
    std::fflush(stderr);
    // The input thread may sit in a blocking read: end the process without unwinding it.
    ::_exit(code);
}

} // namespace

void relayMcpSession(int socket, const QByteArray &afterHello)
{
    if (!afterHello.isEmpty() && !writeAll(STDOUT_FILENO, afterHello.constData(), std::size_t(afterHello.size())))
        finish(socket, 1, "the standard output was closed.");

    std::thread input(copyInputToSocket, socket);
    input.detach();

    char chunk[chunkSize];
    for (;;) {
        if (waitReadable(socket, -1) == WaitResult::Stopped)
            finish(socket, 128 + receivedStopSignal(), nullptr);
        const ssize_t count = ::read(socket, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (!writeAll(STDOUT_FILENO, chunk, std::size_t(count)))
            finish(socket, 1, "the standard output was closed.");
    }
    if (inputEnded.load())
        finish(socket, 0, nullptr);
    finish(socket, 1, "Quorvel closed the connection.");
}

} // namespace quorvel::cli
