#pragma once

#include <QObject>
#include <QString>

#include "platform/mcp/json_rpc.h"

#include <nlohmann/json.hpp>

namespace quorvel::mcp {

// The reason a connection or a request fails with when a message passes maxMessageBytes;
// callers that speak to users put their own words in its place.
inline constexpr const char *messageTooLargeReason = "the server sent a message of more than 8 MB";
// The reason a connection ends with when a message nests deeper than maxJsonDepth.
inline constexpr const char *messageTooDeepReason = "the server sent a message nested more than 64 deep";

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
