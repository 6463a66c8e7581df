/*
 * Carries messages from any thread to the event loop of the thread that owns a ReceivePort. The
 * port and its senders share a PortState, so a SendPort can outlive its port, and a null receiver
 * in it marks the port closed. Sending posts a job to the port's QueuedJobs, which ends in
 * deliver.
 */
#include "platform/worker/message_port.h"

#include "platform/diagnostics/log.h"
#include "platform/worker/worker_context.h"

#include <QMetaObject>
#include <QPointer>

#include <exception>

namespace quorvel::worker {

struct PortState
{
    std::mutex mutex;
    ReceivePort *receiver = nullptr; // null once closed
    QString name;
};

void SendPort::send(const Message &message) const
{
    send(Message(message));
}

void SendPort::send(Message &&message) const
{
    if (!m_state)
        return;
    // Held until the job is posted: close needs the same mutex, so the receiver cannot go away
    // between the check and the post.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ReceivePort *receiver = m_state->receiver;
    if (!receiver)
        return;
    // The receiver's thread delivers the message; a port that is closed (or gone) before
    // then drops it.
    receiver->m_jobs->post(
        [receiver, message = std::move(message)]() mutable { receiver->deliver(std::move(message)); });
}

QString SendPort::debugName() const
{
    if (!m_state)
        return QString();
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->name;
}

ReceivePort::ReceivePort(const QString &debugName, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<PortState>())
    , m_jobs(new QueuedJobs(this))
{
    m_state->receiver = this;
    m_state->name = debugName;
    if (WorkerContext *ctx = WorkerContext::current())
        ctx->portOpened(this);
}

ReceivePort::~ReceivePort()
{
    close();
}

void ReceivePort::listen(std::function<void(Message &&)> handler)
{
    m_handler = std::move(handler);
}

void ReceivePort::close()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A second close stops here, so the destructor after an explicit close does not report
        // portClosed twice.
        if (!m_state->receiver)
            return;
        m_state->receiver = nullptr;
    }
    // Done after the lock is released, since what the handler holds may use this port as it goes,
    // and the mutex is not recursive.
    m_handler = nullptr;
    if (WorkerContext *ctx = WorkerContext::current())
        ctx->portClosed();
}

bool ReceivePort::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->receiver == nullptr;
}

QString ReceivePort::debugName() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->name;
}

void ReceivePort::deliver(Message &&message)
{
    // Catches messages posted before the close. One that arrives before listen is dropped too, not
    // kept for later.
    if (isClosed() || !m_handler)
        return;
    auto handler = m_handler; // the handler may close the port
    try {
        handler(std::move(message));
    } catch (const std::exception &e) {
        // nothing may unwind through the event loop
        logEvent("Port", debugName().toStdString() + ": a message handler failed: " + e.what());
    } catch (...) {
        logEvent("Port", debugName().toStdString() + ": a message handler failed");
    }
}

} // namespace quorvel::worker
