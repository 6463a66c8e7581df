/*
 * Runs real MCP servers, over standard streams and over HTTP, and checks what a module instance
 * makes of their answers, errors, silence and death. Most tests build an McpModule, which owns the
 * manifest, the values and the log, send calls through its instance and compare the outcome as one
 * text. Tests of time limits install a manual clock before the module is built and put the
 * previous one back at the end. What happens in another process is polled with a real-time
 * ceiling, since the manual clock has no hold on it.
 */
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/modules/manifest_file.h"
#include "app/core/settings/module_setting.h"
#include "app/sources/runtime/mcp_module_instance.h"
#include "app/sources/runtime/module_manager.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorvel;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

bool sdkInstalled()
{
    // Looks for the package file in the source tree, so a machine without the node packages skips
    // the tests that need them instead of failing them.
    return QFile::exists(
        QStringLiteral(QUORVEL_SOURCE_DIR "/tests/node_modules/@modelcontextprotocol/sdk/package.json"));
}

// Reads the process state from /proc, which ties this check to Linux. A process that has ended but
// was not yet reaped still has its entry there, with the state Z, and counts as gone.
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last closing one is the safe anchor. In "42 (node) S 1" the state S lies two characters
    // after it.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// One MCP module instance over a chosen manifest, with its log and values.
struct McpModule
{
    ModuleManifest manifest;
    QStringList log;
    ModuleValues values;
    // Declared last and therefore destroyed first: its callbacks capture this and use values and
    // log, which must outlive it. For the same reason the object has to stay where it was built.
    std::unique_ptr<McpModuleInstance> instance;

    McpModule(ModuleManifest read, const QString &folder, ModuleValues given)
        : manifest(std::move(read))
        , values(std::move(given))
    {
        instance = std::make_unique<McpModuleInstance>(
            manifest, folder, launch::searchFolders(qEnvironmentVariable("PATH")),
            // A copy spelled out: GCC 12 moves a member named alone in co_return.
            [this]() -> QCoro::Task<ModuleValues> { co_return ModuleValues(values); },
            [this](const QString &line) { log.append(line); });
    }

    // Waits for the call to end and returns the answer as it came; a SourceError passes on to the
    // caller. The storeUrl sent in the request is a dummy, apart from the address held in values.
    json hints(const QString &term, StopSignalPtr stop = nullptr)
    {
        return test::awaitTask(
            instance->call(EModuleCall::hints,
                           buildModuleRequest(EModuleCall::hints, "us", json{{"term", term.toStdString()}},
                                              json{{"settings", {{"storeUrl", "x"}}}}),
                           stop));
    }
    // Folds answers and failures into one text so that a table can hold both: an answer as compact
    // JSON, a SourceError as its kind, a colon and its message. Other exceptions pass through and
    // fail the test.
    QString outcome(const QString &term)
    {
        try {
            return QString::fromStdString(hints(term).dump());
        } catch (const SourceError &error) {
            return enumName(error.kind()) + ": " + error.message();
        }
    }
};

ModuleValues valuesWith(const QString &storeUrl, const QString &secret = {})
{
    ModuleValues values;
    values.plain.set("storeUrl", storeUrl);
    // Copied after the address is set, so both sets hold it. The secret is added to the copy
    // afterwards and thus stays out of plain; with an empty secret the two sets are equal and the
    // list of secrets is empty.
    values.withSecrets = values.plain;
    if (!secret.isEmpty()) {
        values.withSecrets.set("apiKey", secret);
        values.secrets = {secret};
    }
    return values;
}

// If the manifest file does not read, std::get throws bad_variant_access, so a broken fixture
// shows up at once instead of as a strange outcome later.
ModuleManifest stdioManifest()
{
    return std::get<ModuleManifest>(readManifestFile(test::fixtureModule("mcp-store")));
}

// A skip in SetUp keeps the test body from running, so the tests of this class need no check of
// their own. The tests with the Python server below do without this class, as they need no node
// packages.
class McpModules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sdkInstalled())
            GTEST_SKIP() << "the MCP SDK is not installed (scripts/deps.sh)";
    }
};

