/*
 * Opens a session on a connected socket: sends the secret and the session message, then waits for
 * one line and sorts it into a hello, an error or something else. The MCP variant only builds its
 * message and shares the rest. Failures come back as lines for the caller to print, and the socket
 * stays open for the caller to close in every case.
 */
#include "cli/session_start.h"

#include "cli/socket_io.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <string.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

// The app's hello is a few dozen bytes and its refusals a sentence or two.
constexpr qsizetype maximumAnswerLength = 1024 * 1024;
// The app answers at once; a listener that does not is not serving this tool.
constexpr int answerTimeoutMs = 30000;

QString textOf(const nlohmann::json &object, const char *member)
{
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

SessionStart refused(const QStringList &lines)
{
    SessionStart start;
    start.problem = lines;
    return start;
}

} // namespace

SessionStart startMcpSession(int socket, const QByteArray &secret, const QString &toolVersion)
{
    nlohmann::ordered_json session = nlohmann::ordered_json::object();
    session["type"] = "session";
    session["version"] = 2;
    session["kind"] = "mcp";
    session["appVersion"] = toolVersion.toStdString();
    return startSession(socket, secret, session);
}

SessionStart startSession(int socket, const QByteArray &secret, const nlohmann::ordered_json &session)
{
    // The secret ends up in this buffer too, so the buffer is wiped below before the result of the
    // write is looked at.
    QByteArray opening = secret + '\n' +
        QByteArray::fromStdString(session.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) +
        '\n';
    const bool sent = writeAll(socket, opening.constData(), std::size_t(opening.size()));
    // Saved at once, because later calls may change errno before the message is built.
    const int sendError = errno;
    ::explicit_bzero(opening.data(), std::size_t(opening.size()));
    if (!sent)
        return refused(
            {QStringLiteral("Cannot write to Quorvel: %1").arg(QString::fromLocal8Bit(std::strerror(sendError)))});

    QByteArray received;
    qsizetype lineEnd = -1;
    while (lineEnd < 0) {
        switch (waitReadable(socket, answerTimeoutMs)) {
        case WaitResult::TimedOut:
            return refused({QStringLiteral("Quorvel did not answer within 30 seconds.")});
        // The empty list leaves nothing to print: callers look at receivedStopSignal() first and
        // exit with 128 plus its number.
        case WaitResult::Stopped:
            return refused({});
        case WaitResult::Ready:
            break;
        }
        char chunk[65536];
        const ssize_t count = ::read(socket, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return refused({QStringLiteral("Quorvel closed the connection without opening the session.")});
        // Earlier chunks held no line feed, so only the new bytes are searched. The index still
        // counts from the start: with 10 bytes held and a line feed at offset 5 of the chunk,
        // lineEnd is 15.
        const qsizetype searchFrom = received.size();
        received.append(chunk, count);
        lineEnd = received.indexOf('\n', searchFrom);
        // Bounds the memory that a peer sending no line feed can take up.
        if (lineEnd < 0 && received.size() > maximumAnswerLength)
            return refused({QStringLiteral("Quorvel's answer to the session is too long.")});
    }

    const QByteArray line = received.left(lineEnd);
    // Parsing does not throw here: invalid text gives a discarded value, fails each is_object()
    // test and reaches the last return.
    const nlohmann::json answer =
        nlohmann::json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
    const auto type = answer.is_object() ? answer.find("type") : answer.end();
    if (answer.is_object() && type != answer.end() && *type == "hello") {
        const auto version = answer.find("version");
        // The number must be a JSON integer, so 2.0 or "2" is turned down like another version.
        if (version != answer.end() && version->is_number_integer() && version->get<std::int64_t>() == 2) {
            SessionStart start;
            start.opened = true;
            // The read may have gone past the hello's line feed. Those bytes are gone from the
            // socket, so they must be handed on or the session would lose its first messages.
            start.afterHello = received.mid(lineEnd + 1);
            return start;
        }
        return refused({QStringLiteral("Quorvel speaks another version of the channel; this tool speaks 2.")});
    }
    if (answer.is_object() && type != answer.end() && *type == "error") {
        const auto error = answer.find("error");
        QStringList lines;
        if (error != answer.end() && error->is_object()) {
            const QString message = textOf(*error, "message");
            // The error needs no particular shape: without a usable message a general sentence
            // stands in, and the hint is added only when it has text.
            lines << (message.isEmpty() ? QStringLiteral("Quorvel refused the session.") : message);
            const QString hint = textOf(*error, "hint");
            if (!hint.isEmpty())
                lines << hint;
        } else {
            lines << QStringLiteral("Quorvel refused the session.");
        }
        return refused(lines);
    }
    return refused({QStringLiteral("Quorvel's answer to the session is not a message of the channel.")});
}

} // namespace quorvel::cli
