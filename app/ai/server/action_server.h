#pragma once
// The door of the running app for programs outside its window: a listening socket on
// 127.0.0.1 whose port and per-run secret stand in "quorvel.channel". A peer that first
// sends the secret line gets one channel session; any other gets no byte.
#include "app/ai/actions/action_session.h"
#include "app/ai/server/terminal_bridge.h"
#include "app/core/services/service_ports.h"
#include "app/sources/calls/stop_signal.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QTcpServer;
class QTcpSocket;
class QThread;

namespace quorvel {

inline constexpr std::chrono::seconds secretLineWait{10};

struct ActionServerOptions
{
    // Gives the text of "quorvel.described"; run on a thread of its own. Throws on failure.
    std::function<QByteArray()> describe;
    std::shared_ptr<ConsoleCommandRunner> console;
    // The tools of the MCP sessions and what runs their calls.
    McpOffer mcp = catalogueMcpOffer();
};
// The product's options: the MCP server's own description, no console commands.
ActionServerOptions productActionServerOptions();

class ActionServer : public ActionServerHandle
{
    Q_OBJECT

public:
    explicit ActionServer(ActionServerOptions options = productActionServerOptions(), QObject *parent = nullptr);
    ~ActionServer() override;

    // Listens and writes "quorvel.channel" before it ends; the description follows on a
    // thread, and only then are connections taken. A description of an earlier run that
    // is still being written is waited for first.
    QCoro::Task<void> start() override;
    // Closes the door at once (connections, listener, "quorvel.channel") and ends once a
    // description under way is written and every connection's serving has ended: no
    // thread or coroutine of the server outlives a quit.
    QCoro::Task<void> stop() override;
    int openConnectionCount() const override { return m_connectionCount; }

    // The text of the last failed start; none after a start that worked.
    const std::optional<QString> &actionServerFailure() const { return m_failure; }
    bool isCurrent() const { return m_current; }
    // The description step is over and connections are taken from the queue.
    bool isAccepting() const { return m_accepting; }
    quint16 port() const;

signals:
    // The description step ended (written, or failed and deleted).
    void descriptionFinished();
    // The last connection being served is over: its coroutine has ended.
    void servingEnded();

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        std::vector<std::shared_ptr<ActionSession>> sessions;
        bool closed = false;
    };

    QCoro::Task<void> publishDescription(quint64 generation);
    // The part of the stop that needs no waiting.
    void closeDoor();
    // The app's event loop has ended, so nothing queued will run any more: the door
    // closes now and the description thread is waited for before the process goes.
    void endWithTheApp();
    void waitForDescriptionThread();
    void acceptPending();
    QCoro::Task<void> serveConnection(std::shared_ptr<Connection> connection);
    QCoro::Task<std::optional<QByteArray>> checkSecretLine(std::shared_ptr<Connection> connection);
    void closeConnection(const std::shared_ptr<Connection> &connection);
    void setConnectionCount(int count);

    ActionServerOptions m_options;
    QPointer<QTcpServer> m_listener;
    QString m_folder;
    QByteArray m_secret;
    std::set<std::shared_ptr<Connection>> m_connections;
    std::optional<QString> m_failure;
    int m_connectionCount = 0;
    // Connections whose serving coroutine has not ended yet (closed ones among them).
    int m_servingCount = 0;
    quint64 m_generation = 0;
    quint64 m_stopCount = 0;
    // The description step of the latest run: its thread, and a signal fired once the step
    // is over (the file written or deleted, the door opened when the run is current).
    QPointer<QThread> m_describer;
    StopSignalPtr m_descriptionOver;
    bool m_current = false;
    bool m_accepting = false;
};

std::shared_ptr<ActionServerHandle> makeActionServer();

} // namespace quorvel