TEST_F(McpModules, ToolResultsOverStandardStreams)
{
    test::FakeStore store;
    McpModule module(stdioManifest(), test::fixtureModule("mcp-store"), valuesWith(store.address(), "sk-secret-1"));
    struct Case
    {
        const char *term;
        QString outcome;
    };
    // All rows run in order on one instance. The last repeats the first to show that the module
    // still answers after the flood, and the count of two below also proves that no other row
    // costs a connection. The error envelope comes back as an ordinary answer: call does not turn
    // it into a failure.
    const Case cases[] = {
        {"ch", R"({"hints":["chess","chess clock","chess puzzles"]})"},
        {"text-json", R"({"hints":["from","text"]})"},
        {"plain-text", "unreadable: MCP store answered with something that is not JSON"},
        {"error-mark", "failed: MCP store: the store is closed today"},
        {"error-envelope", R"({"error":{"kind":"badKey","message":""}})"},
        {"protocol-error", "failed: MCP store: no such term here"},
        {"env", R"({"hints":["sk-secret-1"]})"},
        {"flood", "failed: MCP store: the server sent a message of more than 8 MB"},
        {"ch", R"({"hints":["chess","chess clock","chess puzzles"]})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(module.outcome(c.term), c.outcome) << c.term;
    // The flood closed the first connection; the next call connected anew.
    EXPECT_EQ(module.instance->connectionCount(), 2);
    // Only the operation's own keys reach the tool.
    const json listing = test::awaitTask(module.instance->call(
        EModuleCall::listing,
        buildModuleRequest(EModuleCall::listing, "us", json{{"appId", "1000"}}, json{{"settings", {{"apiKey", "x"}}}}),
        nullptr));
    // The request was built with settings as well, and the tool must see none of them. JSON arrays
    // compare element by element, so the order of the keys is checked too.
    EXPECT_EQ(listing["seenKeys"], json({"operation", "market", "appId"}));
    EXPECT_EQ(listing["listing"]["name"], "Chess Master");
    test::awaitTask(module.instance->dispose());
}

TEST_F(McpModules, MissingValueGivesAnEmptyText)
{
    test::FakeStore store;
    McpModule module(stdioManifest(), test::fixtureModule("mcp-store"), valuesWith(store.address()));
    // The same term gives sk-secret-1 in the test above, where a key was set. Without one the
    // server still starts and reads an empty text.
    EXPECT_EQ(module.outcome("env"), R"({"hints":[""]})");
    test::awaitTask(module.instance->dispose());
}

TEST_F(McpModules, ConcurrentFirstCallsShareOneConnection)
{
    test::FakeStore store;
    McpModule module(stdioManifest(), test::fixtureModule("mcp-store"), valuesWith(store.address()));
    int answered = 0;
    for (int i = 0; i < 4; ++i) {
        // A QCoro task starts at once and runs on after its Task object is dropped, so the four
        // calls overlap. The module and the counter are parameters, not captures, because captures
        // would die with the temporary lambda while the coroutine is still suspended.
        [](McpModule &module, int &answered) -> QCoro::Task<void> {
            json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "su"}});
            co_await module.instance->call(EModuleCall::hints, request, nullptr);
            ++answered;
        }(module, answered);
    }
    ASSERT_TRUE(test::spinUntil([&] { return answered == 4; }, 30s));
    EXPECT_EQ(module.instance->connectionCount(), 1);
    test::awaitTask(module.instance->dispose());
}

