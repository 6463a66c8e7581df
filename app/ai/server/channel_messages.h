#pragma once
// The messages of the channel between the command-line tool and the app, both ways: one
// compact JSON object a line. Writing keeps each message's member order; reading is strict
// about what each message needs and ignores what it does not know.
#include "app/core/util/enum_names.h"
#include "app/core/util/operation_error.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

namespace quorvel {

inline constexpr int channelVersion = 2;
// The longest first line after the secret line.
inline constexpr qsizetype firstLineLimit = 1048576;
// The longest line of any later message; a longer one is no message of the channel.
inline constexpr qsizetype channelMessageLimit = 8 * 1024 * 1024;

QUORVEL_ENUM(EChannelSessionKind, console, mcp)

// What the tool knows of its own standard streams.
struct TerminalFlags
{
    bool input = false;
    bool output = false;
    bool errors = false;
    bool operator==(const TerminalFlags &) const = default;
};

struct SessionMessage
{
    qint64 version = channelVersion;
    EChannelSessionKind kind = EChannelSessionKind::mcp;
    QString appVersion;
    // Console sessions only.
    QStringList argv;
    TerminalFlags terminal;
    bool operator==(const SessionMessage &) const = default;
};

struct HelloMessage
{
    qint64 version = channelVersion;
    QString by;
    bool operator==(const HelloMessage &) const = default;
};

struct ErrorMessage
{
    OperationError error;
    bool operator==(const ErrorMessage &) const = default;
};

struct OutputMessage
{
    bool toErrors = false; // "err", else standard output
    QString text;
    bool operator==(const OutputMessage &) const = default;
};

struct AskMessage
{
    bool operator==(const AskMessage &) const = default;
};

struct LineMessage
{
    std::optional<QString> text; // none: the tool has no more input
    bool operator==(const LineMessage &) const = default;
};

struct InterruptMessage
{
    bool operator==(const InterruptMessage &) const = default;
};

struct ExitMessage
{
    qint64 code = 0;
    bool operator==(const ExitMessage &) const = default;
};

using ChannelMessage = std::variant<SessionMessage, HelloMessage, ErrorMessage, OutputMessage, AskMessage, LineMessage,
                                    InterruptMessage, ExitMessage>;

// A line that is no message of the channel, or a first line that cannot be read.
class ChannelFormatError : public std::runtime_error
{
public:
    explicit ChannelFormatError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {}
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

nlohmann::ordered_json channelMessageToJson(const ChannelMessage &message);
// The compact JSON text and a line feed, in UTF-8.
QByteArray channelMessageLine(const ChannelMessage &message);
// Reads one line (without its line feed). Throws ChannelFormatError.
ChannelMessage readChannelMessage(QByteArrayView line);

// The first line after the secret line, gathered chunk by chunk.
class FirstLineReader
{
public:
    enum class State { waiting, done, failed };

    // Takes the next chunk; once the state is no longer waiting, further chunks are not read.
    State feed(QByteArrayView chunk);
    State state() const { return m_state; }
    // done: the line, without its line feed and one carriage return before it.
    const QString &line() const { return m_line; }
    // done: the bytes of the chunk after the line feed.
    const QByteArray &rest() const { return m_rest; }
    // failed: what was wrong with the line.
    const QString &failure() const { return m_failure; }

private:
    QByteArray m_collected;
    QString m_line;
    QByteArray m_rest;
    QString m_failure;
    State m_state = State::waiting;
};

} // namespace quorvel
