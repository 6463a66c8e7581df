/*
 * Drives the server end to end over an in-memory pipe and checks the JSON-RPC lines it writes
 * back, often byte for byte. A test builds a ServerOnPipe, adds its tools, connects, does the
 * handshake and then reads answers from the raw peer. Tools are a JSON declaration plus a
 * coroutine handler; handlers that must stay in flight await a Gate or the call's cancelled
 * signal, so the test decides when they end. The peer queues answers in arrival order while
 * nextLine, hasLines or spinUntil turn the event loop, so an answer left unread is what the next
 * read returns.
 */
#include "platform/mcp/json_rpc.h"
#include "platform/mcp/mcp_client.h"
#include "tests/platform/mcp/mcp_test_peer.h"

#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace quorvel::mcp {
namespace {

using nlohmann::ordered_json;
using quorvel::test::ServerOnPipe;

// Opens when the test says so: a tool call that waits on it stays in flight until then.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A gate keeps no state: opening it wakes the coroutines awaiting it at that moment, and one
    // that starts to wait later misses it. That is why the tests wait for callsInFlight() before
    // they open a gate.
    void open() { emit opened(); }
signals:
    void opened();
};

// These values come back literally in the initialize test: identity becomes serverInfo with name,
// title and version, and the other two fields go out under their own names. Change them together
// with that expected answer.
ServerOptions testOptions()
{
    ServerOptions options;
    options.identity = {QStringLiteral("tester"), QStringLiteral("Tester"), QStringLiteral("1.2.3")};
    options.capabilities = {{"tools", {{"listChanged", true}}}};
    options.instructions = QStringLiteral("Use echo.");
    return options;
}

// The result holds one text block whose text is the compact dump of the arguments. Arguments
// {"a":1} thus reach the wire as a string, with their quotes escaped once more.
ToolDefinition echoTool()
{
    ToolDefinition tool;
    tool.declaration = {
        {"name", "echo"}, {"description", "Gives its arguments back"}, {"inputSchema", {{"type", "object"}}}};
    tool.handler = [](ordered_json arguments, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
        // array() forces a list. A bare brace list of string-keyed pairs is read by nlohmann as an
        // object, so content could change shape without it.
        co_return ordered_json{{"content", ordered_json::array({{{"type", "text"}, {"text", arguments.dump()}}})}};
    };
    return tool;
}

// The id is a JSON value, not an int, because string and integer ids must both be sent as given.
// Params default to an empty object, so the key is present even for a ping.
ordered_json request(ordered_json id, const char *method, ordered_json params = ordered_json::object())
{
    return {{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"method", method}, {"params", std::move(params)}};
}

// A null meta leaves the _meta key out altogether. With id 2, "wait", {"gate":2} and
// {"progressToken":22}, params become
// {"name":"wait","arguments":{"gate":2},"_meta":{"progressToken":22}}.
ordered_json toolCall(ordered_json id, const char *name, ordered_json arguments = ordered_json::object(),
                      ordered_json meta = nullptr)
{
    ordered_json params = {{"name", name}, {"arguments", std::move(arguments)}};
    if (!meta.is_null())
        params["_meta"] = std::move(meta);
    return request(std::move(id), "tools/call", std::move(params));
}

