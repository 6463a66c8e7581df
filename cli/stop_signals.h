#pragma once

namespace quorvel::cli {

// Ignores SIGPIPE (a peer gone shows as a failed write) and turns SIGTERM and SIGINT
// into a readable descriptor, so every wait of the tool can also wait for a stop.
void installStopSignals();

// Readable once a stop signal has arrived.
int stopSignalDescriptor();

// The number of the stop signal that arrived, 0 when none did.
int receivedStopSignal();

// The next signal of the descriptor, one per arrival, or 0 when none is waiting.
int takeStopSignal();

} // namespace quorvel::cli
