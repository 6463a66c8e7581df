#pragma once

#include <QByteArray>
#include <QList>
#include <QHostAddress>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>

namespace quorvel::test {

// An AI service played on 127.0.0.1: each request is recorded and answered by
// the scenario the test gives, one request per connection.
class AiStandIn
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // with its query
        std::map<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body.toStdString()); }
    };
    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool hold = false; // keep the connection open and never answer
        bool dropHalfway = false; // promise the whole body, send half, close
        // Instead of the body: this many bytes of "x", written as the socket drains so the
        // stand-in holds a mebibyte at most; their length declared, or sent in chunks.
        qint64 floodBytes = 0;
        bool floodChunked = false;
    };
    using Scenario = std::function<Reply(const Request &)>;

    explicit AiStandIn(Scenario scenario = {}, const QHostAddress &host = QHostAddress::LocalHost);
    void setScenario(Scenario scenario) { m_scenario = std::move(scenario); }
    QString address(const QString &path = {}) const;
    const QList<Request> &requests() const { return m_requests; }
    // Connections the client closed before an answer was sent.
    int closedByClient() const { return m_closedByClient; }

    static Reply json(const nlohmann::ordered_json &value, int status = 200);

private:
    void serve(QTcpSocket *socket);
    static void flood(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    QString m_host;
    Scenario m_scenario;
    QList<Request> m_requests;
    int m_closedByClient = 0;
};

} // namespace quorvel::test