// A known revision is echoed; anything else, whether older, newer or empty, gets 2025-11-25. So
// "2023-01-01" and "2030-01-01" both lead to the same answer instead of an error.
TEST(McpServer, InitializeAnswersTheAskedRevisionWhenKnownElseTheNewest)
{
    struct Case
    {
        const char *asked;
        const char *answered;
    };
    const Case cases[] = {
        {"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
        {"2024-11-05", "2024-11-05"}, {"2024-10-07", "2024-10-07"}, {"2023-01-01", "2025-11-25"},
        {"2030-01-01", "2025-11-25"}, {"", "2025-11-25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        // A new server and pipe for each case, so a revision agreed in one cannot carry over into
        // the next.
        ServerOnPipe fixture(testOptions());
        fixture.connect();
        fixture.peer.writeJson(
            request(1, "initialize", {{"protocolVersion", c.asked}, {"capabilities", ordered_json::object()}}));
        const ordered_json answer = fixture.peer.nextMessage();
        ASSERT_TRUE(answer.contains("result")) << answer.dump();
        // ordered_json dumps its members in insertion order, so comparing the text also pins their
        // order: protocolVersion, capabilities, serverInfo, instructions.
        EXPECT_EQ(answer["result"].dump(),
                  ordered_json({{"protocolVersion", c.answered},
                                {"capabilities", {{"tools", {{"listChanged", true}}}}},
                                {"serverInfo", {{"name", "tester"}, {"title", "Tester"}, {"version", "1.2.3"}}},
                                {"instructions", "Use echo."}})
                      .dump());
        EXPECT_EQ(fixture.server.protocolVersion(), QString::fromLatin1(c.answered));
    }
}

// Each raw line after the handshake, and the one line the server answers with (its id
// and error code), or no line at all. A ping after each shows the session goes on.
TEST(McpServer, EveryBadLineIsAnsweredAsTheProtocolSaysAndTheSessionGoesOn)
{
    struct Case
    {
        const char *name;
        QByteArray line;
        std::optional<int> code; // none: a result; no answer when `answers` is false
        const char *id; // the answer's id as JSON text
        // When false, code and id are not looked at, and only the ping that follows checks the
        // case.
        bool answers = true;
    };
    // A ping whose params nest the whole line `depth` deep.
    const auto pingNested = [](int depth) {
        // The message object and its params object are two levels, so the arrays supply depth - 2.
        // For 64 that is 62 brackets inside two braces, the deepest line accepted; 65 is refused
        // before its id is known, hence the null id there.
        return "{\"jsonrpc\":\"2.0\",\"id\":6,\"method\":\"ping\",\"params\":{\"a\":" + QByteArray(depth - 2, '[') +
            QByteArray(depth - 2, ']') + "}}";
    };
    // The expected ids follow one rule: a valid id is echoed even when the rest of the request is
    // wrong, as with jsonrpc "2.1" and id 1. The id is null when the line does not parse, when it
    // is an array, or when the id itself is neither a string nor an integer.
    const Case cases[] = {
        {"not JSON", "{nope", rpc::parseError, "null"},
        {"nested 64 deep", pingNested(64), std::nullopt, "6"},
        {"nested 65 deep", pingNested(65), rpc::parseError, "null"},
        {"nested 100,000 deep", pingNested(100'000), rpc::parseError, "null"},
        {"bad UTF-8 in a string", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{\"a\":\"\xff\"}}",
         rpc::parseError, "null"},
        {"bad UTF-8 outside strings", "\xc3{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}", rpc::parseError,
         "null"},
        {"an array outside the batch revision", "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]",
         rpc::invalidRequest, "null"},
        {"jsonrpc missing", "{\"id\":1,\"method\":\"ping\"}", rpc::invalidRequest, "1"},
        {"jsonrpc 2.1", "{\"jsonrpc\":\"2.1\",\"id\":1,\"method\":\"ping\"}", rpc::invalidRequest, "1"},
        {"id null", "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"ping\"}", rpc::invalidRequest, "null"},
        {"id an object", "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"ping\"}", rpc::invalidRequest, "null"},
        {"id a fraction", "{\"jsonrpc\":\"2.0\",\"id\":1.5,\"method\":\"ping\"}", rpc::invalidRequest, "null"},
        {"id true", "{\"jsonrpc\":\"2.0\",\"id\":true,\"method\":\"ping\"}", rpc::invalidRequest, "null"},
        {"id a string", "{\"jsonrpc\":\"2.0\",\"id\":\"abc\",\"method\":\"ping\"}", std::nullopt, "\"abc\""},
        {"id 7", "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}", std::nullopt, "7"},
        {"id past 2^53", "{\"jsonrpc\":\"2.0\",\"id\":9007199254740993,\"method\":\"ping\"}", std::nullopt,
         "9007199254740993"},
        {"id negative", "{\"jsonrpc\":\"2.0\",\"id\":-4,\"method\":\"ping\"}", std::nullopt, "-4"},
        {"method a number", "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":5}", rpc::invalidRequest, "3"},
        {"params a string", "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\",\"params\":\"x\"}", rpc::invalidRequest,
         "3"},
        {"unknown method", "{\"jsonrpc\":\"2.0\",\"id\":4,\"method\":\"resources/list\"}", rpc::methodNotFound, "4"},
        {"unknown notification", "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/whatever\"}", std::nullopt, "",
         false},
        {"a response from the client", "{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":{}}", std::nullopt, "", false},
        {"tools/call without a name", "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"tools/call\",\"params\":{}}",
         rpc::invalidParams, "5"},
        {"an unknown tool", "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"nope\"}}",
         rpc::invalidParams, "5"},
        {"list arguments",
         "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"echo\",\"arguments\":[1]}}",
         rpc::invalidParams, "5"},
        {"a cancel of an unknown id",
         "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/cancelled\",\"params\":{\"requestId\":77}}", std::nullopt, "",
         false},
        {"an empty line", "", std::nullopt, "", false},
    };
    ServerOnPipe fixture(testOptions());
    fixture.server.addTool(echoTool());
    fixture.connect();
    // The revision matters to the array case: under 2025-06-18 a batch is refused as one invalid
    // request, while under 2025-03-26 the same line would be answered.
    fixture.initialize(QStringLiteral("2025-06-18"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // write() adds the newline, so the empty case puts a bare newline on the pipe.
        fixture.peer.write(c.line);
        if (c.answers) {
            const QByteArray line = fixture.peer.nextLine();
            const ordered_json answer = ordered_json::parse(line.toStdString());
            EXPECT_EQ(answer["jsonrpc"], "2.0");
            // Comparing the id as JSON text keeps types and digits apart: "abc" must come back
            // with its quotes, and 9007199254740993 must match to the last digit.
            EXPECT_EQ(answer["id"].dump(), c.id) << line.toStdString();
            if (c.code)
                EXPECT_EQ(answer["error"]["code"], *c.code) << line.toStdString();
            else
                EXPECT_EQ(answer["result"], ordered_json::object()) << line.toStdString();
        }
        // This ping is a fence. Lines are read in arrival order, so an answer to a case that
        // should have none, or a second answer to one that has its own, would be read here in
        // place of the id "after".
        fixture.peer.writeJson(request("after", "ping"));
        EXPECT_EQ(fixture.peer.nextMessage()["id"], "after");
    }
    EXPECT_FALSE(fixture.server.isClosed());
}

// 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992. Request and answer
// are both raw text, so no JSON parsing on the test's side can hide a changed digit.
TEST(McpServer, AnIdPastDoublePrecisionComesBackByteForByte)
{
    ServerOnPipe fixture(testOptions());
    fixture.server.addTool(echoTool());
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));
    fixture.peer.write("{\"jsonrpc\":\"2.0\",\"id\":9007199254740993,\"method\":\"tools/call\",\"params\":{\"name\":"
                       "\"echo\",\"arguments\":{\"a\":1}}}");
    EXPECT_EQ(fixture.peer.nextLine(),
              "{\"jsonrpc\":\"2.0\",\"id\":9007199254740993,\"result\":{\"content\":[{\"type\":\"text\",\"text\":"
              "\"{\\\"a\\\":1}\"}]}}");
}

// The order b, a, c is neither sorted nor reversed, so an answer in name order or in reverse order
// of adding fails.
TEST(McpServer, ToolsListGivesEveryToolOnceInOnePageInTheirOrder)
{
    ServerOnPipe fixture(testOptions());
    for (const char *name : {"b", "a", "c"}) {
        ToolDefinition tool = echoTool();
        tool.declaration["name"] = name;
        fixture.server.addTool(tool);
    }
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));
    fixture.peer.writeJson(request(2, "tools/list"));
    const ordered_json answer = fixture.peer.nextMessage();
    ASSERT_EQ(answer["result"].size(), 1u) << "no nextCursor";
    const auto &tools = answer["result"]["tools"];
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0]["name"], "b");
    EXPECT_EQ(tools[1]["name"], "a");
    EXPECT_EQ(tools[2]["name"], "c");
    // Assigning to an existing key of an ordered_json keeps its position, so the expected text
    // still begins with the name, as the tool's own declaration does.
    ordered_json declared = echoTool().declaration;
    declared["name"] = "b";
    EXPECT_EQ(tools[0].dump(), declared.dump()) << "declarations go out as given";
}

