/*
 * Runs the app's end of a channel connection: startChannelSession reads the first line, answers
 * with a hello or an error, and hands the bytes after that line to an MCP session or a
 * ConsoleInput. In a console session, output leaves through ChannelWriter, while ConsoleInput
 * turns incoming lines into answers for askLine, interrupts or the end of the input. Writer and
 * input are locals of that coroutine and the command borrows them by raw pointer, so the runner's
 * task must finish before they go.
 */
#include "app/ai/server/terminal_bridge.h"

#include "app/ai/server/device_waits.h"
#include "app/ai/server/mcp_session.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QAbstractSocket>
#include <QStringDecoder>
#include <qcoro/qcorofuture.h>

#include <chrono>

namespace quorvel {

ChannelWriter::ChannelWriter(QIODevice *device, QObject *parent) : QObject(parent), m_device(device)
{
    const auto markClosed = [this] { m_closed = true; };
    connect(device, &QIODevice::aboutToClose, this, markClosed);
    if (auto *socket = qobject_cast<QAbstractSocket *>(device)) {
        connect(socket, &QAbstractSocket::disconnected, this, markClosed);
        // A socket that disconnected earlier does not emit disconnected again, so its state is
        // read as well; otherwise the writer would count as open on a dead connection.
        if (socket->state() != QAbstractSocket::ConnectedState)
            m_closed = true;
    }
}

void ChannelWriter::write(const ChannelMessage &message)
{
    if (isClosed() || !m_device->isWritable())
        return;
    m_device->write(channelMessageLine(message));
}

QCoro::Task<void> ChannelWriter::close()
{
    const bool wasClosed = m_closed;
    // Set before the first suspension, so that writes made while the socket drains are dropped and
    // a second close() returns at once.
    m_closed = true;
    // The device can be destroyed during the wait below. This copy lives in the coroutine frame
    // and notices it, and nothing after the wait reads the writer's members.
    QPointer<QIODevice> device = m_device;
    if (wasClosed || !device)
        co_return;
    if (auto *socket = qobject_cast<QAbstractSocket *>(device.data())) {
        // What was written still goes out before the end.
        socket->disconnectFromHost();
        // With nothing left to send, the socket may be unconnected already and its disconnected
        // signal has passed, so there is nothing to wait for. Otherwise the wait is limited to 5
        // seconds, and abort() then drops what is still unsent.
        if (socket->state() != QAbstractSocket::UnconnectedState)
            co_await socketDisconnected(socket, std::chrono::seconds(5));
        if (device && socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        co_return;
    }
    device->close();
}

void sendTerminalOutput(ChannelWriter &writer, bool toErrors, const QString &text)
{
    if (!text.isEmpty())
        writer.write(OutputMessage{toErrors, text});
}

ConsoleInput::ConsoleInput(QIODevice *device, QByteArray alreadyRead, ChannelWriter *writer,
                           std::shared_ptr<ActionSession> session, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_alreadyRead(std::move(alreadyRead))
    , m_writer(writer)
    , m_session(std::move(session))
    , m_decoder(std::make_unique<QStringDecoder>(QStringDecoder::Utf8))
{}

ConsoleInput::~ConsoleInput()
{
    answer(std::nullopt);
}

void ConsoleInput::start()
{
    if (m_started || !m_device)
        return;
    m_started = true;
    connect(m_device, &QIODevice::readyRead, this, &ConsoleInput::readAvailable);
    connect(m_device, &QIODevice::readChannelFinished, this, &ConsoleInput::readAvailable);
    connect(m_device, &QIODevice::aboutToClose, this, &ConsoleInput::end);
    connect(m_device, &QObject::destroyed, this, &ConsoleInput::end);
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_device.data()))
        connect(socket, &QAbstractSocket::disconnected, this, &ConsoleInput::readAvailable);
    // Bytes in m_alreadyRead, or buffered before the connects above, raise no new readyRead, so
    // they are read here.
    readAvailable();
}

// After this, end() does nothing, so stopping neither closes the session nor emits ended().
void ConsoleInput::stop()
{
    m_stopped = true;
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    answer(std::nullopt);
}

void ConsoleInput::readAvailable()
{
    if (m_stopped || m_ended)
        return;
    QByteArray bytes = std::exchange(m_alreadyRead, {});
    if (m_device && m_device->isOpen())
        bytes += m_device->readAll();
    // The decoder keeps its state between calls, so a UTF-8 character split over two reads is
    // joined and not taken for an error.
    const QString text = (*m_decoder)(bytes);
    if (m_decoder->hasError()) {
        end(); // malformed UTF-8 ends the reading
        return;
    }
    for (const QChar c : text) {
        if (m_stopped || m_ended)
            return;
        const bool lineFeed = c == u'\n';
        // CR, LF and CR LF each end one line: in "a\r\nb\n" the CR delivers "a", the LF after it
        // is skipped and the last LF delivers "b". The flag is a member, so the pair may also be
        // split over two reads.
        if (lineFeed && m_afterCarriageReturn) {
            m_afterCarriageReturn = false;
            continue;
        }
        m_afterCarriageReturn = c == u'\r';
        if (lineFeed || c == u'\r')
            takeLine(std::exchange(m_partial, {}));
        else
            m_partial += c;
    }
    // A last line without a line ending still counts and is delivered before the end is reported.
    if (inputEnded(m_device)) {
        if (!m_partial.isEmpty())
            takeLine(std::exchange(m_partial, {}));
        end();
    }
}

void ConsoleInput::takeLine(const QString &line)
{
    ChannelMessage message;
    try {
        message = readChannelMessage(line.toUtf8());
    } catch (const ChannelFormatError &) {
        return; // an unreadable line is skipped; the session goes on
    }
    if (const auto *answerLine = std::get_if<LineMessage>(&message)) {
        answer(answerLine->text);
    } else if (std::holds_alternative<InterruptMessage>(message)) {
        ++m_interrupts;
        emit interrupted();
    }
}

void ConsoleInput::end()
{
    if (m_ended || m_stopped)
        return;
    // Set before the calls below, so that a slot or a further device signal leading back here does
    // nothing and ended() is emitted once.
    m_ended = true;
    answer(std::nullopt);
    if (m_session)
        m_session->close();
    emit ended();
}

void ConsoleInput::answer(std::optional<QString> text)
{
    if (!m_question)
        return;
    const auto question = std::move(m_question);
    question->addResult(std::move(text));
    question->finish();
}

QCoro::Task<std::optional<QString>> ConsoleInput::askLine()
{
    if (m_ended || m_stopped)
        co_return std::nullopt;
    // Promise and future exist before the question goes out, so an answer finds them however soon
    // it comes.
    m_question = std::make_shared<QPromise<std::optional<QString>>>();
    m_question->start();
    QFuture<std::optional<QString>> reply = m_question->future();
    if (m_writer)
        m_writer->write(AskMessage{});
    co_return co_await reply;
}

// The exit code is written first, and stopping the input releases a pending question before the
// session closes. The connection stays open here; startChannelSession closes it once the runner is
// done.
void finishConsoleSession(ConsoleSession &console, int code)
{
    if (console.writer)
        console.writer->write(ExitMessage{code});
    if (console.input)
        console.input->stop();
    if (console.session)
        console.session->close();
}

QCoro::Task<void> NoConsoleCommands::run(ConsoleSession console)
{
    sendTerminalOutput(*console.writer, true, texts::currentTranslations().agent().consoleNotBuilt() + u'\n');
    finishConsoleSession(console, 1);
    co_return;
}

SessionStartTexts currentSessionStartTexts()
{
    const auto &agent = texts::currentTranslations().agent();
    return {agent.notSession(), agent.versionMismatch()};
}

namespace {

// The first line, or none when the peer ended first. Throws ChannelFormatError.
QCoro::Task<std::optional<std::pair<QString, QByteArray>>> readFirstLine(QIODevice *device, QByteArray alreadyRead)
{
    QPointer<QIODevice> source(device);
    FirstLineReader reader;
    QByteArray chunk = std::move(alreadyRead);
    while (true) {
        if (!chunk.isEmpty() && reader.feed(chunk) != FirstLineReader::State::waiting)
            break;
        if (inputEnded(source))
            co_return std::nullopt;
        co_await nextActivity(source);
        if (!source)
            co_return std::nullopt;
        chunk = source->isOpen() ? source->readAll() : QByteArray();
    }
    if (reader.state() == FirstLineReader::State::failed)
        throw ChannelFormatError(reader.failure());
    // The bytes after the line already belong to the session and must be passed on, since the
    // device will not deliver them again.
    co_return std::make_pair(reader.line(), reader.rest());
}

OperationError refusal(const QString &message)
{
    return OperationError(EActionFailure::invalid, message);
}

} // namespace

QCoro::Task<void> startChannelSession(ChannelSessionMaker makeSession, QIODevice *device, QByteArray alreadyRead,
                                      SessionStartTexts texts, std::shared_ptr<ConsoleCommandRunner> console,
                                      McpOffer mcp)
{
    ChannelWriter writer(device);
    // Kept here because co_await is not allowed inside a catch handler, and the writer has to be
    // closed before the exception travels on.
    std::exception_ptr failure;
    try {
        std::optional<ChannelMessage> message;
        std::optional<std::pair<QString, QByteArray>> first;
        try {
            first = co_await readFirstLine(device, std::move(alreadyRead));
            if (first)
                message = readChannelMessage(first->first.toUtf8());
        } catch (const ChannelFormatError &error) {
            writer.write(ErrorMessage{refusal(texts.notSession + u' ' + error.description())});
        }
        const auto *session = message ? std::get_if<SessionMessage>(&*message) : nullptr;
        if (!message) {
            // refused above, or no first line: nothing more to say
        } else if ((session && session->version != channelVersion) || std::holds_alternative<HelloMessage>(*message)) {
            writer.write(ErrorMessage{OperationError(EActionFailure::versionMismatch, texts.versionMismatch,
                                                     QString::fromLatin1(versionMismatchHint))});
        } else if (session) {
            writer.write(HelloMessage{channelVersion, QString::fromLatin1(channelProgramName)});
            if (session->kind == EChannelSessionKind::mcp) {
                auto running = runMcpSession(*session, device, std::move(first->second),
                                             makeSession(EActionOrigin::agent), std::move(mcp));
                co_await running;
            } else {
                const std::shared_ptr<ActionSession> channelSession = makeSession(EActionOrigin::console);
                ConsoleInput input(device, std::move(first->second), &writer, channelSession);
                // Lines that came along with the session message are handled right here, before
                // the command runs; interruptCount() and hasEnded() still tell the command about
                // them afterwards.
                input.start();
                ConsoleSession command{*session, &writer, &input, channelSession};
                auto running = console->run(std::move(command));
                co_await running;
                input.stop();
                channelSession->close();
            }
        } else {
            writer.write(ErrorMessage{refusal(texts.notSession)});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await writer.close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
