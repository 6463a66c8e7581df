/*
 * Links two QIODevice ends so that a write to one lands directly in the other's m_incoming, with
 * readyRead following from the event loop. Both ends open unbuffered, which leaves m_incoming as
 * the store of unread bytes. Closing or destroying an end clears the link on the other side.
 */
#include "platform/mcp/memory_pipe.h"

#include <QTimer>

#include <cstring>

namespace quorvel::mcp {

MemoryPipeEnd::MemoryPipeEnd(QObject *parent) : QIODevice(parent) {}

MemoryPipeEnd::~MemoryPipeEnd()
{
    if (m_peer)
        m_peer->peerHasClosed();
}

void MemoryPipeEnd::join(MemoryPipeEnd &first, MemoryPipeEnd &second)
{
    first.m_peer = &second;
    second.m_peer = &first;
    first.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    second.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

qint64 MemoryPipeEnd::bytesAvailable() const
{
    return m_incoming.size() + QIODevice::bytesAvailable();
}

void MemoryPipeEnd::close()
{
    if (!isOpen())
        return;
    QIODevice::close();
    m_incoming.clear();
    if (m_peer)
        m_peer->peerHasClosed();
    m_peer.clear();
}

qint64 MemoryPipeEnd::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_incoming.size());
    // 0 means nothing yet, -1 that nothing more will come. With 10 bytes waiting and room for 4, a
    // read takes 4 and leaves 6.
    if (count == 0)
        return m_peerClosed ? -1 : 0;
    std::memcpy(data, m_incoming.constData(), static_cast<size_t>(count));
    m_incoming.remove(0, count);
    return count;
}

qint64 MemoryPipeEnd::writeData(const char *data, qint64 size)
{
    if (!m_peer || !m_peer->isOpen())
        return -1;
    m_peer->receive(QByteArray(data, size));
    return size;
}

void MemoryPipeEnd::receive(const QByteArray &bytes)
{
    m_incoming += bytes;
    // Several writes before the loop turns share one readyRead.
    if (m_readyReadQueued)
        return;
    m_readyReadQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so bytes that arrive while a slot runs queue a new one.
        m_readyReadQueued = false;
        if (isOpen() && !m_incoming.isEmpty())
            emit readyRead();
    });
}

void MemoryPipeEnd::peerHasClosed()
{
    if (m_peerClosed)
        return;
    // m_incoming is kept, so bytes written before the close can still be read.
    m_peerClosed = true;
    m_peer.clear();
    // After any bytes still to be read have been announced.
    QTimer::singleShot(0, this, [this] {
        if (!isOpen())
            return;
        if (!m_incoming.isEmpty())
            emit readyRead();
        emit readChannelFinished();
    });
}

MemoryPipe::MemoryPipe() : first(std::make_unique<MemoryPipeEnd>()), second(std::make_unique<MemoryPipeEnd>())
{
    MemoryPipeEnd::join(*first, *second);
}

} // namespace quorvel::mcp