// Calls in flight together end in any order; each answer carries its own id, the
// notifications a call sends come before its answer, and failures map to their codes.
TEST(McpServer, CallsInFlightTogetherAnswerAsTheyEndWithTheirNotificationsFirst)
{
    // Both gates are declared before the fixture and so are destroyed after it; the handlers refer
    // to them for as long as calls may wait.
    Gate first;
    Gate second;
    ServerOnPipe fixture(testOptions());
    ToolDefinition waiting;
    waiting.declaration = {{"name", "wait"}};
    // Arguments and call are taken by value, so they live in the coroutine frame and can still be
    // used after the co_await. Through a reference, the caller's object could be gone by then.
    waiting.handler = [&](ordered_json arguments, std::shared_ptr<ToolCall> call) -> QCoro::Task<ordered_json> {
        Gate *gate = arguments["gate"] == 1 ? &first : &second;
        co_await qCoro(gate, &Gate::opened);
        // The token is copied from the call's own _meta as JSON, so "t1" stays a string and 22 a
        // number. Sending it before co_return is what puts the notification ahead of the answer.
        call->notify(QStringLiteral("notifications/progress"),
                     {{"progressToken", call->meta().value("progressToken", ordered_json())}, {"progress", 1}});
        co_return ordered_json{{"gate", arguments["gate"]}};
    };
    ToolDefinition refusing;
    refusing.declaration = {{"name", "refuse"}};
    refusing.handler = [](ordered_json arguments, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
        // An McpError chooses its own code and message, here -32001 and "refused".
        if (arguments.contains("protocol"))
            throw McpError(-32001, QStringLiteral("refused"));
        // Any other standard exception becomes -32603, the JSON-RPC internal error, with what() as
        // its message.
        throw std::runtime_error("broke");
        // Not reached, yet needed: a co_ keyword is what makes this lambda a coroutine. Without it
        // the exceptions would leave the handler call directly and not arrive through the awaited
        // task.
        co_return ordered_json();
    };
    fixture.server.addTool(waiting);
    fixture.server.addTool(refusing);
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));

    fixture.peer.writeJson(toolCall("one", "wait", {{"gate", 1}}, {{"progressToken", "t1"}}));
    fixture.peer.writeJson(toolCall(2, "wait", {{"gate", 2}}, {{"progressToken", 22}}));
    // Both calls must have been taken up before a gate opens; the check after it shows that
    // nothing is written while they wait.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return fixture.server.callsInFlight() == 2; }));
    EXPECT_FALSE(fixture.peer.hasLines());

    // The later call is released first, so id 2 is answered before "one" and an answer order tied
    // to request order would fail.
    second.open();
    EXPECT_EQ(
        fixture.peer.nextLine(),
        "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\",\"params\":{\"progressToken\":22,\"progress\":1}}");
    EXPECT_EQ(fixture.peer.nextLine(), "{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{\"gate\":2}}");
    first.open();
    EXPECT_EQ(fixture.peer.nextMessage()["params"]["progressToken"], "t1");
    EXPECT_EQ(fixture.peer.nextLine(), "{\"jsonrpc\":\"2.0\",\"id\":\"one\",\"result\":{\"gate\":1}}");

    fixture.peer.writeJson(toolCall(3, "refuse", {{"protocol", true}}));
    EXPECT_EQ(fixture.peer.nextLine(),
              "{\"jsonrpc\":\"2.0\",\"id\":3,\"error\":{\"code\":-32001,\"message\":\"refused\"}}");
    fixture.peer.writeJson(toolCall(4, "refuse"));
    EXPECT_EQ(fixture.peer.nextLine(),
              "{\"jsonrpc\":\"2.0\",\"id\":4,\"error\":{\"code\":-32603,\"message\":\"broke\"}}");
    // Calls that ended by throwing must leave the count just as those that returned did.
    EXPECT_EQ(fixture.server.callsInFlight(), 0u);
}

