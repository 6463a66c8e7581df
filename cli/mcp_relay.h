#pragma once

#include <QByteArray>

namespace quorvel::cli {

// Relays bytes unchanged between the tool's standard streams and the app's socket
// once the session is open: the standard input to the socket on a thread of its
// own, the socket to the standard output here, each chunk written as it comes. The
// end of the input half-closes the socket. Gives the tool's exit code: 0 when the
// app closes after the input ended, 1 when it closes first (with a line on the
// error stream), 128 + the signal number on SIGTERM or SIGINT. Does not return
// before the process ends.
[[noreturn]] void relayMcpSession(int socket, const QByteArray &afterHello);

} // namespace quorvel::cli
