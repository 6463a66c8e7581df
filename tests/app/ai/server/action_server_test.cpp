#include "server_fixture.h"
#include "server_peer.h"

#include "app/ai/server/secret_line.h"
#include "platform/diagnostics/log.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

int modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Runs the event loop for a while, for checks that something does not happen.
void settle(int milliseconds = 200)
{
    spinUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

class ActionServerTest : public ServerFixture
{};

} // namespace

// Under umask 000 the folder is 0700 and the channel file 0600; a wider folder of the
// user's is narrowed; the file names the port that listens; each run has its own secret.
TEST_F(ActionServerTest, PublishesItsPortAndSecretPrivately)
{
    const mode_t previous = ::umask(0);
    ASSERT_TRUE(QDir().mkpath(home.path()));
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    startAccepting();
    ::umask(previous);
    EXPECT_EQ(modeOf(home.path()), 0700);
    EXPECT_EQ(modeOf(channelPath()), 0600);
    EXPECT_EQ(modeOf(describedPath()), 0600);
    const auto file = channel();
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file.begin().key(), "port");
    EXPECT_EQ(file["port"].get<int>(), server->port());
    const QByteArray first = secret();
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(first, first.toLower());
    EXPECT_FALSE(server->actionServerFailure());
    // The secret is masked in every log line from the start on.
    EXPECT_EQ(QString::fromStdString(maskSecrets("secret " + first.toStdString())).indexOf(first), -1);

    awaitTask(server->stop());
    EXPECT_FALSE(QFile::exists(channelPath()));
    startAccepting();
    EXPECT_NE(secret(), first);
}

// Only 127.0.0.1 listens: 127.0.0.2 and [::1] are refused.
TEST_F(ActionServerTest, ListensOnTheLoopbackAddressOnly)
{
    startAccepting();
    ServerPeer loopback(server->port());
    EXPECT_TRUE(loopback.isConnected());
    ServerPeer otherLoopback(server->port(), QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_FALSE(otherLoopback.isConnected());
    ServerPeer six(server->port(), QHostAddress::LocalHostIPv6);
    EXPECT_FALSE(six.isConnected());
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-ltnH")});
    if (ss.waitForFinished(10000)) {
        const QString port = QStringLiteral(":%1").arg(server->port());
        const QStringList rows = QString::fromUtf8(ss.readAllStandardOutput()).split(u'\n').filter(port + u' ');
        ASSERT_EQ(rows.size(), 1) << rows.join(u'\n').toStdString();
        EXPECT_TRUE(rows[0].contains(QStringLiteral("127.0.0.1") + port)) << rows[0].toStdString();
    }
}

// Peers that come before the description is written wait in the queue and are served
// once it is; a second start changes nothing; the stop closes them all.
TEST_F(ActionServerTest, ConnectionsWaitForTheDescriptionAndTheStopClosesThem)
{
    DescriptionGate gate;
    ActionServerOptions options = productActionServerOptions();
    options.describe = gate.describe();
    startServer(options);
    ASSERT_TRUE(server->isCurrent());
    const QByteArray before = QFile(channelPath()).exists() ? secret() : QByteArray();
    ASSERT_FALSE(before.isEmpty());

    ServerPeer early(server->port());
    early.send(secretLine());
    early.sendJson(mcpSessionLine());
    settle();
    EXPECT_EQ(server->openConnectionCount(), 0);
    EXPECT_TRUE(early.received().isEmpty());

    const quint16 port = server->port();
    awaitTask(server->start());
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(secret(), before);

    std::vector<int> counts;
    QObject::connect(server.get(), &ActionServerHandle::openConnectionCountChanged,
                     [&counts](int count) { counts.push_back(count); });
    gate.open->store(true);
    ASSERT_TRUE(spinUntil([this] { return server->isAccepting(); }));
    EXPECT_EQ(early.nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
    ServerPeer second(server->port());
    ASSERT_TRUE(spinUntil([this] { return server->openConnectionCount() == 2; }));
    QFile described(describedPath());
    ASSERT_TRUE(described.open(QIODevice::ReadOnly));
    EXPECT_EQ(described.readAll(), R"({"format":1,"sessions":[]})");

    awaitTask(server->stop());
    EXPECT_EQ(server->openConnectionCount(), 0);
    EXPECT_TRUE(early.waitClosed());
    EXPECT_TRUE(second.waitClosed());
    EXPECT_FALSE(QFile::exists(channelPath()));
    EXPECT_TRUE(QFile::exists(describedPath()));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 0}));
}