// Calls 10 and 11 run the same handler and wait on the same gate, but 10 alone is cancelled.
// Opening the gate lets both run to their end, so a missing answer for 10 is due to the cancel and
// not to a handler still waiting.
TEST(McpServer, ACancelledCallSeesItsSignalAndIsNeverAnswered)
{
    Gate release;
    int cancels = 0;
    ServerOnPipe fixture(testOptions());
    ToolDefinition slow;
    slow.declaration = {{"name", "slow"}};
    slow.handler = [&](ordered_json, std::shared_ptr<ToolCall> call) -> QCoro::Task<ordered_json> {
        QObject::connect(call.get(), &ToolCall::cancelled, [&] { ++cancels; });
        co_await qCoro(&release, &Gate::opened);
        // A call that ends after its cancel cannot notify any more.
        if (call->isCancelled())
            EXPECT_FALSE(call->notify(QStringLiteral("notifications/progress"), ordered_json::object()));
        // Both calls get here with the same result; the server drops the one that belongs to the
        // cancelled call.
        co_return ordered_json{{"late", true}};
    };
    fixture.server.addTool(slow);
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));
    fixture.peer.writeJson(toolCall(10, "slow"));
    fixture.peer.writeJson(toolCall(11, "slow"));
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return fixture.server.callsInFlight() == 2; }));

    // The initialize's id is never cancelled, a string "10" is not the integer 10.
    for (const ordered_json &id : {ordered_json(0), ordered_json("10"), ordered_json(10), ordered_json(10)})
        fixture.peer.writeJson(
            {{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", id}}}});
    // Of the four cancels, 0 is the finished initialize and "10" has the wrong type, so neither
    // matches. The first integer 10 raises the count to 1. The second may still be unread at this
    // point.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return cancels == 1; }));
    release.open();
    EXPECT_EQ(fixture.peer.nextLine(), "{\"jsonrpc\":\"2.0\",\"id\":11,\"result\":{\"late\":true}}");
    fixture.peer.writeJson(request("after", "ping"));
    EXPECT_EQ(fixture.peer.nextMessage()["id"], "after") << "the cancelled call wrote nothing";
    // Checked again after the ping's round trip, when all four cancels have been read: repeating a
    // cancel must not raise the signal twice.
    EXPECT_EQ(cancels, 1);
}

// The end of the pipe has to reach the calls as well as the session, or a handler waiting on its
// call would stay suspended.
TEST(McpServer, ClosingThePeerEndsTheSessionAndCancelsItsCalls)
{
    Gate never;
    bool cancelled = false;
    ServerOnPipe fixture(testOptions());
    ToolDefinition slow;
    slow.declaration = {{"name", "slow"}};
    slow.handler = [&](ordered_json, std::shared_ptr<ToolCall> call) -> QCoro::Task<ordered_json> {
        // The handler waits on its own cancel and nothing else, so the flag below is set only if
        // the server cancels the call.
        co_await qCoro(call.get(), &ToolCall::cancelled);
        cancelled = true;
        co_return ordered_json::object();
    };
    fixture.server.addTool(slow);
    bool closed = false;
    QObject::connect(&fixture.server, &Server::closed, [&] { closed = true; });
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));
    fixture.peer.writeJson(toolCall(1, "slow"));
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return fixture.server.callsInFlight() == 1; }));
    // pipe.second is the end the raw peer writes to, so this is the client going away in the
    // middle of a call.
    fixture.pipe.second->close();
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return closed; }));
    // There is no further spin after closed is seen, so the call must have been cancelled, and its
    // handler resumed, by then.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(fixture.server.isClosed());
}

