/*
 * Runs one command line inside the app and acts as its terminal. The entry point connects, sends
 * the words as a JSON session message and, once the session is open, hands the socket and the
 * bytes that followed the hello to a relay. The relay is a single-threaded poll loop over the
 * socket, the stop-signal descriptor and, only while a question is open, the standard input.
 * Messages go both ways as one JSON object per line. The helpers return an optional exit code, and
 * a value in it ends the loop.
 */
#include "cli/console_command.h"

#include "cli/app_connection.h"
#include "cli/session_start.h"
#include "cli/socket_io.h"
#include "cli/stop_signals.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

using Json = nlohmann::ordered_json;

const QString prefix = QStringLiteral("quorvel");

bool sendMessage(int socket, const Json &message)
{
    // JSON escapes line feeds inside strings and the dump is not indented, so the appended one is
    // the only one and marks the message's end. Bytes that are no UTF-8 are replaced; the default
    // handler would throw.
    const std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
    return writeAll(socket, line.data(), line.size());
}

std::string textMember(const Json &object, const char *name)
{
    // An absent member and one that is not a string both read as empty, so a malformed message
    // cannot make get() throw.
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

// One line of the standard input, kept until the app asks for it.
class InputLines
{
public:
    // Once the input has ended, a rest without a line feed counts as a line too: "a\nb" gives "a"
    // and then "b".
    bool hasLine() const { return m_buffer.contains('\n') || (m_ended && !m_buffer.isEmpty()); }
    bool isExhausted() const { return m_ended && m_buffer.isEmpty(); }
    bool isEnded() const { return m_ended; }

    // Reads once, so it blocks unless poll has reported the input. A read error counts as the end
    // of the input.
    void readSome()
    {
        char chunk[65536];
        ssize_t count = 0;
        do {
            count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        } while (count < 0 && errno == EINTR);
        if (count <= 0)
            m_ended = true;
        else
            m_buffer.append(chunk, count);
    }

    // Call only when hasLine() is true: with no line feed it takes the whole buffer, which is a
    // complete line only after the end of the input.
    QString takeLine()
    {
        qsizetype end = m_buffer.indexOf('\n');
        QByteArray line = end < 0 ? std::exchange(m_buffer, {}) : m_buffer.left(end);
        if (end >= 0)
            m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Bytes that are no UTF-8 become replacement characters.
        return QString::fromUtf8(line);
    }

private:
    QByteArray m_buffer;
    bool m_ended = false;
};

class ConsoleRelay
{
public:
    explicit ConsoleRelay(int socket) : m_socket(socket) {}

    // Runs until the app's "exit", a refusal, the connection's end or SIGTERM.
    int run(QByteArray received)
    {
        m_received = std::move(received);
        // The read that brought the hello may have brought whole messages too, and poll does not
        // report bytes already taken from the socket.
        if (const auto code = takeMessages())
            return *code;
        for (;;) {
            pollfd watched[3] = {{m_socket, POLLIN, 0}, {stopSignalDescriptor(), POLLIN, 0}, {-1, POLLIN, 0}};
            // poll ignores an entry with a negative descriptor, so input stays unread until the
            // app asks. Ended input is left out because it would be reported ready on every turn.
            if (m_asking && !m_input.isEnded())
                watched[2].fd = STDIN_FILENO;
            const int count = ::poll(watched, 3, -1);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return failLine(prefix, QString::fromLocal8Bit(std::strerror(errno)));
            // Signals come before input and output, so a SIGTERM ends the relay before anything
            // else from this wake-up is handled.
            if (watched[1].revents != 0) {
                if (const auto code = takeSignals())
                    return *code;
            }
            if (watched[2].revents != 0) {
                m_input.readSome();
                answerIfAsked();
            }
            if (watched[0].revents != 0) {
                char chunk[65536];
                const ssize_t read = ::read(m_socket, chunk, sizeof chunk);
                if (read < 0 && errno == EINTR)
                    continue;
                // Only an "exit" message carries the command's result, so a plain close counts as
                // a failure.
                if (read <= 0)
                    return failLine(prefix, QStringLiteral("Quorvel closed the connection before the command ended."));
                m_received.append(chunk, read);
                if (const auto code = takeMessages())
                    return *code;
            }
        }
    }

private:
    std::optional<int> takeSignals()
    {
        // The descriptor holds one byte per signal, so two quick SIGINTs become two interrupt
        // messages. SIGTERM, number 15, ends the session with code 143.
        while (const int number = takeStopSignal()) {
            if (number == SIGINT) {
                sendMessage(m_socket, Json{{"type", "interrupt"}});
                continue;
            }
            ::shutdown(m_socket, SHUT_RDWR);
            return 128 + number;
        }
        return std::nullopt;
    }

    void answerIfAsked()
    {
        if (!m_asking)
            return;
        // When only part of a line is buffered, neither branch runs: the question stays open and
        // the loop reads more.
        if (m_input.hasLine()) {
            m_asking = false;
            sendMessage(m_socket, Json{{"type", "line"}, {"text", m_input.takeLine().toStdString()}});
        } else if (m_input.isExhausted()) {
            m_asking = false;
            // A message without "text" means the end of the input; an empty line is sent with an
            // empty "text" instead.
            sendMessage(m_socket, Json{{"type", "line"}});
        }
    }

    // Acts on every whole line received; an exit code once the session is over.
    std::optional<int> takeMessages()
    {
        // Bytes after the last line feed stay in m_received until a later read completes the line.
        for (qsizetype end = m_received.indexOf('\n'); end >= 0; end = m_received.indexOf('\n')) {
            const QByteArray line = m_received.left(end);
            m_received.remove(0, end + 1);
            // With exceptions off, text that is not JSON gives a discarded value, which is not an
            // object and is skipped below.
            const Json message = Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
            if (!message.is_object())
                continue;
            const std::string type = textMember(message, "type");
            if (type == "output") {
                const std::string text = textMember(message, "text");
                const int stream = textMember(message, "stream") == "err" ? STDERR_FILENO : STDOUT_FILENO;
                writeAll(stream, text.data(), text.size());
            } else if (type == "ask") {
                m_asking = true;
                // One read can buffer several lines: with "y\nn\n" piped in, the second question
                // is answered here, without waiting for input that may never come.
                if (m_input.hasLine() || m_input.isExhausted())
                    answerIfAsked();
            } else if (type == "exit") {
                const auto code = message.find("code");
                // A missing or non-integer code gives 1, so a malformed exit does not pass for
                // success.
                return code != message.end() && code->is_number_integer() ? code->get<int>() : 1;
            } else if (type == "error") {
                const auto error = message.find("error");
                const Json object = error != message.end() && error->is_object() ? *error : Json::object();
                const std::string text = textMember(object, "message");
                failLine(prefix,
                         text.empty() ? QStringLiteral("Quorvel refused the command.") : QString::fromStdString(text));
                if (const std::string hint = textMember(object, "hint"); !hint.empty())
                    failLine(prefix, QString::fromStdString(hint));
                return 1;
            }
        }
        return std::nullopt;
    }

    int m_socket;
    QByteArray m_received;
    InputLines m_input;
    bool m_asking = false;
};

} // namespace

