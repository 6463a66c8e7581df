#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

#include <functional>
#include <map>
#include <optional>

namespace quorvel::test {

// A small HTTP/1.1 server on 127.0.0.1 for the life of the object. Each
// request is recorded and answered by the handler, one per connection.
class LoopbackHttpServer
{
public:
    struct Received
    {
        QByteArray method;
        QByteArray path; // with its query
        std::map<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Answer
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool silent = false; // keep the connection open and never answer
        int delayMs = 0; // answer this much later
    };
    using Handler = std::function<Answer(const Received &)>;

    explicit LoopbackHttpServer(Handler handler);
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:port" + path.
    QByteArray address(const QByteArray &path = "/") const;
    const QList<Received> &received() const { return m_received; }

private:
    void serve(QTcpSocket *socket);
    static std::optional<Received> parse(const QByteArray &buffer);

    QTcpServer m_server;
    Handler m_handler;
    QList<Received> m_received;
};

} // namespace quorvel::test
