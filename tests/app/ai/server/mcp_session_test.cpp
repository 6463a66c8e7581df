/*
 * Exercises the MCP service of the action server at two levels. The McpSessionTest cases start a
 * real server and talk to it through its socket, where a secret line and a session line come
 * before any MCP. The McpToolCalls cases run serveMcp over a memory pipe with a caller written in
 * the test, so progress, cancelling and broken text can be produced at will. The rest call the
 * catalogue's offer and the server's description directly. Answers are mostly compared as dumped
 * text, so the order of JSON members is part of what is checked.
 */
#include "server_fixture.h"
#include "server_peer.h"

#include "app/ai/actions/action_service_rows.h"
#include "app/ai/server/mcp_session.h"
#include "app/ai/server/server_description.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "platform/mcp/memory_pipe.h"
#include "tests/platform/mcp/mcp_test_peer.h"

#include <qcoro/qcorosignal.h>

using namespace quorvel;
using namespace quorvel::test;
using nlohmann::ordered_json;

namespace {

// The instructions as the agents are to read them.
const char *const instructions =
    "Quorvel tracks where apps rank in App Store, Google Play and RuStore search, per keyword and market. Start with "
    "apps_list: the other tools take an app by the name or id it gives. Places and numbers come from scans Quorvel "
    "keeps; scan_run searches the stores again, keywords_scan some keywords alone. The store_* tools read any app, "
    "search, chart or listing of a store as it is now, without tracking it. Long work \u2014 scans, charts, the AI "
    "\u2014 runs as tasks in Quorvel: the call waits up to 45 seconds and answers with the task; call tasks_wait to "
    "wait more, task_stop to stop it. A task goes on when the agent disconnects. Ask the user before a tool that "
    "removes or replaces data, and before running a tool that spends their AI (it says so) for many apps or markets.";

// Builds a request that carries an id and so expects an answer. Notifications have no id and are
// written out by hand where they are sent. The nested braces become a JSON object because each
// inner pair starts with a string.
ordered_json request(int id, const char *method, ordered_json params = ordered_json::object())
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// The version is the one the client asks for; the server's answer says which one the session uses.
ordered_json initializeParams(const char *version)
{
    return {{"protocolVersion", version},
            {"capabilities", ordered_json::object()},
            {"clientInfo", {{"name", "test"}, {"version", "1"}}}};
}

// Adds the client's half of opening a session to the fixture. startAccepting has to come before
// openSession, because the port and the secret exist only for a started server.
class McpSessionTest : public ServerFixture
{
protected:
    // A peer past the secret line and the hello of an MCP session, initialized.
    std::unique_ptr<ServerPeer> openSession(const char *version = "2025-06-18")
    {
        auto peer = std::make_unique<ServerPeer>(server->port());
        // The secret goes first and is read from the channel file at this moment.
        peer->send(secretLine());
        peer->sendJson(mcpSessionLine());
        // This greeting belongs to the channel and is no JSON-RPC message, so it is taken off
        // before MCP answers are read. EXPECT and not ASSERT, as a fatal assertion cannot stand in
        // a function that returns a value.
        EXPECT_EQ(peer->nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
        // Id 1 is used up here, which is why the tests' own requests mostly count from 2.
        peer->sendJson(request(1, "initialize", initializeParams(version)));
        hello = peer->nextAnswer();
        // A notification: nothing comes back, so nothing is read after it.
        peer->sendJson({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
        return peer;
    }

    // The whole answer to initialize from the last openSession, with its "result" still around it;
    // not the channel's greeting line.
    ordered_json hello;
};

// One pipe to serveMcp over a caller the test gives.
struct FakeCallerSession
{
    // Goes through initialize with id 0 and drops its answer, so a test starts at id 1 and the
    // first line it reads belongs to its own request.
    explicit FakeCallerSession(ActionCaller caller)
        : peer(*pipe.second)
        , serving(serveMcp(std::move(caller), QStringLiteral("1.0"), pipe.first.get()))
    {
        peer.writeJson(request(0, "initialize", initializeParams("2025-11-25")));
        peer.nextLine();
    }
    // Closing the test's end lets serveMcp finish, and waiting for it here keeps the coroutine
    // from outliving the pipe it was given a pointer to.
    ~FakeCallerSession()
    {
        pipe.second->close();
        awaitTask(std::move(serving));
    }

    // Declared before the other two because both are built from its ends: members are constructed
    // in this order and destroyed in the reverse one.
    mcp::MemoryPipe pipe;
    RawPeer peer;
    QCoro::Task<void> serving;
};

} // namespace

// initialize and tools/list through the socket: the identity with the tool's version,
// the instructions, the tools capability alone; every catalogue entry once, in order.
TEST_F(McpSessionTest, TheServerIntroducesItselfAndListsTheCatalogue)
{
    startAccepting();
    auto peer = openSession();
    const ordered_json &result = hello["result"];
    EXPECT_EQ(result["protocolVersion"], "2025-06-18");
    // 9.8.7 is the default appVersion of mcpSessionLine: the version shown is what the session
    // line brought, so the two literals change together.
    EXPECT_EQ(result["serverInfo"].dump(), R"({"name":"quorvel","title":"Quorvel","version":"9.8.7"})");
    EXPECT_EQ(result["capabilities"].dump(), R"({"tools":{"listChanged":true}})");
    EXPECT_EQ(result["instructions"], instructions);

    peer->sendJson(request(2, "tools/list"));
    const ordered_json tools = peer->nextAnswer()["result"]["tools"];
    // Fatal, since the loop below uses one index for both lists.
    ASSERT_EQ(tools.size(), toolCatalog().size());
    // The literal count catches an entry that vanishes from the catalogue, which the comparison
    // with toolCatalog() alone would not. A new tool means a new number here, and in the count of
    // spending tools below if it spends AI.
    ASSERT_EQ(tools.size(), 52u);
    int spending = 0;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const ToolCatalogEntry &entry = toolCatalog()[i];
        const ordered_json &tool = tools[i];
        EXPECT_EQ(tool["name"], entry.name.toStdString());
        EXPECT_EQ(tool["annotations"]["title"], entry.title.toStdString());
        // The two hints come from one effect, so at most one of them is true; an effect that is
        // neither reads nor destroys gives false for both.
        EXPECT_EQ(tool["annotations"]["readOnlyHint"], entry.effect == EActionEffect::reads);
        EXPECT_EQ(tool["annotations"]["destructiveHint"], entry.effect == EActionEffect::destroys);
        const std::string description = tool["description"];
        if (entry.spendsAi) {
            ++spending;
            EXPECT_EQ(tool["_meta"].dump(), R"({"app.quorvel/spends":"ai"})");
            // The spending note has to be the very end of the description, after a space. The note
            // about sources may stand anywhere in it, so a tool with both keeps the spending note
            // last.
            EXPECT_TRUE(description.ends_with(" " + spendsAiNote().toStdString())) << description;
        } else {
            EXPECT_FALSE(tool.contains("_meta")) << entry.name.toStdString();
        }
        if (entry.asksSources)
            EXPECT_NE(description.find(asksSourcesNote().toStdString()), std::string::npos);
    }
    EXPECT_EQ(spending, 5);
}

// Calls run as actions of the app: a change, a read that shows it, a refusal with its
// kind first; the session's connection closing ends the session.
TEST_F(McpSessionTest, ToolCallsRunAsActionsOfTheApp)
{
    ServiceSeeds seeds;
    addActionRows(seeds);
    addTrackedAppRows(seeds);
    // The folders store is the shell's row; the shell is not part of this test.
    seeds.areaRows[101] = [](ServiceContainer &c) {
        c.registerSingleton<FoldersRepository>(
            [](ServiceContainer &c) { return std::make_shared<FoldersRepository>(c.resolve<LocalDatabase>()); });
    };
    // No secret is saved: the home's keyring is no part of the test.
    seeds.makeCredentialStore = [] {
        CredentialEntryOps ops;
        ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
        ops.write = [](const QString &, const QByteArray &, const QString &) {};
        ops.remove = [](const QString &) { return false; };
        return std::make_shared<CredentialStore>(ops);
    };
    // The services are built and made current before the session opens, so the calls below find
    // them at once and do not wait, as they do in
    // ACallWaitingForTheServicesEndsOnTheCancelAndTheClose.
    auto services = awaitTask(registerServices(std::move(seeds)));
    currentServices().set(services);
    startAccepting();
    auto peer = openSession();

    peer->sendJson(request(2, "tools/call", {{"name", "folder_add"}, {"arguments", {{"name", "Work"}}}}));
    const ordered_json added = peer->nextAnswer()["result"];
    // Success is shown by isError being absent, not by a false value.
    EXPECT_FALSE(added.contains("isError")) << added.dump();

    peer->sendJson(request(3, "tools/call", {{"name", "apps_list"}, {"arguments", ordered_json::object()}}));
    const ordered_json listed = peer->nextAnswer()["result"];
    ASSERT_TRUE(listed.contains("structuredContent")) << listed.dump();
    ASSERT_EQ(listed["content"].size(), 1u);
    EXPECT_EQ(listed["content"][0]["type"], "text");
    // An object result goes out twice, as structuredContent and as its own dump in the single text
    // block, and both must agree to the byte.
    EXPECT_EQ(listed["content"][0]["text"], listed["structuredContent"].dump());
    // The folder made by the first call shows up in the second, so both calls worked on the same
    // data.
    EXPECT_NE(listed["content"][0]["text"].get<std::string>().find("\"Work\""), std::string::npos) << listed.dump();

    peer->sendJson(request(4, "tools/call", {{"name", "app_remove"}, {"arguments", {{"app", "No such app"}}}}));
    const ordered_json refused = peer->nextAnswer()["result"];
    // A refusal by the action is still a JSON-RPC result, marked with isError; its text is JSON of
    // the form {"error":{"kind":"not_found",...}}. Codes such as -32602 are kept for calls that
    // never reach an action.
    EXPECT_EQ(refused["isError"], true);
    EXPECT_FALSE(refused.contains("structuredContent"));
    const ordered_json error = ordered_json::parse(refused["content"][0]["text"].get<std::string>());
    ASSERT_TRUE(error.contains("error")) << error.dump();
    EXPECT_EQ(error["error"].begin().key(), "kind");
    EXPECT_EQ(error["error"]["kind"], "not_found");

    // A bad line gets -32700 and the session goes on.
    peer->send("not json\n");
    EXPECT_EQ(peer->nextAnswer()["error"]["code"], -32700);
    peer->sendJson(request(5, "ping"));
    EXPECT_EQ(peer->nextAnswer().dump(), R"({"jsonrpc":"2.0","id":5,"result":{}})");

    // Pins the count at 1 first, so that the 0 awaited below can only come from this connection
    // ending.
    ASSERT_EQ(server->openConnectionCount(), 1);
    peer->closeSending();
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
    // The current services are not part of the fixture, so TearDown does not clear them; the test
    // does it itself to leave none behind for the next one.
    currentServices().set(nullptr);
}

// Progress goes out only with a token: numbered 1, 2, 3, with a message, never a total.
// Making the product's server lists no tools; the first session's asking lists the
// catalogue, once, as tools/list is to give it. The child process starts with nothing listed.
TEST(CatalogueMcpOffer, ListsTheToolsWhenFirstAskedAndOnce)
{
    // In this style the child runs the test binary anew instead of going on from a fork, so the
    // listing counter starts at 0 whatever tests ran earlier in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in the child and has to end it by std::exit. Two separately made offers are
    // asked, yet the count must stay at 1, so the listing is shared between them. The line on
    // stderr is matched as well as the exit code, which shows the actual counts when the test
    // fails.
    EXPECT_EXIT(
        {
            ActionServer server;
            const McpOffer offer = catalogueMcpOffer();
            const int atStart = catalogueMcpListings();
            const McpTools first = offer.tools();
            const McpTools second = productActionServerOptions().mcp.tools();
            const McpTools expected = toolCatalogToMcpTools();
            bool same = first.size() == expected.size() && second.size() == expected.size() && !expected.empty();
            for (std::size_t i = 0; same && i < expected.size(); ++i)
                same = first[i].second == expected[i].second && second[i].second == expected[i].second &&
                    mcpToolDeclaration(first[i].first, *first[i].second).dump() ==
                        mcpToolDeclaration(expected[i].first, *expected[i].second).dump();
            std::fprintf(stderr, "listed at start %d, after asking %d, same %d\n", atStart, catalogueMcpListings(),
                         int(same));
            std::exit(atStart == 0 && catalogueMcpListings() == 1 && same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "listed at start 0, after asking 1, same 1");
}

TEST(McpToolCalls, ProgressIsNumberedAndWorded)
{
    // Three reports cover the ways a message is worded. (1, none, none) has no total, so it gives
    // the bare title. (3, none, 10) gives the title with (3/10). (none, "Reading", 10) gives
    // "Reading (0/10)": a missing amount counts as 0, the earlier 3 is not carried over.
    ActionCaller caller;
    caller.run = [](QString, nlohmann::json, RunProgress progress,
                    StopSignalPtr) -> QCoro::Task<nlohmann::ordered_json> {
        progress(1, std::nullopt, std::nullopt);
        progress(3, std::nullopt, 10);
        progress(std::nullopt, QStringLiteral("Reading"), 10);
        co_return nlohmann::ordered_json::array({1, 2});
    };
    FakeCallerSession session(caller);
    session.peer.writeJson(request(
        1, "tools/call",
        {{"name", "tasks_list"}, {"arguments", ordered_json::object()}, {"_meta", {{"progressToken", "tok"}}}}));
    // Without words of its own a report is named by the tool's title, so the called tool has to be
    // a real catalogue name even though the caller is a fake.
    const QString title = findCatalogEntry("tasks_list")->title;
    // The progress number counts the reports sent and is not the amount done: the second report
    // says 3 of 10 and goes out as progress 2. The total appears in the message only.
    const std::vector<std::string> expected = {
        ordered_json({{"jsonrpc", "2.0"},
                      {"method", "notifications/progress"},
                      {"params", {{"progressToken", "tok"}, {"progress", 1}, {"message", title.toStdString()}}}})
            .dump(),
        ordered_json(
            {{"jsonrpc", "2.0"},
             {"method", "notifications/progress"},
             {"params", {{"progressToken", "tok"}, {"progress", 2}, {"message", (title + " (3/10)").toStdString()}}}})
            .dump(),
        ordered_json({{"jsonrpc", "2.0"},
                      {"method", "notifications/progress"},
                      {"params", {{"progressToken", "tok"}, {"progress", 3}, {"message", "Reading (0/10)"}}}})
            .dump(),
    };
    for (const std::string &line : expected)
        EXPECT_EQ(session.peer.nextLine().toStdString(), line);
    // A list answers with its text only.
    EXPECT_EQ(session.peer.nextLine(),
              R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"[1,2]"}]}})");

