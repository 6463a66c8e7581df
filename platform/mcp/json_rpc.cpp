/*
 * Checks, builds and writes JSON-RPC messages, with no state between calls. On the way in,
 * parseMessageLine() turns bytes into a JSON value and readIncomingMessage() sorts that value into
 * a request, notification, response or invalid message. On the way out, the builders make the
 * objects and messageLine() turns one into bytes.
 */
#include "platform/mcp/json_rpc.h"

#include "platform/json/bounded_json.h"

namespace quorvel::mcp {

using nlohmann::ordered_json;

bool isValidRequestId(const ordered_json &id)
{
    // Integers keep their exact value through the parser and back: 2^53 + 1 comes back
    // as sent. A number with a fraction or exponent parses as a float and is refused.
    return id.is_string() || id.is_number_integer();
}

// Checks run in a fixed order and the first that fails sets `problem`; kind stays invalid until
// all have passed.
IncomingMessage readIncomingMessage(const ordered_json &message)
{
    IncomingMessage incoming;
    incoming.id = nullptr;
    if (!message.is_object()) {
        incoming.problem = QStringLiteral("a message must be a JSON object");
        return incoming;
    }
    const auto id = message.find("id");
    const bool hasId = id != message.end();
    // Read before the other checks, so that a bad message can still be answered under its id:
    // {"id": 7, "jsonrpc": "1.0"} is invalid but keeps 7. An id of 1.5 leaves null.
    if (hasId && isValidRequestId(*id))
        incoming.id = *id;
    const auto version = message.find("jsonrpc");
    if (version == message.end() || !version->is_string() || version->get<std::string>() != "2.0") {
        incoming.problem = QStringLiteral("\"jsonrpc\" must be \"2.0\"");
        return incoming;
    }
    const auto method = message.find("method");
    if (method == message.end()) {
        // Only the presence of either field is checked here, not its content, nor the response's
        // id.
        if (message.contains("result") || message.contains("error")) {
            incoming.kind = IncomingMessage::Kind::response;
            return incoming;
        }
        incoming.problem = QStringLiteral("a request needs a \"method\"");
        return incoming;
    }
    if (!method->is_string()) {
        incoming.problem = QStringLiteral("\"method\" must be a string");
        return incoming;
    }
    // An "id" of null is present but not valid, so it is refused here and does not pass for a
    // notification.
    if (hasId && !isValidRequestId(*id)) {
        incoming.problem = QStringLiteral("\"id\" must be a string or an integer");
        return incoming;
    }
    const auto params = message.find("params");
    // An explicit null is refused; only a missing "params" becomes null below.
    if (params != message.end() && !params->is_object() && !params->is_array()) {
        incoming.problem = QStringLiteral("\"params\" must be an object or an array");
        return incoming;
    }
    incoming.method = QString::fromStdString(method->get<std::string>());
    incoming.params = params == message.end() ? ordered_json(nullptr) : *params;
    incoming.kind = hasId ? IncomingMessage::Kind::request : IncomingMessage::Kind::notification;
    return incoming;
}

ordered_json resultAnswer(const ordered_json &id, ordered_json result)
{
    ordered_json answer = ordered_json::object();
    answer["jsonrpc"] = "2.0";
    answer["id"] = id;
    answer["result"] = std::move(result);
    return answer;
}

// The id may be null, for a message whose own id could not be read.
ordered_json errorAnswer(const ordered_json &id, int code, const QString &message)
{
    ordered_json answer = ordered_json::object();
    answer["jsonrpc"] = "2.0";
    answer["id"] = id;
    answer["error"] = {{"code", code}, {"message", message.toStdString()}};
    return answer;
}

// Having no "id" is what makes it a notification. `params` is written as given, so it should be an
// object or an array for readIncomingMessage() to accept it at the other end.
ordered_json notificationMessage(const QString &method, ordered_json params)
{
    ordered_json message = ordered_json::object();
    message["jsonrpc"] = "2.0";
    message["method"] = method.toStdString();
    message["params"] = std::move(params);
    return message;
}

QByteArray messageLine(const ordered_json &message)
{
    // An indent of -1 keeps the text on one line, and line feeds inside strings are escaped, so
    // the one added below is the only one and marks the end. With the default error handler dump()
    // would throw on broken UTF-8.
    QByteArray line = QByteArray::fromStdString(message.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    line += '\n';
    return line;
}

std::optional<ordered_json> parseMessageLine(const QByteArray &line, QString *problem)
{
    // The parser checks the UTF-8 of every string, and bytes outside strings must be JSON's
    // own ASCII: so a line with a broken byte anywhere does not parse.
    try {
        return parseBoundedJson(line, maxMessageBytes);
    } catch (const BoundedJsonError &error) {
        // `problem` is written only on failure; on success it keeps what the caller had in it.
        if (problem) {
            switch (error.kind()) {
            case BoundedJsonError::Kind::tooLong:
                *problem = QString::fromLatin1("the message is longer than %1 bytes").arg(maxMessageBytes);
                break;
            case BoundedJsonError::Kind::tooDeep:
                *problem = QString::fromLatin1("the message is nested more than %1 deep").arg(maxJsonDepth);
                break;
            case BoundedJsonError::Kind::notJson:
                *problem = QStringLiteral("the line is not one JSON value in UTF-8");
                break;
            }
        }
        return std::nullopt;
    }
}

} // namespace quorvel::mcp
