/*
 * Turns channel messages into JSON lines and back, and cuts the first line of a byte stream from
 * what follows it. Writing goes from channelMessageToJson to channelMessageLine. Reading goes from
 * readChannelMessage through a bounded parse to messageOf, whose helpers throw NotAMessage for a
 * wrong shape; the caller gets that and a parse failure alike as ChannelFormatError. Required
 * members are read strictly, the details of an error leniently. FirstLineReader stands apart and
 * keeps its own state between chunks.
 */
#include "app/ai/server/channel_messages.h"

#include "platform/json/bounded_json.h"

#include <QDateTime>
#include <QStringDecoder>

namespace quorvel {

using nlohmann::ordered_json;

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A string gives its own text without quotes, anything else its compact JSON: 42 becomes "42" and
// null becomes "null".
QString textForm(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// The kind by its written code ("not_found") or its member name ("notFound").
EActionFailure failureKindOf(const QString &text)
{
    // An unknown code is not refused but becomes failed, so the error still gets through with its
    // message.
    for (auto member : enumMembers<EActionFailure>()) {
        if (wireCode(member) == text || enumName(member) == text)
            return member;
    }
    return EActionFailure::failed;
}

// A bare value such as "boom" becomes a failed error with that text. A missing message reads
// "null", just as a JSON null does. A hint, retryAfter or choices of the wrong type is left out,
// as is a moment that does not parse, and the rest of the error is kept.
OperationError errorFromJson(const ordered_json &value)
{
    if (!value.is_object())
        return OperationError(EActionFailure::failed, textForm(value));
    const auto kind = value.find("kind");
    const auto message = value.find("message");
    std::optional<QString> hint;
    if (const auto it = value.find("hint"); it != value.end() && it->is_string())
        hint = QString::fromStdString(it->get<std::string>());
    std::optional<QDateTime> retryAfter;
    if (const auto it = value.find("retryAfter"); it != value.end() && it->is_string()) {
        const auto moment = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
        if (moment.isValid())
            retryAfter = moment;
    }
    std::vector<ordered_json> choices;
    if (const auto it = value.find("choices"); it != value.end() && it->is_array()) {
        for (const auto &choice : *it)
            if (choice.is_object())
                choices.push_back(choice);
    }
    return OperationError(failureKindOf(kind == value.end() ? QStringLiteral("null") : textForm(*kind)),
                          message == value.end() ? QStringLiteral("null") : textForm(*message), hint, retryAfter,
                          std::move(choices));
}

// Thrown while a message is read and caught in readChannelMessage, which adds the line to the
// text. Types are checked before each get, since a type error of the JSON library would pass that
// catch.
struct NotAMessage
{};

const ordered_json &member(const ordered_json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw NotAMessage();
    return *it;
}

// 9223372036854775807 is taken; 9223372036854775808 is held as unsigned, exceeds INT64_MAX and is
// refused, where a plain get would wrap to a negative number. 1.0 is held as a float and refused
// too.
qint64 integerMember(const ordered_json &object, const char *name)
{
    const ordered_json &value = member(object, name);
    // Written without fraction or exponent, and within 64 bits.
    if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<quint64>() > quint64(INT64_MAX)))
        return value.get<qint64>();
    throw NotAMessage();
}

QString textMember(const ordered_json &object, const char *name)
{
    const ordered_json &value = member(object, name);
    if (!value.is_string())
        throw NotAMessage();
    return QString::fromStdString(value.get<std::string>());
}

// A missing member and values such as 1 or "true" count as false and do not spoil the message.
bool isTrue(const ordered_json &object, const char *name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Chooses by type and refuses an unknown one at the end. Members it does not look for are ignored,
// so a peer may send more.
ChannelMessage messageOf(const ordered_json &value)
{
    if (!value.is_object())
        throw NotAMessage();
    const QString type = textMember(value, "type");
    if (type == u"session") {
        SessionMessage session;
        session.version = integerMember(value, "version");
        const auto kind = tryEnumFromName<EChannelSessionKind>(textMember(value, "kind"));
        if (!kind)
            throw NotAMessage();
        session.kind = *kind;
        session.appVersion = textMember(value, "appVersion");
        // Optional, unlike version, kind and appVersion. Elements need not be strings: ["list", 5]
        // gives "list" and "5".
        if (const auto argv = value.find("argv"); argv != value.end() && argv->is_array()) {
            for (const auto &argument : *argv)
                session.argv.append(textForm(argument));
        }
        if (const auto terminal = value.find("terminal"); terminal != value.end() && terminal->is_object())
            session.terminal = {isTrue(*terminal, "input"), isTrue(*terminal, "output"), isTrue(*terminal, "errors")};
        return session;
    }
    if (type == u"hello")
        return HelloMessage{integerMember(value, "version"), textMember(value, "by")};
    if (type == u"error") {
        const auto it = value.find("error");
        return ErrorMessage{errorFromJson(it == value.end() ? ordered_json() : *it)};
    }
    if (type == u"output") {
        const auto stream = value.find("stream");
        // Only "err" selects the error stream; a missing or different value means ordinary output.
        const bool toErrors = stream != value.end() && stream->is_string() && stream->get<std::string>() == "err";
        return OutputMessage{toErrors, textMember(value, "text")};
    }
    if (type == u"ask")
        return AskMessage{};
    if (type == u"line") {
        // No text and an empty text differ: a missing or null member gives a LineMessage without a
        // value, "" gives one holding an empty string. The writer keeps this apart by leaving the
        // member out.
        const auto it = value.find("text");
        if (it == value.end() || it->is_null())
            return LineMessage{};
        if (!it->is_string())
            throw NotAMessage();
        return LineMessage{QString::fromStdString(it->get<std::string>())};
    }
    if (type == u"interrupt")
        return InterruptMessage{};
    if (type == u"exit")
        return ExitMessage{integerMember(value, "code")};
    throw NotAMessage();
}

} // namespace