// Only under 2025-03-26 is an array taken as a batch here. The four entries cover a slow call, a
// notification, a ping and a bad id, and must give a single line with three answers.
TEST(McpServer, BatchesAreAnsweredTogetherOnlyInTheirRevision)
{
    Gate release;
    ServerOnPipe fixture(testOptions());
    fixture.server.addTool(echoTool());
    ToolDefinition slow;
    slow.declaration = {{"name", "slow"}};
    slow.handler = [&](ordered_json, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
        co_await qCoro(&release, &Gate::opened);
        co_return ordered_json{{"slow", true}};
    };
    fixture.server.addTool(slow);
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-03-26"));

    fixture.peer.write("[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"slow\"}},"
                       "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"},"
                       "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"},"
                       "{\"jsonrpc\":\"2.0\",\"id\":null,\"method\":\"ping\"}]");
    // Seeing the slow call in flight proves the batch has been read, so the silence checked next
    // is the server holding its answer back.
    ASSERT_TRUE(quorvel::test::spinUntil([&] { return fixture.server.callsInFlight() == 1; }));
    EXPECT_FALSE(fixture.peer.hasLines()) << "the batch waits for its slow call";
    release.open();
    // Answers stand in the order they were ready, not the order asked: ping 2 and the refused id
    // come at once, and call 1 joins last, once the gate opens. The notification leaves no entry.
    EXPECT_EQ(
        fixture.peer.nextLine(),
        "[{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}},"
        "{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{\"code\":-32600,\"message\":\"\\\"id\\\" must be a string or an "
        "integer\"}},"
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"slow\":true}}]");

    // An empty batch gets one plain error object and not an array, which is why the answer can be
    // indexed by "error" directly.
    fixture.peer.write("[]");
    EXPECT_EQ(fixture.peer.nextMessage()["error"]["code"], rpc::invalidRequest);
    fixture.peer.write("[{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}]");
    fixture.peer.writeJson(request("after", "ping"));
    EXPECT_EQ(fixture.peer.nextMessage()["id"], "after") << "a batch of notifications has no answer";
}

