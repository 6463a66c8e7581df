/*
 * Keeps the set of open connections and ends each one once, together with the calls made over it.
 * accept ties a connection to its socket's signals and startCall adds calls; every ending runs
 * through closeActionConnection, which calls back into forget to take the connection out of the
 * set.
 */
#include "app/keywords/notices/action_connection_close.h"

#include <QAbstractSocket>
#include <QLocalSocket>

#include <algorithm>

namespace quorvel {

void closeActionConnection(ActionConnection &connection)
{
    if (connection.closed)
        return;
    // Marked first: a path that reaches here again from inside the steps below stops here.
    connection.closed = true;
    // The list is taken out before anything is cancelled, so code woken by a cancel cannot disturb
    // the loop; clear gives the moved-from vector a defined, empty state.
    const auto calls = std::move(connection.calls);
    connection.calls.clear();
    for (const auto &call : calls) {
        call->cancelled = true;
        for (const auto &token : call->tokens)
            token->cancel();
    }
    if (connection.socket)
        connection.socket->close();
    // The callback drops the set's shared_ptr while running from inside the connection, so the
    // caller must hold another one.
    if (connection.onClose)
        connection.onClose(connection);
}

ReactiveValue<int> &openConnectionCount()
{
    static ReactiveValue<int> count(0);
    return count;
}

ActionConnections::ActionConnections(QObject *parent) : QObject(parent) {}

ActionConnections::~ActionConnections()
{
    stop();
}

std::shared_ptr<ActionConnection> ActionConnections::accept(QIODevice *socket)
{
    auto connection = std::make_shared<ActionConnection>();
    connection->socket = socket;
    connection->onClose = [this](ActionConnection &closed) { forget(closed); };
    m_connections.push_back(connection);
    openConnectionCount().set(size());
    // The socket's end closes the connection; the weak hold lets a closed one go.
    std::weak_ptr<ActionConnection> weak = connection;
    const auto closeWhenGone = [weak] {
        if (auto open = weak.lock())
            closeActionConnection(*open);
    };
    if (auto *local = qobject_cast<QLocalSocket *>(socket))
        connect(local, &QLocalSocket::disconnected, this, closeWhenGone);
    else if (auto *network = qobject_cast<QAbstractSocket *>(socket))
        connect(network, &QAbstractSocket::disconnected, this, closeWhenGone);
    // A device that is neither socket type is covered by this signal alone; when disconnected
    // fires too, the closed flag absorbs it.
    connect(socket, &QIODevice::aboutToClose, this, closeWhenGone);
    return connection;
}

std::shared_ptr<ConnectionCall> ActionConnections::startCall(ActionConnection &connection, EActionOrigin origin,
                                                             std::shared_ptr<CancelToken> token)
{
    auto call = std::make_shared<ConnectionCall>();
    call->origin = origin;
    call->tokens.push_back(token);
    if (connection.closed) {
        // A call that arrives after the close is stopped at once.
        call->cancelled = true;
        token->cancel();
        return call;
    }
    connection.calls.push_back(call);
    return call;
}

void ActionConnections::forget(ActionConnection &connection)
{
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [&](const auto &held) { return held.get() == &connection; }),
                        m_connections.end());
    // stop clears m_running first, so its closings do not step the count down one by one; it goes
    // to 0 once at the end.
    if (m_running)
        openConnectionCount().set(size());
}

void ActionConnections::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // A copy is walked because each close makes forget erase from m_connections; the copy also
    // keeps the connections alive through their closing.
    const auto open = m_connections;
    for (const auto &connection : open)
        closeActionConnection(*connection);
    m_connections.clear();
    openConnectionCount().set(0);
}

} // namespace quorvel