TEST_F(McpModules, SlowToolEndsAtTheLimitAndIsCancelled)
{
    auto clock = std::make_shared<ManualWaitClock>(1'000'000'000);
    auto previous = setWaitClock(clock);
    // No fake store is started: this call is meant to end by the limit, not by an answer.
    McpModule module(stdioManifest(), test::fixtureModule("mcp-store"), valuesWith("http://127.0.0.1:9"));
    // Empty while the call runs. An unexpected answer sets it too, so the comparison below fails
    // with a clear text instead of the test running into its ceiling.
    std::optional<QString> failure;
    [](McpModule &module, std::optional<QString> &failure) -> QCoro::Task<void> {
        try {
            json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "slow"}});
            co_await module.instance->call(EModuleCall::hints, request, nullptr);
            failure = "answered";
        } catch (const SourceError &error) {
            failure = error.message();
        }
    }(module, failure);
    // Connected and waiting on the tool: the only timer is the answer limit.
    ASSERT_TRUE(test::spinUntil([&] { return module.instance->isConnected() && clock->pendingWaits() == 1; }, 30s));
    // Moving the clock ends the limit at once. The 10 s given to spinUntil are a real-time ceiling
    // for the coroutine and the server to react, not the limit under test.
    clock->advance(10s);
    ASSERT_TRUE(test::spinUntil([&] { return failure.has_value(); }, 10s));
    EXPECT_EQ(failure, "MCP store did not answer in 10 s");
    EXPECT_TRUE(test::spinUntil(
        [&] {
            return std::any_of(module.log.begin(), module.log.end(),
                               [](const QString &line) { return line.startsWith("cancelled request"); });
        },
        10s))
        << module.log.join(" | ").toStdString();
    // The idle timer took the answer limit's place; five minutes later the server is gone.
    const qint64 pid = module.instance->serverProcessId();
    ASSERT_GT(pid, 0);
    // With the 1 s further down this makes 300 s. At 299 s the server must still run, which pins
    // the idle limit from below.
    clock->advance(299s);
    // Gives a timer that fired too early the chance to close the server before the check;
    // otherwise such an error could go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(processRuns(pid));
    clock->advance(1s);
    // The connection counts as closed as soon as the timer fires, so this is checked without
    // polling. The process needs real time to end and is polled.
    EXPECT_FALSE(module.instance->isConnected());
    EXPECT_TRUE(test::spinUntil([&] { return !processRuns(pid); }, 10s));
    // The clock is shared by the whole test program; left in place, it would make the waits of
    // later tests stand still.
    setWaitClock(previous);
}

TEST_F(McpModules, ServerThatDiesIsStartedAgainByTheNextCall)
{
    test::FakeStore store;
    McpModule module(stdioManifest(), test::fixtureModule("mcp-store"), valuesWith(store.address()));
    const QString first = module.outcome("pid");
    // The streamed call is evaluated only when the expectation fails, so in a passing run it
    // neither reaches the dead server nor adds a connection to the count below.
    EXPECT_TRUE(module.outcome("die").startsWith("failed: MCP store: ")) << module.outcome("x").toStdString();
    // The failed call may return before the loss of the connection is noted. Waiting for that
    // makes sure the next call has to start a server.
    ASSERT_TRUE(test::spinUntil([&] { return !module.instance->isConnected(); }, 10s));
    const QString second = module.outcome("pid");
    EXPECT_NE(first, second);
    // A failure text would differ from the first answer as well, so this shows that the second one
    // really is an answer.
    EXPECT_TRUE(second.startsWith(R"({"hints":[)"));
    EXPECT_EQ(module.instance->connectionCount(), 2);
    // On a string list contains looks for an equal entry, so the server's line must arrive whole
    // and without a prefix.
    EXPECT_TRUE(module.log.contains("dying now"));
    test::awaitTask(module.instance->dispose());
}

TEST_F(McpModules, StreamableHttp)
{
    test::FakeStore store;
    QProcess server;
    // Here the test owns the server process, and the module is given nothing but an address to
    // connect to.
    server.start("node", {test::fixtureModule("mcp-store/server.mjs"), "--http"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(20000));
    // The server prints its port as its first line. Text that is not a number gives 0, which the
    // next check catches.
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule("mcp-http-store")));
    // The fixture's address carries the port as ":1/". With port 40123 it becomes ":40123/", and
    // the rest of the address stays as written.
    manifest.run.address.replace(":1/", QStringLiteral(":%1/").arg(port));
    McpModule module(manifest, test::fixtureModule("mcp-http-store"), valuesWith(store.address()));
    EXPECT_EQ(module.outcome("bu"), R"({"hints":["budget"]})");
    EXPECT_EQ(module.outcome("error-mark"), "failed: MCP HTTP store: the store is closed today");
    EXPECT_EQ(module.outcome("protocol-error"), "failed: MCP HTTP store: no such term here");
    EXPECT_EQ(module.outcome("flood"), "failed: MCP HTTP store: the server sent a message of more than 8 MB");
    EXPECT_EQ(module.outcome("su"), R"({"hints":["sudoku","sudoku zen"]})");
    // Over HTTP the flood does not cost the connection: the term after it is answered and the
    // count is still one, where the standard streams needed a second connection.
    EXPECT_EQ(module.instance->connectionCount(), 1);
    test::awaitTask(module.instance->dispose());
    // Closing its input is how the test asks the server to end. It has to be gone before the next
    // part, which expects that nobody listens on the port.
    server.closeWriteChannel();
    server.waitForFinished(5000);

    // Nothing listens any more: the module's address does not answer.
    McpModule gone(manifest, test::fixtureModule("mcp-http-store"), valuesWith(store.address()));
    const QString outcome = gone.outcome("bu");
    // Only the start is compared, as the text after the last colon tells the cause of the failed
    // connection and is not fixed here.
    EXPECT_TRUE(outcome.startsWith("offline: MCP HTTP store: 127.0.0.1 does not answer: ")) << outcome.toStdString();
}

