#include "loopback_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace quorvel::test {

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    m_server.listen(QHostAddress::LocalHost);
}

QByteArray LoopbackHttpServer::address(const QByteArray &path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + path;
}

std::optional<LoopbackHttpServer::Received> LoopbackHttpServer::parse(const QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Received received;
    received.method = requestLine.value(0);
    received.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            received.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length =
        received.headers.count("content-length") ? received.headers["content-length"].toLongLong() : 0;
    if (buffer.size() - headEnd - 4 < length)
        return std::nullopt;
    received.body = buffer.mid(headEnd + 4, length);
    return received;
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const auto received = parse(*buffer);
        if (!received)
            return;
        buffer->clear();
        m_received.append(*received);
        const Answer answer = m_handler(*received);
        if (answer.silent)
            return;
        QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        for (const auto &[name, value] : answer.headers)
            text += name + ": " + value + "\r\n";
        text += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        text += answer.body;
        QTimer::singleShot(answer.delayMs, socket, [socket, text] {
            socket->write(text);
            socket->disconnectFromHost();
        });
    });
}

} // namespace quorvel::test
