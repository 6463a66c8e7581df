/*
 * Runs real local sockets through ActionConnections to check how a connection ends: by the client
 * leaving, by a direct close or by the server stopping. Whichever comes first, the open count
 * drops once and the calls still running are cancelled. Socket events need the event loop, so the
 * tests wait on conditions with a time limit.
 */
#include "app/keywords/notices/action_connection_close.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A real local server; each client's socket is accepted into the connection set.
struct Loopback
{
    QLocalServer server;
    ActionConnections connections;
    std::vector<std::shared_ptr<ActionConnection>> accepted;
    std::vector<std::unique_ptr<QLocalSocket>> clients;

    Loopback()
    {
        // A fresh name for each server keeps test runs at the same time from meeting each other.
        server.listen(QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            // Several clients may be waiting when the signal comes, so the queue is emptied each
            // time.
            while (QLocalSocket *socket = server.nextPendingConnection())
                accepted.push_back(connections.accept(socket));
        });
    }

    std::shared_ptr<ActionConnection> connectClient()
    {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(server.serverName());
        // Counting after the connect call works because the server's slot runs only once the wait
        // below turns the event loop.
        const size_t before = accepted.size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.size() > before; }, 10000));
        return accepted.size() > before ? accepted.back() : nullptr;
    }
};

// An action that waits until its call is stopped.
QCoro::Task<void> waitForStop(std::shared_ptr<CancelToken> token, bool &stopped)
{
    co_await whenCancelled(token);
    stopped = true;
}

} // namespace

TEST(ActionConnections, TheCountFollowsConnectionsUntilTheServerStops)
{
    Loopback loop;
    ASSERT_TRUE(loop.server.isListening());
    const auto first = loop.connectClient();
    const auto second = loop.connectClient();
    ASSERT_TRUE(first && second);
    // The count is read through a free function, not from this fixture, so the exact numbers need
    // every earlier connection to be closed.
    EXPECT_EQ(openConnectionCount().value(), 2);

    // The client going away closes its connection on the server's side.
    loop.clients[0]->disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->closed; }, 10000));
    EXPECT_EQ(openConnectionCount().value(), 1);
    EXPECT_EQ(loop.connections.size(), 1);

    loop.connections.stop();
    EXPECT_TRUE(second->closed);
    EXPECT_EQ(openConnectionCount().value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loop.clients[1]->state() == QLocalSocket::UnconnectedState; }, 10000))
        << "the client sees the server close its socket";
}

TEST(ActionConnections, ClosingTwiceCancelsTheCallsAndTellsTheServerOnce)
{
    Loopback loop;
    const auto connection = loop.connectClient();
    ASSERT_TRUE(connection);
    int closes = 0;
    // The handler already set is kept and called from the counting one; without it the set would
    // not learn of the close.
    const auto serverClose = connection->onClose;
    connection->onClose = [&](ActionConnection &closed) {
        ++closes;
        serverClose(closed);
    };
    auto waiting = std::make_shared<CancelToken>();
    auto other = std::make_shared<CancelToken>();
    bool stopped = false;
    const auto call = loop.connections.startCall(*connection, EActionOrigin::agent, waiting);
    call->tokens.push_back(other);
    const auto second =
        loop.connections.startCall(*connection, EActionOrigin::console, std::make_shared<CancelToken>());
    // The task runs at once up to its co_await and goes on without being awaited. It writes
    // through a reference, so stopped must outlive it.
    waitForStop(waiting, stopped);
    EXPECT_FALSE(stopped);

    // Its handling ends while the server is stopping: two paths, one close.
    closeActionConnection(*connection);
    loop.connections.stop();
    closeActionConnection(*connection);

    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(stopped) << "the waiting action saw its stop";
    EXPECT_TRUE(call->cancelled);
    EXPECT_TRUE(second->cancelled);
    EXPECT_TRUE(other->isCancelled());
    // The connection lets go of its calls; call and second can still be read because the test
    // holds them too.
    EXPECT_TRUE(connection->calls.empty());
    EXPECT_EQ(openConnectionCount().value(), 0);

    // A call that comes in after the close is stopped at once.
    auto late = std::make_shared<CancelToken>();
    EXPECT_TRUE(loop.connections.startCall(*connection, EActionOrigin::chat, late)->cancelled);
    EXPECT_TRUE(late->isCancelled());
}