TEST_F(McpModules, SlowToolOverHttpIsCancelledOnTheServer)
{
    QProcess server;
    server.start("node", {test::fixtureModule("mcp-store/server.mjs"), "--http"});
    ASSERT_TRUE(server.waitForStarted() && server.waitForReadyRead(20000));
    const int port = server.readLine().trimmed().toInt();
    auto clock = std::make_shared<ManualWaitClock>(1'000'000'000);
    auto previous = setWaitClock(clock);
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule("mcp-http-store")));
    manifest.run.address.replace(":1/", QStringLiteral(":%1/").arg(port));
    McpModule module(manifest, test::fixtureModule("mcp-http-store"), valuesWith("http://127.0.0.1:9"));
    std::optional<QString> failure;
    [](McpModule &module, std::optional<QString> &failure) -> QCoro::Task<void> {
        try {
            json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "slow"}});
            co_await module.instance->call(EModuleCall::hints, request, nullptr);
            failure = "answered";
        } catch (const SourceError &error) {
            failure = error.message();
        }
    }(module, failure);
    // As over standard streams, one pending wait on a connected module means that the handshake is
    // over and only the answer limit runs. Moving the clock earlier could end a different wait.
    ASSERT_TRUE(test::spinUntil([&] { return module.instance->isConnected() && clock->pendingWaits() == 1; }, 30s));
    clock->advance(10s);
    ASSERT_TRUE(test::spinUntil([&] { return failure.has_value(); }, 10s));
    EXPECT_EQ(failure, "MCP HTTP store did not answer in 10 s");
    QByteArray serverLog;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            // Reading empties the buffer, and the line may arrive in pieces, so the output is
            // gathered over the rounds and the whole of it is searched.
            serverLog += server.readAllStandardError();
            return serverLog.contains("cancelled request");
        },
        10s))
        << serverLog.toStdString();
    test::awaitTask(module.instance->dispose());
    setWaitClock(previous);
    server.closeWriteChannel();
    server.waitForFinished(5000);
}

TEST_F(McpModules, ThroughTheManagerNothingIsLeftAfterDisposal)
{
    test::FakeStore store;
    ModuleManager manager([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                          launch::searchFolders(qEnvironmentVariable("PATH")));
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    test::awaitTask(manager.applySettings({{"mcp-store", test::fixtureModule("mcp-store"), {}, std::nullopt}},
                                          ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}}));
    auto source = manager.source("mcp-store");
    ASSERT_TRUE(source);
    // The source hands out its instance by a general type. The cast proves that the manager built
    // an MCP instance from the manifest, and it opens the way to the process id.
    auto *instance = dynamic_cast<McpModuleInstance *>(&source->instance());
    ASSERT_TRUE(instance);
    json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "ch"}});
    test::awaitTask(instance->call(EModuleCall::hints, request, nullptr));
    // Taken before disposal, so that the process can be looked up afterwards without touching the
    // instance.
    const qint64 pid = instance->serverProcessId();
    ASSERT_TRUE(processRuns(pid));
    test::awaitTask(manager.disposeModules());
    EXPECT_TRUE(test::spinUntil([&] { return !processRuns(pid); }, 10s));
    EXPECT_TRUE(test::spinUntil([&] { return launch::ChildJob::liveJobCount() == 0; }, 10s));
}

} // namespace

namespace {

// Runs one hints call on the misbehaving server in the given mode, then
// closes the module.
QString misbehavingOutcome(const QString &mode)
{
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule("mcp-misbehaving")));
    // The manifest's command is replaced so that the mode reaches the server as its argument; the
    // rest of the manifest stays the same in each case.
    manifest.run.command = {"python3", "server.py", mode};
    McpModule module(manifest, test::fixtureModule("mcp-misbehaving"), ModuleValues{});
    const QString outcome = module.outcome("x");
    // Closed before returning, so every mode gets a server of its own and the count of live jobs
    // can fall to zero after the last one.
    test::awaitTask(module.instance->dispose());
    return outcome;
}