// Whole in one chunk or cut across many, a line past the limit is one parse error.
TEST(McpServer, ALineOverTheLimitIsOneParseErrorAndTheNextLineIsRead)
{
    for (const bool inChunks : {false, true}) {
        SCOPED_TRACE(inChunks);
        ServerOnPipe fixture(testOptions());
        fixture.connect();
        fixture.initialize(QStringLiteral("2025-11-25"));
        // The padding alone is maxMessageBytes long and the JSON around it adds 60 bytes, so the
        // line is just past the limit while being well formed: its length is the sole reason to
        // refuse it.
        QByteArray huge = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{\"pad\":\"";
        huge += QByteArray(maxMessageBytes, 'x');
        huge += "\"}}";
        if (inChunks) {
            // The pieces go straight to the pipe because peer.write() would end each with a
            // newline. Turning the event loop after each one lets the server meet the line while
            // it is still incomplete.
            for (qsizetype at = 0; at < huge.size(); at += 1 << 20) {
                fixture.pipe.second->write(huge.mid(at, 1 << 20));
                QCoreApplication::processEvents();
            }
            // Sends just the newline that ends the line written in pieces.
            fixture.peer.write("");
        } else {
            fixture.peer.write(huge);
        }
        const QByteArray line = fixture.peer.nextLine();
        // nextLine() gives an empty array on timeout, and parsing that would throw, so the test
        // stops here first.
        ASSERT_FALSE(line.isEmpty());
        const ordered_json answer = ordered_json::parse(line.toStdString());
        EXPECT_EQ(answer["error"]["code"], rpc::parseError);
        // The line did carry id 1, but it is refused unparsed, so the answer cannot name it.
        EXPECT_TRUE(answer["id"].is_null());
        // Shows that reading picks up again at the next newline, and that the long line left no
        // second error queued ahead of this answer.
        fixture.peer.writeJson(request("after", "ping"));
        EXPECT_EQ(fixture.peer.nextMessage()["id"], "after");
    }
}

// By default nlohmann's dump throws on a string that is not UTF-8, so a handler's stray byte must
// be replaced for the call to get its answer at all.
TEST(McpServer, AnswerTextThatIsNotUtf8GoesOutWithReplacementCharacters)
{
    ServerOnPipe fixture(testOptions());
    ToolDefinition broken;
    broken.declaration = {{"name", "broken"}};
    broken.handler = [](ordered_json, std::shared_ptr<ToolCall>) -> QCoro::Task<ordered_json> {
        // The literal is split because a hex escape takes every hex digit after it: "\xffb" would
        // be read as one escape, and b is a hex digit.
        co_return ordered_json{{"text",
                                std::string("a\xff"
                                            "b")}};
    };
    fixture.server.addTool(broken);
    fixture.connect();
    fixture.initialize(QStringLiteral("2025-11-25"));
    fixture.peer.writeJson(toolCall(1, "broken"));
    // The lone byte ff comes back as ef bf bd, the UTF-8 form of U+FFFD, with the a and b around
    // it untouched.
    EXPECT_EQ(fixture.peer.nextLine(),
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"text\":\"a\xef\xbf\xbd"
              "b\"}}");
}

} // namespace
} // namespace quorvel::mcp

#include "mcp_server_test.moc"