// ordered_json keeps the order of insertion, so type is written first. A new message type needs a
// branch here and in messageOf; without one here the code would still compile and write {}.
ordered_json channelMessageToJson(const ChannelMessage &message)
{
    ordered_json json = ordered_json::object();
    std::visit(
        [&json](const auto &m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, SessionMessage>) {
                json["type"] = "session";
                json["version"] = m.version;
                json["kind"] = utf8(enumName(m.kind));
                json["appVersion"] = utf8(m.appVersion);
                // Other kinds go out without argv and terminal, though messageOf would read them
                // for any kind.
                if (m.kind == EChannelSessionKind::console) {
                    ordered_json argv = ordered_json::array();
                    for (const QString &argument : m.argv)
                        argv.push_back(utf8(argument));
                    json["argv"] = std::move(argv);
                    // Pairs that begin with a string make the JSON library build an object rather
                    // than an array.
                    json["terminal"] = {
                        {"input", m.terminal.input}, {"output", m.terminal.output}, {"errors", m.terminal.errors}};
                }
            } else if constexpr (std::is_same_v<M, HelloMessage>) {
                json["type"] = "hello";
                json["version"] = m.version;
                json["by"] = utf8(m.by);
            } else if constexpr (std::is_same_v<M, ErrorMessage>) {
                json["type"] = "error";
                json["error"] = operationErrorToJson(m.error);
            } else if constexpr (std::is_same_v<M, OutputMessage>) {
                json["type"] = "output";
                json["stream"] = m.toErrors ? "err" : "out";
                json["text"] = utf8(m.text);
            } else if constexpr (std::is_same_v<M, AskMessage>) {
                json["type"] = "ask";
            } else if constexpr (std::is_same_v<M, LineMessage>) {
                json["type"] = "line";
                if (m.text)
                    json["text"] = utf8(*m.text);
            } else if constexpr (std::is_same_v<M, InterruptMessage>) {
                json["type"] = "interrupt";
            } else if constexpr (std::is_same_v<M, ExitMessage>) {
                json["type"] = "exit";
                json["code"] = m.code;
            }
        },
        message);
    return json;
}

// JSON escapes line breaks inside strings, so the one raw newline marks the end of the message: an
// AskMessage becomes {"type":"ask"} and a newline.
QByteArray channelMessageLine(const ChannelMessage &message)
{
    // Texts come from QString, so they are valid UTF-8 but for lone surrogates, which
    // go out as replacement characters rather than failing the write.
    return QByteArray::fromStdString(
               channelMessageToJson(message).dump(-1, ' ', false, ordered_json::error_handler_t::replace)) +
        '\n';
}

ChannelMessage readChannelMessage(QByteArrayView line)
{
    // The parse below wraps the bytes without copying them, so line must stay valid until it
    // returns.
    ordered_json value;
    try {
        // Bounded like every JSON from outside: a line nested past the depth is refused
        // as it is read, never built.
        value = parseBoundedJson(QByteArray::fromRawData(line.data(), line.size()), channelMessageLimit);
    } catch (const BoundedJsonError &error) { // a parse error, a number out of range, too long or too deep
        throw ChannelFormatError(error.message());
    }
    try {
        return messageOf(value);
    } catch (const NotAMessage &) {
        throw ChannelFormatError(QStringLiteral("Not a message of the channel: ") + QString::fromUtf8(line));
    }
}

// Waits for a newline, then stays done or failed. Fed "ab" and then "c\r\nxy", it finds the
// newline at index 2, collects "abc\r", and ends with "abc" as the line and "xy" as the rest.
FirstLineReader::State FirstLineReader::feed(QByteArrayView chunk)
{
    // A chunk fed after the end is not kept, so the caller must hold on to bytes it reads later.
    if (m_state != State::waiting)
        return m_state;
    const qsizetype end = chunk.indexOf('\n');
    m_collected += end < 0 ? chunk : chunk.first(end);
    // Tested with or without a newline, so a line that never ends cannot grow the buffer without
    // bound. Exactly firstLineLimit bytes pass; a carriage return counts, the newline does not.
    if (m_collected.size() > firstLineLimit) {
        m_failure = QStringLiteral("The first line is too long.");
        m_collected.clear();
        return m_state = State::failed;
    }
    if (end < 0)
        return m_state;
    // Decoding waits for the whole line, since a character split between two chunks would look
    // broken in each.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result; storing it as a QString runs the decoding before
    // m_collected is cleared and hasError is asked.
    QString line = decoder(m_collected);
    m_collected.clear();
    if (decoder.hasError()) {
        m_failure = QStringLiteral("The first line is not valid UTF-8.");
        return m_state = State::failed;
    }
    if (line.endsWith(u'\r'))
        line.chop(1);
    m_line = std::move(line);
    m_rest = chunk.sliced(end + 1).toByteArray();
    return m_state = State::done;
}

} // namespace quorvel