TEST(McpMisbehaving, EachBrokenRuleIsOneClearFailure)
{
    struct Case
    {
        const char *mode;
        QString outcome;
    };
    // Lines of junk and a repeated answer are tolerated and give the normal result. An unknown
    // protocol version keeps the module from starting and is unusable, while a message that is too
    // large breaks a call and is failed.
    const Case cases[] = {
        {"junk-first", R"({"hints":["ok"]})"},
        {"twice", R"({"hints":["ok"]})"},
        {"old-version",
         "unusable: The module Misbehaving MCP does not start: the server speaks MCP version "
         "\u201c2023-01-01\u201d, which Quorvel does not"},
        {"flood", "failed: Misbehaving MCP: the server sent a message of more than 8 MB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(misbehavingOutcome(c.mode), c.outcome) << c.mode;
    EXPECT_TRUE(test::spinUntil([&] { return launch::ChildJob::liveJobCount() == 0; }, 10s));
}

TEST(McpMisbehaving, ServerThatNeverAnswersTheHandshake)
{
    auto clock = std::make_shared<ManualWaitClock>(1'000'000'000);
    auto previous = setWaitClock(clock);
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule("mcp-misbehaving")));
    manifest.run.command = {"python3", "server.py", "silent"};
    McpModule module(manifest, test::fixtureModule("mcp-misbehaving"), ModuleValues{});
    std::optional<QString> failure;
    [](McpModule &module, std::optional<QString> &failure) -> QCoro::Task<void> {
        try {
            json request = buildModuleRequest(EModuleCall::hints, "us", json{{"term", "x"}});
            co_await module.instance->call(EModuleCall::hints, request, nullptr);
            failure = "answered";
        } catch (const SourceError &error) {
            failure = enumName(error.kind()) + ": " + error.message();
        }
    }(module, failure);
    // The one pending wait is the handshake limit. Being connected cannot be part of this
    // condition, since the handshake never completes.
    ASSERT_TRUE(test::spinUntil([&] { return clock->pendingWaits() == 1; }, 10s));
    // 29 s lie just inside the 30 s limit. The events are run before the check so that a limit set
    // too short would show; the next second then reaches it exactly.
    clock->advance(29s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(failure);
    clock->advance(1s);
    ASSERT_TRUE(test::spinUntil([&] { return failure.has_value(); }, 10s));
    EXPECT_EQ(failure, "unusable: The module Misbehaving MCP does not start: no answer to the MCP handshake in 30 s");
    EXPECT_FALSE(module.instance->isConnected());
    // The server that did not answer is closed with nothing left behind.
    EXPECT_TRUE(test::spinUntil([&] { return launch::ChildJob::liveJobCount() == 0; }, 10s));
    setWaitClock(previous);
}

} // namespace

namespace {

// QStringLiteral takes literals only; the source folder is a macro that expands to one, so the two
// parts join at compile time.
const QString everythingServer =
    QStringLiteral(QUORVEL_SOURCE_DIR "/tests/node_modules/@modelcontextprotocol/server-everything/dist/index.js");

// The reference server of the MCP project, a peer written apart from ours: it
// greets with a notification before it answers, and has no store tools.
TEST(McpEverything, AForeignServerConnectsAndALackingToolIsOneClearFailure)
{
    if (!QFile::exists(everythingServer))
        GTEST_SKIP() << "the reference MCP server is not installed (scripts/deps.sh)";
    // Starts from the store's manifest and changes just the name, the command and the environment,
    // so the store's tool names are still asked for. The environment is cleared because its
    // entries were written for the store's server.
    ModuleManifest manifest = stdioManifest();
    manifest.name = QStringLiteral("Everything");
    manifest.run.command = {"node", everythingServer, "stdio"};
    manifest.run.environment.clear();
    // An empty folder will do, because the command names the script by its full path.
    QTemporaryDir folder;
    McpModule module(manifest, folder.path(), ModuleValues{});
    const QString first = module.outcome("chess");
    EXPECT_EQ(first, "failed: Everything: MCP error -32602: Tool store_hints not found")
        << "the server's JSON-RPC error, named by the module";
    // The session stays usable: the same one sentence again, with no new start.
    EXPECT_EQ(module.outcome("chess"), first);
    test::awaitTask(module.instance->dispose());
    EXPECT_TRUE(test::spinUntil([&] { return launch::ChildJob::liveJobCount() == 0; }, 10s))
        << "the server is gone after the module";
}

} // namespace
