#pragma once
// Waiting on a byte device as a coroutine: for its next bytes, its end, or a stop.
#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcorotask.h>

#include <QAbstractSocket>
#include <QIODevice>

#include <chrono>

namespace quorvel {

// Nothing more will arrive: the device is closed, or its peer has closed and every byte
// that came is read.
bool inputEnded(const QIODevice *device);

// Completes when bytes are there to read, the input has ended, the device is gone, or
// the stop fires; at once when one of these holds already.
QCoro::Task<void> nextActivity(QIODevice *device, StopSignalPtr stop = nullptr);

// Completes when the socket has disconnected, is gone, or the time is up; at once when
// it is unconnected already. Unlike a wait on the socket itself it ends when the socket
// is deleted meanwhile.
QCoro::Task<void> socketDisconnected(QAbstractSocket *socket, std::chrono::milliseconds longest);

} // namespace quorvel
