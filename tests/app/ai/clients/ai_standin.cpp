/*
 * Plays an HTTP service on a local port for tests. Bytes from a connection gather in a buffer
 * until parse finds a whole request, which is recorded and handed to the scenario. The reply it
 * returns is then written at once, streamed by flood, or withheld. All of this runs on signals, so
 * the test needs a running event loop, and a connection that ends with no answer begun is counted.
 */
#include "ai_standin.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace quorvel::test {

namespace {

// Returns nothing until the head and the whole declared body are there; the caller then tries
// again with a longer buffer.
std::optional<AiStandIn::Request> parse(const QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Splitting at the line feed leaves a carriage return on each line, which trimmed removes.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    AiStandIn::Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length =
        request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
    // The 4 is the blank line's "\r\n\r\n": with headEnd at 100 and a length of 10, 114 bytes are
    // needed.
    if (buffer.size() - headEnd - 4 < length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    return request;
}

} // namespace

AiStandIn::AiStandIn(Scenario scenario, const QHostAddress &host)
    : m_scenario(std::move(scenario))
    , m_host(host.toString())
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // With no port given the system picks a free one, which address() reads back from the server.
    m_server.listen(host);
}

QString AiStandIn::address(const QString &path) const
{
    return QStringLiteral("http://%1:%2%3").arg(m_host).arg(m_server.serverPort()).arg(path);
}

AiStandIn::Reply AiStandIn::json(const nlohmann::ordered_json &value, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = QByteArray::fromStdString(value.dump());
    return reply;
}

void AiStandIn::serve(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, answered] {
        if (!*answered)
            ++m_closedByClient;
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
        *buffer += socket->readAll();
        const auto request = parse(*buffer);
        if (!request)
            return;
        // Emptied before the scenario runs, since more data may arrive while it does.
        buffer->clear();
        m_requests.append(*request);
        // A scenario may run the event loop (a test clicking while the AI thinks), and the
        // client may hang up meanwhile: its socket is deleted then.
        const QPointer<QTcpSocket> client(socket);
        const Reply reply = m_scenario ? m_scenario(*request) : Reply{};
        if (reply.hold || !client)
            return;
        *answered = true;
        if (reply.floodBytes > 0) {
            flood(socket, reply);
            return;
        }
        QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\n";
        for (const auto &[name, value] : reply.headers)
            text += name + ": " + value + "\r\n";
        // The length is that of the whole body even when half is sent: 10 bytes are declared and 5
        // follow.
        text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        text += reply.dropHalfway ? reply.body.left(reply.body.size() / 2) : reply.body;
        socket->write(text);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    });
}

void AiStandIn::flood(QTcpSocket *socket, const Reply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += reply.floodChunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                               : "Content-Length: " + QByteArray::number(reply.floodBytes) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    // Shared, because the connected copy of writeMore and the direct call below must count down
    // together.
    auto left = std::make_shared<qint64>(reply.floodBytes);
    const bool chunked = reply.floodChunked;
    const auto writeMore = [socket, left, chunked] {
        const qint64 piece = 1 << 20;
        // Stops once a mebibyte waits in the socket; bytesWritten resumes it.
        while (*left > 0 && socket->bytesToWrite() < piece && socket->state() == QAbstractSocket::ConnectedState) {
            const qint64 size = std::min(*left, piece);
            QByteArray bytes(size, 'x');
            if (chunked)
                bytes = QByteArray::number(size, 16) + "\r\n" + bytes + "\r\n";
            socket->write(bytes);
            *left -= size;
        }
        // The last bytes still raise bytesWritten, and -1 keeps those calls from ending the reply
        // twice.
        if (*left == 0) {
            if (chunked)
                socket->write("0\r\n\r\n");
            *left = -1;
            socket->disconnectFromHost();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, writeMore);
    writeMore();
}

} // namespace quorvel::test