    // The same caller reports three times again, but without a token the very next line is the
    // answer.
    session.peer.writeJson(request(2, "tools/call", {{"name", "tasks_list"}, {"arguments", ordered_json::object()}}));
    EXPECT_EQ(session.peer.nextLine(),
              R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"[1,2]"}]}})");
}

// A cancelled call fires the action's cancel and gets no answer; the session goes on.
TEST(McpToolCalls, ACancelReachesTheActionAndNoAnswerFollows)
{
    // Shared, because the flag is set inside the action's coroutine and read by the test.
    auto cancelled = std::make_shared<bool>(false);
    ActionCaller caller;
    caller.run = [cancelled](QString, nlohmann::json, RunProgress,
                             StopSignalPtr cancel) -> QCoro::Task<nlohmann::ordered_json> {
        // The action hangs here until its cancel fires, so it can end in no other way and the flag
        // proves the cancel arrived.
        co_await qCoro(cancel.get(), &StopSignal::fired);
        *cancelled = true;
        // Thrown like any refusal, but the call was cancelled, so this must not turn into an
        // isError answer.
        throw OperationError(EActionFailure::stopped, QStringLiteral("Stopped."));
    };
    FakeCallerSession session(caller);
    session.peer.writeJson(request(7, "tools/call", {{"name", "tasks_wait"}, {"arguments", ordered_json::object()}}));
    // The call is still running, so nothing has been written for it yet.
    EXPECT_FALSE(session.peer.hasLines());
    session.peer.writeJson({{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", 7}}}});
    ASSERT_TRUE(spinUntil([cancelled] { return *cancelled; }));
    // Sent only after the action has seen its cancel. The next line being the ping's answer shows
    // that nothing was written for request 7 before it.
    session.peer.writeJson(request(8, "ping"));
    EXPECT_EQ(session.peer.nextLine(), R"({"jsonrpc":"2.0","id":8,"result":{}})");
}

// The description: format 1, the five versions in one group, the identity with the empty
// version, and the tools exactly as the live server lists them.
TEST_F(McpSessionTest, TheDescriptionHoldsOneGroupOfFiveVersions)
{
    startAccepting();
    QFile file(describedPath());
    // Opened without waiting: the description has to be on disk by the time the server accepts.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ordered_json described = ordered_json::parse(file.readAll().toStdString());
    EXPECT_EQ(described.begin().key(), "format");
    EXPECT_EQ(described["format"], 1);
    ASSERT_EQ(described["sessions"].size(), 1u);
    const ordered_json &group = described["sessions"][0];
    // The five versions share one group because the rest of their answers is the same. The
    // protocol version is what differs, hence its absence from the group's hello below.
    EXPECT_EQ(group["protocols"].dump(), R"(["2025-11-25","2025-06-18","2025-03-26","2024-11-05","2024-10-07"])");
    EXPECT_FALSE(group["hello"].contains("protocolVersion"));
    EXPECT_EQ(group["hello"]["serverInfo"].dump(), R"({"name":"quorvel","title":"Quorvel","version":""})");
    EXPECT_EQ(group["hello"]["instructions"], instructions);

    // Asks for the last version in the group's list, to show that the shared tools hold for it
    // too.
    auto peer = openSession("2024-10-07");
    peer->sendJson(request(2, "tools/list"));
    // The group keeps the whole result of tools/list, so it is compared with "result" and not with
    // the array inside it.
    EXPECT_EQ(group["tools"].dump(), peer->nextAnswer()["result"].dump());
    EXPECT_FALSE(file.readAll().contains(secret()));
}

// A version the server answers with another is left out; the others stay.
TEST(ServerDescription, AVersionAnsweredWithAnotherIsLeftOut)
{
    // Only the middle version comes back as asked. The other two, one earlier and one later than
    // those the server speaks, are answered with a different version and dropped.
    const ordered_json described = awaitTask(
        describeServer({QStringLiteral("2023-01-01"), QStringLiteral("2025-03-26"), QStringLiteral("2099-01-01")}));
    ASSERT_EQ(described["sessions"].size(), 1u);
    EXPECT_EQ(described["sessions"][0]["protocols"].dump(), R"(["2025-03-26"])");
    // With no versions to try, the description is still well formed and has an empty list.
    EXPECT_EQ(awaitTask(describeServer(QStringList())).dump(), R"({"format":1,"sessions":[]})");
}

TEST(ServerDescription, ItsCallerRefusesEveryCall)
{
    ActionCaller caller = describingCaller();
    try {
        awaitTask(caller.run(QStringLiteral("apps_list"), nlohmann::json::object(), {}, nullptr));
        // Without this a call that returned normally would let the test pass, as the check sits in
        // the catch.
        ADD_FAILURE() << "the call ran";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.message(), "The server that describes itself was called: apps_list");
    }
}

// After the hello, raw MCP lines through the socket: each answered as the protocol says
// (code, or no answer), and the session goes on (a ping after each is answered).
TEST_F(McpSessionTest, BadMcpLinesGetTheProtocolsAnswers)
{
    startAccepting();
    struct Row
    {
        QByteArray line;
        std::optional<int> code; // none: an answer that is no error, or no answer at all
        bool answered;
        const char *id; // the id the answer carries, as JSON
    };
    // An id comes back only if it is a string or an integer; null, an object, a fraction or a
    // boolean gives a null id. 9007199254740993 is 2^53 + 1, which a double would round to
    // 9007199254740992, so it shows that ids stay integers. The byte 0xff never occurs in valid
    // UTF-8, so that line fails as unparsable. A batch gets one error for the whole array.
    const std::vector<Row> rows = {
        {"not json", -32700, true, "null"},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"x\":\"\xff\"}", -32700, true, "null"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", -32600, true, "null"},
        {R"({"id":1,"method":"ping"})", -32600, true, "1"},
        {R"({"jsonrpc":"2.1","id":1,"method":"ping"})", -32600, true, "1"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", -32600, true, "null"},
        {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", -32600, true, "null"},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", -32600, true, "null"},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", -32600, true, "null"},
        {R"({"jsonrpc":"2.0","id":"abc","method":"ping"})", std::nullopt, true, R"("abc")"},
        {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", std::nullopt, true, "7"},
        {R"({"jsonrpc":"2.0","id":9007199254740993,"method":"ping"})", std::nullopt, true, "9007199254740993"},
        {R"({"jsonrpc":"2.0","id":8,"method":"nothing/here"})", -32601, true, "8"},
        {R"({"jsonrpc":"2.0","method":"notifications/nothing"})", std::nullopt, false, ""},
        {R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{}})", -32602, true, "9"},
        {R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"no_such_tool"}})", -32602, true, "10"},
        {R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"apps_list","arguments":[1]}})", -32602,
         true, "11"},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":12345}})", std::nullopt, false,
         ""},
    };
    auto peer = openSession("2025-06-18");
    // The pings run from 1001 up, away from the ids in the rows, so an answer can be told from the
    // ping's by its id.
    int pingId = 1000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        peer->send(row.line + '\n');
        // Sent without waiting for the row's answer. For a line that gets none, the first answer
        // read is the ping's, so silence is proved without a timeout.
        peer->sendJson(request(++pingId, "ping"));
        ordered_json first = peer->nextAnswer();
        if (row.answered) {
            EXPECT_EQ(first["id"].dump(), row.id) << first.dump();
            if (row.code)
                EXPECT_EQ(first["error"]["code"], *row.code) << first.dump();
            else
                EXPECT_TRUE(first.contains("result")) << first.dump();
            // The row's answer has been checked; the one after it must be the ping's. An
            // unexpected answer to a silent line would fail the id check below in the same way.
            first = peer->nextAnswer();
        }
        EXPECT_EQ(first["id"], pingId) << first.dump();
    }
    EXPECT_EQ(server->openConnectionCount(), 1);
}

