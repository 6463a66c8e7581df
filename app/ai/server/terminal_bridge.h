#pragma once
// The app's side of a channel connection once the peer passed the secret line: the
// session message, the hello or refusal, and the console session's input side.
#include "app/ai/actions/action_session.h"
#include "app/ai/server/channel_messages.h"
#include "app/ai/server/mcp_session.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

inline constexpr const char *channelProgramName = "Quorvel";

// Writes whole message lines to a connection until its sending side has ended.
class ChannelWriter : public QObject
{
    Q_OBJECT

public:
    explicit ChannelWriter(QIODevice *device, QObject *parent = nullptr);

    // Dropped without a failure once the writer is closed.
    void write(const ChannelMessage &message);
    bool isClosed() const { return m_closed || !m_device; }
    // Closes the connection, waiting (boundedly) until its bytes are out.
    QCoro::Task<void> close();

private:
    QPointer<QIODevice> m_device;
    bool m_closed = false;
};

// "output" of one of the terminal streams; an empty text sends nothing.
void sendTerminalOutput(ChannelWriter &writer, bool toErrors, const QString &text);

// The input side of a console session: answers to questions, interrupts, and the end of
// the tool's input, read from the lines after the session message.
class ConsoleInput : public QObject
{
    Q_OBJECT

public:
    ConsoleInput(QIODevice *device, QByteArray alreadyRead, ChannelWriter *writer,
                 std::shared_ptr<ActionSession> session, QObject *parent = nullptr);
    ~ConsoleInput() override;

    void start();
    // Stops reading the input; a pending question gets none.
    void stop();
    // One line of the user's input, or none at the end of the input. One question at a time.
    QCoro::Task<std::optional<QString>> askLine();
    bool hasEnded() const { return m_ended; }
    int interruptCount() const { return m_interrupts; }

signals:
    void interrupted();
    // Once: the tool's input ended (or could not be read) and the session was ended.
    void ended();

private:
    void readAvailable();
    void takeLine(const QString &line);
    void end();
    void answer(std::optional<QString> text);

    QPointer<QIODevice> m_device;
    QByteArray m_alreadyRead;
    QPointer<ChannelWriter> m_writer;
    std::shared_ptr<ActionSession> m_session;
    std::unique_ptr<QStringDecoder> m_decoder;
    QString m_partial;
    bool m_afterCarriageReturn = false;
    std::shared_ptr<QPromise<std::optional<QString>>> m_question;
    int m_interrupts = 0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_ended = false;
};

// What a console command gets to work with.
struct ConsoleSession
{
    SessionMessage message; // its "argv" and terminal flags
    ChannelWriter *writer = nullptr;
    ConsoleInput *input = nullptr;
    std::shared_ptr<ActionSession> session;
};

// Ends a console command: the "exit" message, the end of reading, the end of the session.
void finishConsoleSession(ConsoleSession &console, int code);

// Runs the command of a console session and ends it with finishConsoleSession.
class ConsoleCommandRunner
{
public:
    virtual ~ConsoleCommandRunner() = default;
    virtual QCoro::Task<void> run(ConsoleSession console) = 0;
};

// This build runs no console commands: one "err" line saying so, and exit code 1.
class NoConsoleCommands : public ConsoleCommandRunner
{
public:
    QCoro::Task<void> run(ConsoleSession console) override;
};

// The two translated refusals of a session start.
struct SessionStartTexts
{
    QString notSession;
    QString versionMismatch;
};
SessionStartTexts currentSessionStartTexts();

inline constexpr const char *versionMismatchHint = "Quorvel was updated: start its MCP server (quorvel mcp) anew.";

using ChannelSessionMaker = std::function<std::shared_ptr<ActionSession>(EActionOrigin)>;

// Reads the session message after the secret line and runs the session it opens, or
// refuses it. Completes once the session has ended and the writer is closed.
QCoro::Task<void> startChannelSession(ChannelSessionMaker makeSession, QIODevice *device, QByteArray alreadyRead,
                                      SessionStartTexts texts, std::shared_ptr<ConsoleCommandRunner> console,
                                      McpOffer mcp = catalogueMcpOffer());

} // namespace quorvel
