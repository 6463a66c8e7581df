#include "cli/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<int> stopSignal{0};

void onStopSignal(int number)
{
    const int savedErrno = errno;
    stopSignal.store(number);
    // One byte per signal, its number: the console relays each interrupt.
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void installStopSignals()
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
    }
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction stop
    {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    // Blocking reads of the input go on after the handler; the waits see the pipe.
    stop.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
}

int stopSignalDescriptor()
{
    return pipeEnds[0];
}

int receivedStopSignal()
{
    return stopSignal.load();
}

int takeStopSignal()
{
    unsigned char byte = 0;
    ssize_t count = 0;
    do {
        count = ::read(pipeEnds[0], &byte, 1);
    } while (count < 0 && errno == EINTR);
    return count == 1 ? int(byte) : 0;
}

} // namespace quorvel::cli
