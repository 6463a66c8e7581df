/*
 * Checks that a second start of the program can ask the running one, over a local socket, to show
 * its window. Several tests play both sides with probe processes: one started with "serve" or
 * "own" listens, a short-lived "show" sends the request, and the lines they print tell what
 * happened. Two tests hold the server in the test process itself and count its signal, spinning
 * the event loop meanwhile. The two sides meet only when they share a home, since the socket path
 * follows it.
 */
#include "platform/desktop/show_window_signal.h"
#include "tests/platform/desktop/probe_process.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace quorvel;
using quorvel::test::ProbeProcess;

namespace {

class ShowWindowTest : public testing::Test
{
protected:
    QTemporaryDir root;
    QString home(const char *name = "home") const { return root.filePath(QString::fromLatin1(name)); }
};

TEST_F(ShowWindowTest, SecondInstanceBringsTheFirstForward)
{
    ProbeProcess first(home(), {QStringLiteral("serve")});
    ASSERT_EQ(first.readLine(), "listening");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(first.readLine(), "shown");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(first.readLine(), "shown");
    EXPECT_TRUE(first.finish());
}

TEST_F(ShowWindowTest, NothingHappensWithoutARunningInstance)
{
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "nothing");
}

TEST_F(ShowWindowTest, SeparateHomesDoNotReachEachOther)
{
    ProbeProcess first(home("one"), {QStringLiteral("serve")});
    ASSERT_EQ(first.readLine(), "listening");
    EXPECT_EQ(ProbeProcess::run(home("two"), {QStringLiteral("show")}), "nothing");
    EXPECT_TRUE(first.finish());
    // finish() has waited for the exit, so this reads all the output left after "listening"; a
    // request that had crossed homes would show here.
    EXPECT_FALSE(first.process().readAll().contains("shown"));
}

TEST_F(ShowWindowTest, ASecondListenerLeavesTheRunningOneAlone)
{
    ProbeProcess first(home(), {QStringLiteral("serve")});
    ASSERT_EQ(first.readLine(), "listening");
    ProbeProcess second(home(), {QStringLiteral("serve")});
    EXPECT_EQ(second.readLine(), "busy");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(first.readLine(), "shown");
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(first.finish());
}

TEST_F(ShowWindowTest, SocketLeftByAKilledInstanceIsTakenOver)
{
    QString socketPath;
    {
        ProbeProcess crashed(home(), {QStringLiteral("serve")});
        ASSERT_EQ(crashed.readLine(), "listening");
        ::kill(pid_t(crashed.pid()), SIGKILL);
        // The wait makes sure the process is dead before the next start, so that one meets a
        // socket without a live owner; the destructor then has nothing to kill.
        ASSERT_TRUE(crashed.process().waitForFinished(10000));
    }
    ProbeProcess next(home(), {QStringLiteral("serve")});
    EXPECT_EQ(next.readLine(), "listening");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(next.readLine(), "shown");
    EXPECT_TRUE(next.finish());
}

TEST_F(ShowWindowTest, OfInstancesStartingTogetherOneListensAndIsReached)
{
    {
        ProbeProcess crashed(home(), {QStringLiteral("serve")});
        ASSERT_EQ(crashed.readLine(), "listening");
        ::kill(pid_t(crashed.pid()), SIGKILL);
        ASSERT_TRUE(crashed.process().waitForFinished(10000));
    }
    // The killed probe's leftover makes all six starts compete for the same takeover, and they can
    // overlap because the constructor waits for the launch only, not for a line.
    std::vector<std::unique_ptr<ProbeProcess>> starts;
    for (int i = 0; i < 6; ++i)
        starts.push_back(std::make_unique<ProbeProcess>(home(), QStringList{QStringLiteral("serve")}));
    ProbeProcess *listener = nullptr;
    int listening = 0;
    for (auto &start : starts) {
        const QByteArray line = start->readLine();
        EXPECT_TRUE(line == "listening" || line == "busy") << line.constData();
        if (line == "listening") {
            ++listening;
            listener = start.get();
        }
    }
    // A count of zero would leave listener null, so the test must stop here before using it.
    ASSERT_EQ(listening, 1);
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(listener->readLine(), "shown");
}