// A stop while the description is computed: the door never opens and the channel file
// goes at once; the stop ends only once the description is written, so nothing of the
// server runs on after it.
TEST_F(ActionServerTest, AStopDuringTheDescriptionNeverOpensTheDoor)
{
    DescriptionGate gate;
    ActionServerOptions options = productActionServerOptions();
    options.describe = gate.describe();
    startServer(options);
    bool finished = false;
    QObject::connect(server.get(), &ActionServer::descriptionFinished, [&finished] { finished = true; });
    QCoro::Task<void> stopping = server->stop();
    EXPECT_FALSE(QFile::exists(channelPath()));
    settle();
    EXPECT_FALSE(stopping.isReady()) << "the stop ended while the description still ran";
    gate.open->store(true);
    awaitTask(std::move(stopping));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(server->isAccepting());
    EXPECT_TRUE(QFile::exists(describedPath()));
    EXPECT_FALSE(QFile::exists(channelPath()));
}

// A start while a stopped run's description is still written waits for it, then opens
// its own door; a stop meanwhile keeps it closed.
TEST_F(ActionServerTest, AStartAfterAStopWaitsForTheOldDescription)
{
    for (const bool stopAgain : {false, true}) {
        SCOPED_TRACE(stopAgain ? "stopped again" : "started");
        DescriptionGate gate;
        ActionServerOptions options = productActionServerOptions();
        options.describe = gate.describe();
        startServer(options);
        QCoro::Task<void> stopping = server->stop();
        QCoro::Task<void> starting = server->start();
        settle();
        EXPECT_FALSE(server->isCurrent());
        EXPECT_FALSE(QFile::exists(channelPath()));
        std::optional<QCoro::Task<void>> stoppingAgain;
        if (stopAgain)
            stoppingAgain.emplace(server->stop());
        gate.open->store(true);
        awaitTask(std::move(stopping));
        awaitTask(std::move(starting));
        if (stoppingAgain)
            awaitTask(std::move(*stoppingAgain));
        EXPECT_EQ(server->isCurrent(), !stopAgain);
        EXPECT_EQ(QFile::exists(channelPath()), !stopAgain);
        if (!stopAgain) {
            EXPECT_TRUE(spinUntil([this] { return server->isAccepting(); }));
        }
        awaitTask(server->stop());
        server.reset();
    }
}