int runConsoleCommand(const QStringList &words)
{
    AppConnection connection;
    if (const int code = connectToApp(prefix, &connection))
        return code;

    Json session = Json::object();
    session["type"] = "session";
    session["version"] = 2;
    session["kind"] = "console";
    session["appVersion"] = QUORVEL_TOOL_VERSION;
    Json argv = Json::array();
    for (const QString &word : words)
        argv.push_back(word.toStdString());
    session["argv"] = std::move(argv);
    session["terminal"] = {{"input", ::isatty(STDIN_FILENO) == 1},
                           {"output", ::isatty(STDOUT_FILENO) == 1},
                           {"errors", ::isatty(STDERR_FILENO) == 1}};
    // The secret is needed only for this call and is wiped right after it, whether or not the
    // session opened.
    const SessionStart start = startSession(connection.socket, connection.secret, session);
    ::explicit_bzero(connection.secret.data(), std::size_t(connection.secret.size()));
    if (!start.opened) {
        ::close(connection.socket);
        // A stop during the start comes back with no problem lines, so the exit code alone reports
        // it: 130 for SIGINT, number 2.
        if (receivedStopSignal() != 0)
            return 128 + receivedStopSignal();
        for (const QString &line : start.problem)
            failLine(prefix, line);
        return 1;
    }
    ConsoleRelay relay(connection.socket);
    const int code = relay.run(start.afterHello);
    ::close(connection.socket);
    return code;
}

} // namespace quorvel::cli
