#include "platform/desktop/show_window_signal.h"

#include "platform/desktop/support_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace quorvel::desktop {

namespace {

const QByteArray showCommand = QByteArrayLiteral("show\n");
constexpr int connectWaitMs = 1000;

struct PeerIdentity
{
    bool known = false;
    uid_t uid = 0;
    pid_t pid = 0;
};

PeerIdentity peerOf(const QLocalSocket &socket)
{
    PeerIdentity identity;
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return identity;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return identity;
    identity.known = true;
    identity.uid = credentials.uid;
    identity.pid = credentials.pid;
    return identity;
}

// Holds an exclusive lock on a file beside the socket while one process looks at the
// socket and takes it over, so two starting instances cannot both replace it.
class TakeoverGuard
{
public:
    explicit TakeoverGuard(const QString &socketPath)
    {
        const QByteArray path = QFile::encodeName(socketPath + QStringLiteral(".lock"));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TakeoverGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
};

} // namespace

QString showWindowSocketPath()
{
    QString name = QStringLiteral("Quorvel.ShowWindow");
    if (!qEnvironmentVariable("QUORVEL_HOME").isEmpty()) {
        const QByteArray digest = QCryptographicHash::hash(supportFolderPath().toUtf8(), QCryptographicHash::Sha256);
        name += QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(16));
    }
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime + QLatin1Char('/') + name;
}

ShowWindowServer::ShowWindowServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ShowWindowServer::onNewConnection);
}

ShowWindowServer::~ShowWindowServer() = default;

bool ShowWindowServer::listen()
{
    if (m_server->isListening())
        return true;
    const QString path = showWindowSocketPath();
    const TakeoverGuard guard(path);
    if (QFileInfo::exists(path)) {
        // A socket that still answers belongs to a running instance: keep it, so a
        // second start can still reach the first one.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(connectWaitMs)) {
            probe.abort();
            return false;
        }
        QLocalServer::removeServer(path);
    }
    return m_server->listen(path);
}

void ShowWindowServer::takeOver()
{
    if (m_server->isListening())
        return;
    const QString path = showWindowSocketPath();
    {
        const TakeoverGuard guard(path);
        QLocalServer::removeServer(path);
        if (m_server->listen(path))
            return;
    }
    QTimer::singleShot(takeOverRetryMs, this, &ShowWindowServer::takeOver);
}

bool ShowWindowServer::isListening() const
{
    return m_server->isListening();
}

void ShowWindowServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        const PeerIdentity peer = peerOf(*socket);
        if (!peer.known || peer.uid != ::getuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto consume = [this, socket] {
            const QByteArray data = socket->peek(showCommand.size());
            if (data == showCommand) {
                socket->read(showCommand.size());
                socket->disconnectFromServer();
                emit showWindowRequested();
            } else if (!showCommand.startsWith(data)) {
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, consume);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            consume();
    }
}

bool showWindowMessage()
{
    QLocalSocket socket;
    socket.connectToServer(showWindowSocketPath());
    if (!socket.waitForConnected(connectWaitMs))
        return false;
    // Only another instance of this user is asked; never this process itself.
    const PeerIdentity peer = peerOf(socket);
    if (!peer.known || peer.uid != ::getuid() || peer.pid == ::getpid()) {
        socket.abort();
        return false;
    }
    socket.write(showCommand);
    const bool sent = socket.waitForBytesWritten(connectWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectWaitMs);
    return sent;
}

} // namespace quorvel::desktop