// A real quit at each step of the start, in a process of its own holding the server to
// its end as the app does: by the event loop's end alone, or by the quit flow's stop. The
// process ends cleanly, without "quorvel.channel", with the description written when one
// began, whatever thread was still at work. The product's description row runs several
// times: a quit in the turn of its start once crashed the process now and then.
TEST_F(ActionServerTest, AQuitAtEachStepOfTheStartEndsCleanly)
{
    struct Row
    {
        const char *step;
        const char *quit;
        const char *state;
        bool described;
        int runs = 1;
    };
    const std::vector<Row> rows{
        {"describing", "loop", "quit while describing", true, 5},
        {"describing", "stop", "quit while describing", true, 3},
        {"slow", "loop", "quit while describing", true},
        {"slow", "stop", "quit while describing", true},
        {"failing", "loop", "quit while describing", false},
        {"failing", "stop", "quit while describing", false},
        {"accepting", "loop", "quit while accepting", true},
        {"accepting", "stop", "quit while accepting", true},
        {"serving", "loop", "quit while accepting", true},
        {"serving", "stop", "quit while accepting", true},
    };
    for (const Row &row : rows) {
        for (int run = 0; run < row.runs; ++run) {
            SCOPED_TRACE(std::string(row.step) + " " + row.quit + " run " + std::to_string(run));
            ScopedHome rowHome;
            QProcess host;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUORVEL_HOME"), rowHome.path());
            host.setProcessEnvironment(environment);
            host.start(QStringLiteral(SERVER_QUIT_HOST),
                       {QString::fromLatin1(row.step), QString::fromLatin1(row.quit)});
            ASSERT_TRUE(host.waitForStarted());
            ASSERT_TRUE(spinUntil([&host] { return host.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
            const QByteArray output = host.readAllStandardOutput();
            const QByteArray errors = host.readAllStandardError();
            EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(host.exitCode(), 0) << errors.toStdString();
            EXPECT_EQ(output, QByteArray(row.state) + "\nended\n");
            EXPECT_FALSE(errors.contains("QThread")) << errors.toStdString();
            EXPECT_FALSE(QFile::exists(rowHome.filePath(QString::fromLatin1(channelFileName))));
            EXPECT_EQ(QFile::exists(rowHome.filePath(QString::fromLatin1(descriptionFileName))), row.described);
        }
    }
}

// A failing description deletes an older file, writes one line, and the door opens.
TEST_F(ActionServerTest, AFailingDescriptionDeletesTheFileAndTheDoorOpens)
{
    QFile old(describedPath());
    ASSERT_TRUE(QDir().mkpath(home.path()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{}");
    old.close();
    CapturedLog log;
    ActionServerOptions options = productActionServerOptions();
    options.describe = []() -> QByteArray { throw std::runtime_error("the catalogue broke"); };
    startAccepting(options);
    EXPECT_FALSE(QFile::exists(describedPath()));
    EXPECT_EQ(log.linesStartingWith("ActionServer: ").filter("the catalogue broke").size(), 1);
    ServerPeer peer(server->port());
    peer.send(secretLine());
    peer.sendJson(mcpSessionLine());
    EXPECT_EQ(peer.nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
}

// A support folder that cannot be made stops the start with its reason; the app goes on.
TEST_F(ActionServerTest, ASupportFolderThatCannotBeMadeIsTheFailure)
{
    ASSERT_TRUE(QDir().mkpath(home.path()));
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", QFile::encodeName(home.filePath("file/below")));
    CapturedLog log;
    startServer();
    qputenv("QUORVEL_HOME", previous);
    EXPECT_FALSE(server->isCurrent());
    ASSERT_TRUE(server->actionServerFailure());
    EXPECT_TRUE(server->actionServerFailure()->contains("file/below")) << server->actionServerFailure()->toStdString();
    EXPECT_EQ(log.linesStartingWith("ActionServer: ").size(), 1);
    EXPECT_EQ(server->openConnectionCount(), 0);
}

// The secret line's limits on the manual clock: silence closes at 10 s, not before; the
// count rises at each acceptance and falls back.
TEST_F(ActionServerTest, APeerThatStaysSilentIsClosedAtTenSeconds)
{
    useManualClock();
    startAccepting();
    ServerPeer silent(server->port());
    ServerPeer partial(server->port());
    partial.send(QByteArray(256, 'a'));
    ASSERT_TRUE(spinUntil([this] { return server->openConnectionCount() == 2; }));
    settle();
    clock->advance(std::chrono::milliseconds(9999));
    settle();
    EXPECT_TRUE(silent.isConnected());
    EXPECT_TRUE(partial.isConnected());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_TRUE(partial.waitClosed());
    EXPECT_TRUE(silent.received().isEmpty());
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
    EXPECT_EQ(clock->pendingWaits(), 0u);
}

// The raw-socket table of the secret line and the session start, by python3 on the real
// clock (one row waits the real ten seconds). No rejected secret line reaches the log.
TEST_F(ActionServerTest, TheRawSocketTable)
{
    CapturedLog log;
    startAccepting();
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/app/ai/server/raw_socket_table.py"),
                  QString::number(server->port()), QString::fromLatin1(secret())});
    ASSERT_TRUE(python.waitForStarted());
    ASSERT_TRUE(spinUntil([&python] { return python.state() == QProcess::NotRunning; }, std::chrono::seconds(90)));
    const QString output = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_EQ(python.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("rows passed")) << output.toStdString();
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(secret()))) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(secret().left(16)))) << line.toStdString();
    }
    QFile described(describedPath());
    ASSERT_TRUE(described.open(QIODevice::ReadOnly));
    EXPECT_FALSE(described.readAll().contains(secret()));
}

// 200 silent peers beside a working one: it is served throughout, each silent one closes
// at 10 s on the manual clock, and the count comes back to 0.
TEST_F(ActionServerTest, SilentPeersDoNotStopAWorkingOne)
{
    useManualClock();
    startAccepting();
    std::vector<std::unique_ptr<ServerPeer>> silent;
    for (int i = 0; i < 200; ++i)
        silent.push_back(std::make_unique<ServerPeer>(server->port()));
    ASSERT_TRUE(spinUntil([this] { return server->openConnectionCount() == 200; }));
    ServerPeer working(server->port());
    working.send(secretLine());
    working.sendJson(mcpSessionLine());
    EXPECT_EQ(working.nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
    working.sendJson({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "ping"}});
    EXPECT_EQ(working.nextLine(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    clock->advance(std::chrono::seconds(10));
    for (const auto &peer : silent)
        EXPECT_TRUE(peer->waitClosed());
    working.sendJson({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "ping"}});
    EXPECT_EQ(working.nextLine(), R"({"jsonrpc":"2.0","id":2,"result":{}})");
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 1; }));
    working.closeSending();
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
}

// A support folder of another user stops the start: its secret would not be private.
TEST_F(ActionServerTest, ASupportFolderOfAnotherUserStopsTheStart)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_TRUE(QDir().mkpath(home.path()));
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), 12345, 12345), 0);
    startServer();
    EXPECT_FALSE(server->isCurrent());
    ASSERT_TRUE(server->actionServerFailure());
    EXPECT_TRUE(server->actionServerFailure()->contains("belongs to another user"))
        << server->actionServerFailure()->toStdString();
    EXPECT_FALSE(QFile::exists(channelPath()));
    ::chown(QFile::encodeName(home.path()).constData(), 0, 0);
}
