#include "platform/mcp/line_channel.h"

#include "platform/mcp/json_rpc.h"
#include "platform/mcp/mcp_transport.h"

#include <QAbstractSocket>
#include <QTimer>
#include <QVariant>

namespace quorvel::mcp {

LineChannel::LineChannel(QIODevice *device, QByteArray alreadyRead, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_pending(std::move(alreadyRead))
{
    connect(device, &QIODevice::readyRead, this, &LineChannel::readAvailable);
    connect(device, &QIODevice::readChannelFinished, this, &LineChannel::finish);
    connect(device, &QIODevice::aboutToClose, this, &LineChannel::finish);
    connect(device, &QObject::destroyed, this, &LineChannel::finish);
    if (auto *socket = qobject_cast<QAbstractSocket *>(device)) {
        connect(socket, &QAbstractSocket::disconnected, this, &LineChannel::finish);
        // Each line is a message the peer waits for: a small one after another goes at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
}

void LineChannel::start()
{
    if (m_started)
        return;
    m_started = true;
    // Queued, so that whoever started the channel has connected to its signals first.
    QTimer::singleShot(0, this, [this] {
        if (m_closed)
            return;
        takeLines();
        readAvailable();
        if (!m_closed && m_device && !m_device->isOpen())
            finish();
    });
}

void LineChannel::send(const nlohmann::ordered_json &message)
{
    if (m_closed || !m_device || !m_device->isWritable())
        return;
    m_device->write(messageLine(message));
    // A socket would send the line on the loop's next turn: an answer, which the peer waits
    // for, goes now. A notification is left to the loop: it may be sent from inside a
    // running call, and a failed write closes the channel at once, which would cancel the
    // calls under that one's feet; the answer after it takes it along anyway.
    const bool notification = message.is_object() && message.contains("method") && !message.contains("id");
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_device.data()); socket && !notification)
        socket->flush();
}

void LineChannel::close()
{
    if (m_device && m_device->isOpen())
        m_device->close(); // aboutToClose finishes the channel
    finish();
}

void LineChannel::readAvailable()
{
    if (!m_started || m_closed || !m_device)
        return;
    const QByteArray bytes = m_device->readAll();
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    takeLines();
}

void LineChannel::takeLines()
{
    qsizetype end;
    while (!m_closed && (end = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (m_skippingLongLine || line.size() > maxMessageBytes) {
            m_skippingLongLine = false;
            emit badLine(QString::fromLatin1("the message is longer than %1 bytes").arg(maxMessageBytes));
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QString problem;
        if (auto message = parseMessageLine(line, &problem))
            emit messageReceived(*message);
        else
            emit badLine(problem);
    }
    // A line past the limit is dropped as it comes, so it never fills the memory; its
    // end is answered as one bad line.
    if (m_pending.size() > maxMessageBytes) {
        m_pending.clear();
        m_skippingLongLine = true;
    }
}

void LineChannel::finish()
{
    if (m_closed)
        return;
    // Lines that arrived with the end are still read.
    if (m_started && m_device && m_device->isOpen() && m_device->bytesAvailable() > 0) {
        m_pending += m_device->readAll();
        takeLines();
    }
    if (m_closed)
        return;
    m_closed = true;
    emit closed();
}

} // namespace quorvel::mcp
