#pragma once

// How the command-line tool and the running app put one bridge message on their
// session's socket, and how terminal text becomes an "output" message. Both ends
// use these; only the event loop that owns the socket writes to it.

#include <QPointer>
#include <QIODevice>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace quorvel {

class OperationError;

// The socket of one session and whether this end is closed. The session marks it
// closed when the socket ends; the writers only read the flag.
struct ChannelEnd
{
    QPointer<QIODevice> socket;
    bool closed = false;

    bool isOpen() const { return !closed && socket && socket->isOpen() && socket->isWritable(); }
};

// Where terminal text goes: the session's channel end and whether the text belongs to
// the error stream.
struct TerminalOutput
{
    ChannelEnd *channel = nullptr;
    bool errorStream = false;
};

// Adds the message as one line (compact JSON, then "\n", UTF-8) to the socket, unless
// the channel end is closed. Does not wait for the bytes to leave; a closed end drops
// the message without a failure.
void writeChannelMessage(const ChannelEnd &channel, const nlohmann::ordered_json &message);

// {"type":"output","stream":"out"|"err","text":...} for the value's text form; an
// empty text sends nothing.
void sendTerminalOutput(const TerminalOutput &output, const QString &text);
void sendTerminalOutput(const TerminalOutput &output, const QVariant &value);

// The bridge message of an output and of a failure.
nlohmann::ordered_json outputMessage(bool errorStream, const QString &text);
nlohmann::ordered_json errorMessage(const OperationError &error);

} // namespace quorvel
