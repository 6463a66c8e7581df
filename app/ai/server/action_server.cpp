/*
 * Opens a loopback listener, tells its port and a fresh secret through a file, and serves each
 * peer that sends the secret. start opens the door and launches publishDescription, whose thread
 * must finish before acceptPending gets work; each accepted socket then goes through
 * serveConnection, checkSecretLine and a channel session. m_current says whether the door is open,
 * while m_generation and m_stopCount let a resumed coroutine notice what changed while it waited.
 * Coroutines that use members after a wait hold a QPointer to the server and test it first.
 */
#include "app/ai/server/action_server.h"

#include "app/ai/server/channel_file.h"
#include "app/ai/server/device_waits.h"
#include "app/ai/server/secret_line.h"
#include "app/ai/server/server_description.h"
#include "app/sources/calls/wait_clock.h"
#include "platform/diagnostics/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace quorvel {

namespace {

void logServer(const QString &text)
{
    logEvent("ActionServer", text.toStdString());
}

// Rethrows to learn the type, so failure must not be null; callers pass a current exception or a
// pointer they have tested.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace

ActionServerOptions productActionServerOptions()
{
    ActionServerOptions options;
    options.describe = [] { return describeServerOnThisThread(); };
    options.console = std::make_shared<NoConsoleCommands>();
    return options;
}

ActionServer::ActionServer(ActionServerOptions options, QObject *parent)
    : ActionServerHandle(parent)
    , m_options(std::move(options))
{
    // Sessions get this runner as it is, so null is replaced here. An empty describe may stay:
    // publishDescription turns it into a logged failure.
    if (!m_options.console)
        m_options.console = std::make_shared<NoConsoleCommands>();
    // A run can end without the quit flow's stop (the loop told to exit, the session's
    // end): the description thread must still end before the process's statics go.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ActionServer::endWithTheApp);
}

ActionServer::~ActionServer()
{
    if (m_current) {
        // Cleared first so that closeConnection emits no counts from an object being destroyed.
        m_current = false;
        const auto connections = m_connections;
        for (const auto &connection : connections)
            closeConnection(connection);
        removeFileQuietly(QDir(m_folder).filePath(QString::fromLatin1(channelFileName)));
    }
    waitForDescriptionThread();
}

quint16 ActionServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QCoro::Task<void> ActionServer::start()
{
    if (m_current)
        co_return;
    // One description at a time: a stop's description still being written comes first.
    // A stop asked for meanwhile wins.
    if (const StopSignalPtr earlier = m_descriptionOver; earlier && !earlier->isFired()) {
        QPointer<ActionServer> self(this);
        // If a stop raises the count from 1 to 2 during the wait, the numbers differ and this
        // start ends without opening the door.
        const quint64 stops = m_stopCount;
        co_await qCoro(earlier.get(), &StopSignal::fired);
        if (!self || self->m_current || self->m_stopCount != stops)
            co_return;
    }
    try {
        m_folder = privateSupportFolder();
        // Owned by the unique_ptr until the channel file is written: a throw before that destroys
        // the listener and frees its port, with m_listener and m_secret unchanged.
        auto listener = std::make_unique<QTcpServer>();
        // Port 0 lets the system choose a free port; serverPort then gives the real one for the
        // channel file.
        if (!listener->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error(
                QStringLiteral("Cannot listen on 127.0.0.1: %1").arg(listener->errorString()).toStdString());
        // Peers that come before the description is written wait in the system's queue.
        listener->pauseAccepting();
        QByteArray secret = makeChannelSecret();
        registerSecretForLogs(secret.toStdString());
        writeChannelFile(QDir(m_folder).filePath(QString::fromLatin1(channelFileName)), listener->serverPort(), secret);
        m_secret = std::move(secret);
        m_listener = listener.release();
        m_listener->setParent(this);
    } catch (...) {
        // The failure ends here: the caller of start gets no exception and has to ask
        // actionServerFailure or isCurrent.
        const QString text = failureText(std::current_exception());
        m_failure = text;
        logServer(text);
        co_return;
    }
    connect(m_listener, &QTcpServer::newConnection, this, &ActionServer::acceptPending);
    connect(m_listener, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError) { logServer(m_listener->errorString()); });
    m_current = true;
    m_accepting = false;
    m_failure.reset();
    // Not awaited: start ends now, and QCoro lets the coroutine run on after its Task is dropped.
    publishDescription(++m_generation);
}

QCoro::Task<void> ActionServer::publishDescription(quint64 generation)
{
    QPointer<ActionServer> self(this);
    const QString path = QDir(m_folder).filePath(QString::fromLatin1(descriptionFileName));
    // The thread shares this pointer and otherwise holds copies, never the server itself, so it
    // can finish after the server is gone.
    auto failure = std::make_shared<std::exception_ptr>();
    const auto describe = m_options.describe;
    // Off the app's loop: the description runs a private server with a loop of its own.
    // The thread writes the file itself, so a description that began is on disk once
    // the thread is joined, whether or not the app's loop runs again.
    QThread *worker = QThread::create([failure, describe, path] {
        try {
            if (!describe)
                throw std::runtime_error("nothing describes the server");
            writePrivateFile(path, describe());
        } catch (...) {
            *failure = std::current_exception();
            removeFileQuietly(path);
        }
    });
    // Fired when the whole step is over, which start and stop wait for; done below tells only that
    // the thread has ended.
    const StopSignalPtr over = StopSignal::create();
    m_describer = worker;
    m_descriptionOver = over;
    const StopSignalPtr done = StopSignal::create();
    QObject::connect(worker, &QThread::finished, done.get(), [done] { done->fire(); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // A signal that has already fired would not wake the wait, so its state is asked first, as in
    // start and stop.
    if (!done->isFired())
        co_await qCoro(done.get(), &StopSignal::fired);

    // A failed description is only logged; connections are taken all the same.
    if (*failure)
        logServer(failureText(*failure));
    if (self) {
        // A stop during the wait has cleared m_current, and then no listener may be resumed.
        if (self->m_current && self->m_generation == generation && self->m_listener) {
            self->m_accepting = true;
            self->m_listener->resumeAccepting();
        }
        emit self->descriptionFinished();
    }
    over->fire();
}

void ActionServer::acceptPending()
{
    // One newConnection signal can stand for several peers, so the queue is emptied.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        if (!socket)
            break;
        if (!m_current) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.insert(connection);
        setConnectionCount(int(m_connections.size()));
        // The peer closing its side ends the connection; a failure there too.
        connect(socket, &QAbstractSocket::disconnected, this, [this, connection] { closeConnection(connection); });
        // Not awaited, so the loop goes on to the next peer; the coroutine keeps the connection
        // alive through its own shared_ptr.
        serveConnection(connection);
    }
}

QCoro::Task<std::optional<QByteArray>> ActionServer::checkSecretLine(std::shared_ptr<Connection> connection)
{
    // The socket is a child of the listener and can be deleted during a wait, so the pointer is
    // tested on each turn.
    QPointer<QTcpSocket> socket = connection->socket;
    SecretLineCheck check(m_secret);
    const StopSignalPtr deadline = StopSignal::create();
    WaitClock &clock = waitClock();
    // One deadline covers the whole line, not each chunk: 10 s becomes 10,000,000 microseconds
    // from now, and a peer sending a byte every 3 s is cut off then unless its line is complete.
    const qint64 timer = clock.schedule(clock.nowMicros() + std::chrono::microseconds(secretLineWait).count(),
                                        [deadline] { deadline->fire(); });
    while (check.state() == SecretLineCheck::State::waiting) {
        if (!socket || connection->closed || deadline->isFired())
            break;
        // Read before asking whether the input ended, so bytes sent just before the peer finished
        // still count.
        const QByteArray chunk = socket->readAll();
        if (!chunk.isEmpty()) {
            check.feed(chunk);
            continue;
        }
        if (inputEnded(socket))
            break;
        co_await nextActivity(socket, deadline);
    }
    clock.cancel(timer);
    if (check.state() != SecretLineCheck::State::admitted || connection->closed)
        co_return std::nullopt;
    // Bytes read along with the secret line have already left the socket, so the session must get
    // them from here.
    co_return check.rest();
}

QCoro::Task<void> ActionServer::serveConnection(std::shared_ptr<Connection> connection)
{
    QPointer<ActionServer> self(this);
    // Counted before the first wait, so a stop at any later moment knows of this coroutine.
    ++m_servingCount;
    try {
        auto checking = checkSecretLine(connection);
        const std::optional<QByteArray> rest = co_await checking;
        if (rest && self && connection->socket) {
            ChannelSessionMaker makeSession = [connection](EActionOrigin origin) {
                auto session = std::make_shared<ActionSession>(origin);
                // A session made after the connection closed has missed closeConnection's loop, so
                // it is closed at once.
                if (connection->closed)
                    session->close();
                connection->sessions.push_back(session);
                return session;
            };
            auto running =
                startChannelSession(std::move(makeSession), connection->socket.data(), *rest,
                                    currentSessionStartTexts(), self->m_options.console, self->m_options.mcp);
            co_await running;
        }
    } catch (...) {
        logServer(failureText(std::current_exception()));
    }
    if (self) {
        self->closeConnection(connection);
        if (--self->m_servingCount == 0)
            emit self->servingEnded();
    }
}

void ActionServer::closeConnection(const std::shared_ptr<Connection> &connection)
{
    if (connection->closed)
        return;
    // Set before the rest, so a second call, from the disconnected signal or from serveConnection,
    // returns at once.
    connection->closed = true;
    const auto sessions = std::move(connection->sessions);
    for (const auto &session : sessions)
        session->close();
    if (QTcpSocket *socket = connection->socket) {
        disconnect(socket, nullptr, this, nullptr);
        // What was written still goes out; the socket goes once it is closed.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        // A socket that is already unconnected sends no further disconnected signal, so its
        // deletion is asked for here; asking twice is harmless.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }
    m_connections.erase(connection);
    // closeDoor clears m_current first, so closing three connections reports one change to 0
    // instead of 2, 1 and 0.
    if (m_current)
        setConnectionCount(int(m_connections.size()));
}

void ActionServer::setConnectionCount(int count)
{
    if (m_connectionCount == count)
        return;
    m_connectionCount = count;
    emit openConnectionCountChanged(count);
}

void ActionServer::closeDoor()
{
    if (!m_current)
        return;
    m_current = false;
    m_accepting = false;
    // A copy, since closeConnection erases from m_connections while the loop runs.
    const auto connections = m_connections;
    for (const auto &connection : connections)
        closeConnection(connection);
    setConnectionCount(0);
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    removeFileQuietly(QDir(m_folder).filePath(QString::fromLatin1(channelFileName)));
}

QCoro::Task<void> ActionServer::stop()
{
    // Raised even when the door is already closed, to cancel a start that still waits for an
    // earlier description.
    ++m_stopCount;
    closeDoor();
    QPointer<ActionServer> self(this);
    const StopSignalPtr over = m_descriptionOver;
    if (over && !over->isFired())
        co_await qCoro(over.get(), &StopSignal::fired);
    // The closed connections' coroutines end once their sockets have told so; one left
    // suspended would hold its frames for good.
    if (self && self->m_servingCount > 0)
        co_await qCoro(self.data(), &ActionServer::servingEnded);
}

void ActionServer::endWithTheApp()
{
    ++m_stopCount;
    closeDoor();
    waitForDescriptionThread();
}

void ActionServer::waitForDescriptionThread()
{
    // The pointer is null once the finished thread has been deleted; otherwise this blocks the
    // caller and needs no event loop.
    if (m_describer)
        m_describer->wait();
}

std::shared_ptr<ActionServerHandle> makeActionServer()
{
    return std::make_shared<ActionServer>();
}

} // namespace quorvel
