#pragma once

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel::test {

// A small HTTP/1.1 server on 127.0.0.1 for the life of the object. Each
// request is recorded and answered by the handler, one per connection. Given
// a TLS configuration (its key and certificate), it speaks https.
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
        // Send only this much of the body (the full length still announced),
        // then close the connection, or with `silent` keep it open.
        qsizetype cutAt = -1;
    };
    using Handler = std::function<Answer(const Received &)>;

    explicit LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls = std::nullopt);
    quint16 port() const { return m_server->serverPort(); }
    // "http://127.0.0.1:port" + path (https with TLS).
    QByteArray address(const QByteArray &path = "/") const;
    const QList<Received> &received() const { return m_received; }
    // The paths of the requests whose connections are over, in that order: answered and
    // closed here, or closed by the client first.
    const QList<QByteArray> &ended() const { return m_ended; }

private:
    void serve(QTcpSocket *socket);
    static std::optional<Received> parse(const QByteArray &buffer);

    // Before the server: its sockets, closed as it goes, still note their end here.
    QList<QByteArray> m_ended;
    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
    QList<Received> m_received;
};

} // namespace quorvel::test
