#pragma once
// JSON-RPC 2.0 as the Model Context Protocol uses it: the error codes, the shape checks of
// a single message, and the answers a server writes.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvel::mcp {

// The longest single message a peer may send; more ends the connection.
inline constexpr qint64 maxMessageBytes = 8 * 1024 * 1024;

namespace rpc {
inline constexpr int parseError = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internalError = -32603;
} // namespace rpc

// What one incoming JSON value is, once its shape is checked.
struct IncomingMessage
{
    enum class Kind { request, notification, response, invalid };
    Kind kind = Kind::invalid;
    QString method;
    // The request's id exactly as sent: a string or an integer (never a fraction, a truth
    // value or null). For an invalid message, the id when one could be read, else null.
    nlohmann::ordered_json id;
    nlohmann::ordered_json params; // an object, or null when absent
    QString problem; // why the message is invalid
};

// An id the protocol allows: a string or a whole number of any size JSON can write.
bool isValidRequestId(const nlohmann::ordered_json &id);
IncomingMessage readIncomingMessage(const nlohmann::ordered_json &message);

nlohmann::ordered_json resultAnswer(const nlohmann::ordered_json &id, nlohmann::ordered_json result);
nlohmann::ordered_json errorAnswer(const nlohmann::ordered_json &id, int code, const QString &message);
nlohmann::ordered_json notificationMessage(const QString &method, nlohmann::ordered_json params);

// The compact text of a message with its line feed. Text that is not valid UTF-8 goes out
// with replacement characters, never as broken bytes.
QByteArray messageLine(const nlohmann::ordered_json &message);

// Parses one line strictly: UTF-8 only, one JSON value, at most maxMessageBytes long and
// nested at most maxJsonDepth deep, so a hostile line costs bounded memory and stack.
// None when it does not parse; then `problem`, when given, says why in words for the peer.
std::optional<nlohmann::ordered_json> parseMessageLine(const QByteArray &line, QString *problem = nullptr);

} // namespace quorvel::mcp
