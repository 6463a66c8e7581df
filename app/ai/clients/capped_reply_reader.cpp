#include "app/ai/clients/capped_reply_reader.h"

#include <QNetworkReply>

namespace quorvel {

namespace {

// What the reply keeps unread: past it, the network waits for the reading.
constexpr qint64 readBufferBytes = 1024 * 1024;

} // namespace

CappedReplyReader::CappedReplyReader(QNetworkReply *reply) : m_reply(reply)
{
    m_reply->setReadBufferSize(readBufferBytes);
    // A reply with a body to send starts its network side on the next turn of the loop,
    // and that side takes no size given before it exists: left to the headers, the body
    // is read unbounded until the headers' turn comes, far past the cap on a busy machine.
    // Queued now, the size lands right after the start, before any byte is read.
    QMetaObject::invokeMethod(
        m_reply, [reply = m_reply] { reply->setReadBufferSize(readBufferBytes); }, Qt::QueuedConnection);
    m_connections << QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this] { limitBuffer(); })
                  << QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { take(); });
}

CappedReplyReader::~CappedReplyReader()
{
    disconnectAll();
}

void CappedReplyReader::finish()
{
    disconnectAll();
    take();
}

void CappedReplyReader::limitBuffer()
{
    // Given again with the headers: the network thread forgets a size given before its
    // side of the reply exists.
    m_reply->setReadBufferSize(readBufferBytes);
    // A reply that declares more than the cap is refused before any of it is read.
    if (m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxAiReplyBytes)
        refuse();
}

void CappedReplyReader::take()
{
    if (m_overflowed)
        return;
    // Judged before the bytes are taken, so that no more than the cap is ever held.
    if (m_bytes.size() + m_reply->bytesAvailable() > maxAiReplyBytes) {
        refuse();
        return;
    }
    if (m_bytes.isEmpty()) {
        // Room for the whole reply at once: grown by doubling, a reply near the cap would
        // briefly hold it twice over. Pages not written to take no memory.
        const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        m_bytes.reserve(declared > 0 && declared <= maxAiReplyBytes ? declared : maxAiReplyBytes);
    }
    m_bytes += m_reply->readAll();
}

void CappedReplyReader::refuse()
{
    if (m_overflowed)
        return;
    m_overflowed = true;
    m_bytes = QByteArray();
    m_reply->abort();
}

void CappedReplyReader::disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

} // namespace quorvel
