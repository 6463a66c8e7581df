#pragma once

#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// One action call made over a connection: who made it and the stops of its work.
struct ConnectionCall
{
    EActionOrigin origin = EActionOrigin::console;
    std::vector<std::shared_ptr<CancelToken>> tokens;
    bool cancelled = false;
};

// One accepted connection of the action server, as its closing needs it.
struct ActionConnection
{
    QPointer<QIODevice> socket;
    std::function<void(ActionConnection &)> onClose; // the server's; called once
    std::vector<std::shared_ptr<ConnectionCall>> calls;
    bool closed = false;
};

// Closes the connection once, however many paths ask: every call is marked cancelled
// and its tokens cancelled (so a waiting action sees its stop), the calls are dropped,
// the socket is closed and the server is told.
void closeActionConnection(ActionConnection &connection);

// How many connections the action server holds open; 0 while it does not run. The idle
// quit of a background run keeps the app while it is above 0.
ReactiveValue<int> &openConnectionCount();

// The server's set of open connections: each accepted socket becomes a connection that
// closes when the socket goes, and the count follows the set while the server runs.
class ActionConnections : public QObject
{
    Q_OBJECT

public:
    explicit ActionConnections(QObject *parent = nullptr);
    ~ActionConnections() override;

    std::shared_ptr<ActionConnection> accept(QIODevice *socket);
    // A call made over the connection; its token stops with the connection.
    std::shared_ptr<ConnectionCall> startCall(ActionConnection &connection, EActionOrigin origin,
                                              std::shared_ptr<CancelToken> token);
    // Closes every open connection, then the count is 0.
    void stop();
    int size() const { return int(m_connections.size()); }

private:
    void forget(ActionConnection &connection);

    std::vector<std::shared_ptr<ActionConnection>> m_connections;
    bool m_running = true;
};

} // namespace quorvel