// The holder of the instance lock owns the socket even when a process that
// lost the lock (or never took it) listens there first; of starts racing for
// the lock, the one that wins is the one reached.
TEST_F(ShowWindowTest, TheLockHolderTakesTheSocketOver)
{
    ProbeProcess squatter(home(), {QStringLiteral("serve")});
    ASSERT_EQ(squatter.readLine(), "listening");
    ProbeProcess holder(home(), {QStringLiteral("own")});
    ASSERT_EQ(holder.readLine(), "listening");
    EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
    EXPECT_EQ(holder.readLine(), "shown");
    EXPECT_TRUE(holder.finish());
    EXPECT_TRUE(squatter.finish());

    // A race can go right by luck, so it is run ten times. finish() ends the owner and the
    // vector's destructors end the losers, which leaves the lock free for the next round.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<ProbeProcess>> starts;
        for (int i = 0; i < 3; ++i)
            starts.push_back(std::make_unique<ProbeProcess>(home(), QStringList{QStringLiteral("own")}));
        ProbeProcess *owner = nullptr;
        for (auto &start : starts) {
            const QByteArray line = start->readLine();
            ASSERT_TRUE(line == "listening" || line == "false") << line.constData();
            if (line == "listening") {
                ASSERT_EQ(owner, nullptr) << "two starts hold the lock";
                owner = start.get();
            }
        }
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(ProbeProcess::run(home(), {QStringLiteral("show")}), "sent");
        EXPECT_EQ(owner->readLine(), "shown");
        EXPECT_TRUE(owner->finish());
    }
}

TEST_F(ShowWindowTest, TheRunningInstanceNeverSignalsItself)
{
    // The server lives in the test process here, so the home is switched for this process, and the
    // probe is given the same path to arrive at the same socket.
    quorvel::test::ScopedHome scoped;
    desktop::ShowWindowServer server;
    int shown = 0;
    QObject::connect(&server, &desktop::ShowWindowServer::showWindowRequested, [&shown] { ++shown; });
    ASSERT_TRUE(server.listen());
    EXPECT_FALSE(desktop::showWindowMessage());
    // Another process of the same home is heard.
    EXPECT_EQ(ProbeProcess::run(scoped.path(), {QStringLiteral("show")}), "sent");
    // run() blocks without turning this thread's event loop, so the signal is awaited by spinning
    // instead of being read at once.
    EXPECT_TRUE(quorvel::test::spinUntil([&shown] { return shown == 1; }));
    EXPECT_EQ(shown, 1);
}

TEST_F(ShowWindowTest, OtherTrafficOnTheSocketIsIgnored)
{
    quorvel::test::ScopedHome scoped;
    desktop::ShowWindowServer server;
    int shown = 0;
    QObject::connect(&server, &desktop::ShowWindowServer::showWindowRequested, [&shown] { ++shown; });
    ASSERT_TRUE(server.listen());
    // A stray writer sends something else, then a real request follows.
    QLocalSocket stray;
    stray.connectToServer(desktop::showWindowSocketPath());
    ASSERT_TRUE(stray.waitForConnected(5000));
    stray.write("hello there, this is not a request\n");
    // write() may only fill a buffer; the flush hands the bytes to the socket now, ahead of the
    // real request, as run() does not turn the event loop.
    stray.flush();
    EXPECT_EQ(ProbeProcess::run(scoped.path(), {QStringLiteral("show")}), "sent");
    EXPECT_TRUE(quorvel::test::spinUntil([&shown] { return shown == 1; }));
    // The condition is never true, so this spins for the full 100 ms and gives a wrong second
    // signal time to arrive before the final count.
    quorvel::test::spinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(shown, 1);
}

TEST(ShowWindowSocket, LivesInTheRuntimeFolderAndFollowsTheHome)
{
    quorvel::test::ScopedHome a;
    const QString first = desktop::showWindowSocketPath();
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("Quorvel.ShowWindow-")));
    // The system's limit on socket paths, around a hundred, counts bytes and not characters, hence
    // the UTF-8 size.
    EXPECT_LT(first.toUtf8().size(), 100) << "local socket paths are short";
    quorvel::test::ScopedHome b;
    EXPECT_NE(desktop::showWindowSocketPath(), first);
}

} // namespace
