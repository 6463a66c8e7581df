/*
 * Turns Qt's device signals into waits a coroutine can await. Both waits first check whether their
 * condition holds already, since a signal emitted before the connections exist would be missed;
 * then they tie several signals to one promise and suspend on its future. A wait does not say what
 * ended it, so the caller has to look at the device again.
 */
#include "app/ai/server/device_waits.h"

#include "platform/mcp/memory_pipe.h"

#include <QAbstractSocket>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <qcoro/qcorofuture.h>

#include <vector>

namespace quorvel {

bool inputEnded(const QIODevice *device)
{
    if (!device || !device->isOpen() || !device->isReadable())
        return true;
    // Unread bytes count before the peer's state: a disconnected socket with 5 bytes buffered has
    // not ended yet, and does so once they are read.
    if (device->bytesAvailable() > 0)
        return false;
    if (const auto *socket = qobject_cast<const QAbstractSocket *>(device))
        return socket->state() != QAbstractSocket::ConnectedState;
    if (const auto *pipe = qobject_cast<const mcp::MemoryPipeEnd *>(device))
        return pipe->peerClosed();
    return false;
}

QCoro::Task<void> nextActivity(QIODevice *device, StopSignalPtr stop)
{
    QPointer<QIODevice> watched(device);
    if (!watched || watched->bytesAvailable() > 0 || inputEnded(watched) || (stop && stop->isFired()))
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // More than one signal can arrive for a single wait, such as errorOccurred and then
    // disconnected. The check lets the first finish the promise and turns the rest into no-ops.
    auto settle = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    std::vector<QMetaObject::Connection> connections;
    connections.push_back(QObject::connect(device, &QIODevice::readyRead, settle));
    connections.push_back(QObject::connect(device, &QIODevice::readChannelFinished, settle));
    connections.push_back(QObject::connect(device, &QIODevice::aboutToClose, settle));
    connections.push_back(QObject::connect(device, &QObject::destroyed, settle));
    if (auto *socket = qobject_cast<QAbstractSocket *>(device)) {
        connections.push_back(QObject::connect(socket, &QAbstractSocket::disconnected, settle));
        connections.push_back(QObject::connect(socket, &QAbstractSocket::errorOccurred, settle));
    }
    if (stop)
        connections.push_back(QObject::connect(stop.get(), &StopSignal::fired, settle));
    co_await promise->future();
    // Works on the stored handles, not on the device, so it also holds when the wait ended because
    // the device was destroyed.
    for (const auto &connection : connections)
        QObject::disconnect(connection);
}

QCoro::Task<void> socketDisconnected(QAbstractSocket *socket, std::chrono::milliseconds longest)
{
    QPointer<QAbstractSocket> watched(socket);
    if (!watched || watched->state() == QAbstractSocket::UnconnectedState)
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto settle = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    const QMetaObject::Connection disconnected = QObject::connect(socket, &QAbstractSocket::disconnected, settle);
    const QMetaObject::Connection destroyed = QObject::connect(socket, &QObject::destroyed, settle);
    // Lives in the coroutine's frame, so its connection goes with it; the two connections to the
    // socket have to be undone by hand.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, settle);
    timer.start(longest);
    co_await promise->future();
    QObject::disconnect(disconnected);
    QObject::disconnect(destroyed);
}

} // namespace quorvel
