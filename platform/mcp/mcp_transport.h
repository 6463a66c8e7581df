#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace quorvel::mcp {

// The longest single message a peer may send; more ends the connection.
inline constexpr qint64 maxMessageBytes = 8 * 1024 * 1024;
// The reason a connection or a request fails with when a message passes that
// limit; callers that speak to users put their own words in its place.
inline constexpr const char *messageTooLargeReason = "the server sent a message of more than 8 MB";

// One way to exchange JSON-RPC messages with an MCP server.
class Transport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Transport() override = default;
    virtual void send(const nlohmann::ordered_json &message) = 0;
    // Ends the connection; closed() follows.
    virtual void close() = 0;
    // The protocol version agreed on, sent with later HTTP requests.
    virtual void setProtocolVersion(const QString &) {}

signals:
    void received(const nlohmann::ordered_json &message);
    // The connection ended (the server quit, broke a rule, or was closed).
    void closed(const QString &reason);
    // A line the server wrote to its error output.
    void errorLine(const QString &line);
};

} // namespace quorvel::mcp
