#include "app/core/console/channel_output.h"

#include "app/core/util/operation_error.h"

namespace quorvel {

void writeChannelMessage(const ChannelEnd &channel, const nlohmann::ordered_json &message)
{
    if (!channel.isOpen())
        return;
    // The encoder escapes line feeds inside texts, so the message stays one line. A
    // text that is not valid UTF-8 is written with replacement characters rather than
    // failing the whole message.
    std::string line = message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line.push_back('\n');
    channel.socket->write(line.data(), qint64(line.size()));
}

nlohmann::ordered_json outputMessage(bool errorStream, const QString &text)
{
    nlohmann::ordered_json message;
    message["type"] = "output";
    message["stream"] = errorStream ? "err" : "out";
    message["text"] = text.toStdString();
    return message;
}

nlohmann::ordered_json errorMessage(const OperationError &error)
{
    nlohmann::ordered_json message;
    message["type"] = "error";
    message["error"] = operationErrorToJson(error);
    return message;
}

void sendTerminalOutput(const TerminalOutput &output, const QString &text)
{
    if (text.isEmpty() || !output.channel)
        return;
    writeChannelMessage(*output.channel, outputMessage(output.errorStream, text));
}

void sendTerminalOutput(const TerminalOutput &output, const QVariant &value)
{
    sendTerminalOutput(output, value.toString());
}

} // namespace quorvel