// Answer text that is not valid UTF-8 goes out with replacement characters.
TEST(McpToolCalls, BrokenUtf8InAnAnswerIsReplaced)
{
    ActionCaller caller;
    // 0xc3 opens a two-byte UTF-8 sequence and the string ends there. nlohmann's dump throws on
    // such text by default, so the answer can only go out if broken bytes are replaced on writing.
    caller.run = [](QString, nlohmann::json, RunProgress, StopSignalPtr) -> QCoro::Task<nlohmann::ordered_json> {
        co_return nlohmann::ordered_json{{"name", "caf\xc3"}};
    };
    FakeCallerSession session(caller);
    session.peer.writeJson(request(1, "tools/call", {{"name", "apps_list"}, {"arguments", ordered_json::object()}}));
    const QByteArray line = session.peer.nextLine();
    const ordered_json answer = ordered_json::parse(line.toStdString());
    // EF BF BD is U+FFFD in UTF-8. Both copies of the result carry it, the structured one and the
    // text.
    EXPECT_EQ(answer["result"]["structuredContent"]["name"], "caf\xef\xbf\xbd") << line.toStdString();
    EXPECT_EQ(answer["result"]["content"][0]["text"], "{\"name\":\"caf\xef\xbf\xbd\"}");
}

// Before the app's services are built, a call waits for them: on the manual clock that
// wait is one pending timer. The agent's cancel ends it (no answer, the session goes on)
// and so does the connection's close, each at once rather than two minutes later.
TEST_F(McpSessionTest, ACallWaitingForTheServicesEndsOnTheCancelAndTheClose)
{
    currentServices().set(nullptr);
    // Set before the server starts, so that the waits it begins are counted on this clock.
    useManualClock();
    startAccepting();
    auto peer = openSession();
    // The wait for the secret line has to be gone first; otherwise the 1 awaited below could be
    // that wait and not the call's.
    ASSERT_TRUE(spinUntil([this] { return clock->pendingWaits() == 0; })) << "the secret line's wait stayed";

    peer->sendJson(request(2, "tools/call", {{"name", "apps_list"}, {"arguments", ordered_json::object()}}));
    ASSERT_TRUE(spinUntil([this] { return clock->pendingWaits() == 1; }));
    peer->sendJson({{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", 2}}}});
    // The test never moves the clock forward, so the wait cannot run out: it goes from 1 to 0 only
    // because it was ended.
    EXPECT_TRUE(spinUntil([this] { return clock->pendingWaits() == 0; })) << "the cancelled call still waits";
    peer->sendJson(request(3, "ping"));
    EXPECT_EQ(peer->nextAnswer().dump(), R"({"jsonrpc":"2.0","id":3,"result":{}})");

    // A second waiting call under a new id, this time ended by the connection and not by a cancel.
    peer->sendJson(request(4, "tools/call", {{"name", "apps_list"}, {"arguments", ordered_json::object()}}));
    ASSERT_TRUE(spinUntil([this] { return clock->pendingWaits() == 1; }));
    peer->closeSending();
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
    EXPECT_TRUE(spinUntil([this] { return clock->pendingWaits() == 0; })) << "the closed session's call still waits";
}
