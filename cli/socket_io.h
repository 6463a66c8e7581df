#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel::cli {

// Writes every byte, going on after partial writes and interrupts. False on a failure
// (errno tells which).
bool writeAll(int fd, const char *data, std::size_t size);

// A TCP connection to 127.0.0.1 on the port, or -1 with errno set. The descriptor is
// closed on exec, so no child the tool starts holds it.
int connectToLoopback(std::uint16_t port);

// Outcome of a wait for a descriptor.
enum class WaitResult { Ready, TimedOut, Stopped };

// Waits until fd is readable, a stop signal arrives, or the time runs out.
WaitResult waitReadable(int fd, int timeoutMs);

} // namespace quorvel::cli
