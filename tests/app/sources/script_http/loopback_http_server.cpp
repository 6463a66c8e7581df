/*
 * Serves canned HTTP answers on the loopback address, over TLS if asked. Each connection gathers
 * its bytes until they parse as a whole request, which is recorded and given to the handler; the
 * handler's answer is then written from a timer. It all runs on the event loop of the thread that
 * made the server, so a test must keep that loop running while it waits.
 */
#include "loopback_http_server.h"

#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace quorvel::test {

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls)
    : m_tls(tls.has_value())
    , m_handler(std::move(handler))
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only once its handshake is done.
    const auto takePending = [this] {
        // One signal may stand for several connections, so all that are waiting are taken.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    };
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), takePending);
    // No port is given, so the system picks a free one; port() and address() mean something only
    // from here on.
    m_server->listen(QHostAddress::LocalHost);
}

QByteArray LoopbackHttpServer::address(const QByteArray &path) const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + QByteArray::number(port()) + path;
}

// Gives nothing until the head and the whole announced body are there. The caller keeps adding
// bytes and parses again from the start.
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
    // The 4 is the blank line: a head of 50 bytes with a body of 10 needs 64.
    if (buffer.size() - headEnd - 4 < length)
        return std::nullopt;
    received.body = buffer.mid(headEnd + 4, length);
    return received;
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto path = std::make_shared<std::optional<QByteArray>>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, path] {
        // Set only once a request was read, so a connection that ends before that leaves no entry.
        if (*path)
            m_ended.append(**path);
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, path] {
        *buffer += socket->readAll();
        const auto received = parse(*buffer);
        if (!received)
            return;
        // Emptied so that later bytes do not answer the same request again.
        buffer->clear();
        *path = received->path;
        m_received.append(*received);
        const Answer answer = m_handler(*received);
        if (answer.silent && answer.cutAt < 0)
            return;
        QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        for (const auto &[name, value] : answer.headers)
            text += name + ": " + value + "\r\n";
        text += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        text += answer.cutAt < 0 ? answer.body : answer.body.left(answer.cutAt);
        const bool close = !answer.silent;
        // The socket is the timer's context, so nothing is written if it is deleted during the
        // delay.
        QTimer::singleShot(answer.delayMs, socket, [socket, text, close] {
            socket->write(text);
            if (close)
                socket->disconnectFromHost();
        });
    });
}

} // namespace quorvel::test
