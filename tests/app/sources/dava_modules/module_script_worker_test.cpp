// The messages between the app and a module's worker, spoken by hand to a real worker:
// each step sends one message (or a bad one) and the whole transcript of what came back
// is compared at the end, so a reply to a message that must be ignored shows up in it.

#include "app/sources/dava_modules/module_script_worker.h"

#include "platform/worker/worker.h"
#include "tests/support/deep_json.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using worker::Message;
using worker::ReceivePort;
using worker::SendPort;

// The app's side: every message the worker sends, and its end.
struct AppSide
{
    ReceivePort port{QStringLiteral("app")};
    // Dumps in order of arrival. They are compared as text, so the order of keys within a message
    // counts too.
    std::vector<std::string> transcript;
    // Stays invalid until the ready message brings the worker's port, so a test has to wait for it
    // before sending anything.
    SendPort workerPort;
    bool ended = false;
    // The listener captures this object's address, so an AppSide must stay where it was built for
    // as long as its port listens.
    AppSide()
    {
        port.listen([this](Message &&m) {
            // The worker's end arrives as an empty message; it raises the flag and leaves no line
            // in the transcript.
            if (m.isEmpty()) {
                ended = true;
            } else if (m.type() == "ready") {
                // The port travels beside the data, not in it, so this message dumps as just
                // {"type":"ready"}.
                workerPort = m.port("port");
                transcript.push_back(m.data.dump());
            } else {
                transcript.push_back(m.data.dump());
            }
        });
    }
};

// The app's port goes in twice, inside the start message and as the last argument of spawn, so the
// worker's messages and its end reach the same listener. main.ht is the entry script whatever the
// map holds; the other scripts are reached through its imports.
std::shared_ptr<worker::Worker> spawnModule(AppSide &app, const std::map<QString, QString> &scripts)
{
    return worker::Worker::spawn(&runnerMain, moduleWorkerStart(app.port.sendPort(), scripts, "main.ht"),
                                 QStringLiteral("module test"), app.port.sendPort());
}

// hints catches a failed fetch and returns what it caught, while chart lets the same failure out
// and so fails its call. cards returns values JSON cannot carry or parse, which come back as null,
// and picks the second entry of the request's list: from [{"n":1},{"n":2}] it answers n as 2.
const char *shopScript = R"(
async fun hints(request) {
  try {
    final response = await quorvel.fetch({url: request.url});
    return {text: response.text};
  } catch (e) {
    return {caught: e.message, offline: e.offline};
  }
}
async fun chart(request) => (await quorvel.fetch({url: 'http://shop.test/'})).text;
fun cards(request) => {
  parsed: [quorvel.parseJson('{"a": '), quorvel.parseJson(5), quorvel.parseJson('[1, {"b": 2}]')],
  function: (x) => x,
  nested: {n: request.list[1].n},
};
fun results(request) { quorvel.log(); quorvel.log('line'); return null; }
fun deep(request) => {parsed: [quorvel.parseJson(request.text)]};
)";

// One worker takes all the steps in turn, so its state carries over from step to step: a fetch
// opened by one step is answered by a later one.
TEST(ModuleScriptWorker, AnswersEachMessageAsTheProtocolSays)
{
    AppSide app;
    const auto worker = spawnModule(app, {{"main.ht", shopScript}});
    ASSERT_TRUE(worker);
    ASSERT_TRUE(test::spinUntil([&] { return app.workerPort.isValid(); }));

    struct Step
    {
        const char *name;
        Message message;
        // Empty for a message the worker must ignore.
        std::vector<std::string> replies;
    };
    // The id comes back in the done or failed reply, which ties the answer to its call; operations
    // that read nothing from the request get an empty object.
    const auto call = [](int id, const char *operation, ordered_json request = ordered_json::object()) {
        return Message::of({{"type", "call"}, {"id", id}, {"operation", operation}, {"request", std::move(request)}});
    };
    // The order of the rows matters. Fetch ids run on across calls, 1 for call 2 up to 4 for call
    // 5, so adding or moving a row that fetches shifts the ids in the rows after it.
    const Step steps[] = {
        {"a port alone is not a map", Message::ofPort(app.port.sendPort()), {}},
        {"a list is not a map", Message::of(ordered_json::array({1, 2})), {}},
        {"an unknown type", Message::of({{"type", "bogus"}, {"id", 1}}), {}},
        {"a call: parseJson, a function, nested maps",
         call(1, "cards", {{"list", {{{"n", 1}}, {{"n", 2}}}}}),
         {R"({"type":"done","id":1,"answer":{"parsed":[null,null,[1,{"b":2}]],"function":null,"nested":{"n":2}}})"}},
        // parseJson nests no deeper than the bounded reader: past it the text is no JSON.
        {"parseJson of a text nested 64 deep",
         call(20, "deep", {{"text", test::nestedArrays(64).toStdString()}}),
         {R"({"type":"done","id":20,"answer":{"parsed":[)" + test::nestedArrays(64).toStdString() + "]}}"}},
        {"parseJson of a text nested 65 deep",
         call(21, "deep", {{"text", test::nestedArrays(65).toStdString()}}),
         {R"({"type":"done","id":21,"answer":{"parsed":[null]}})"}},
        {"parseJson of a text nested 200,000 deep",
         call(22, "deep", {{"text", test::nestedObjects(200000).toStdString()}}),
         {R"({"type":"done","id":22,"answer":{"parsed":[null]}})"}},
        {"a call that fetches",
         call(2, "hints", {{"url", "http://shop.test/a"}}),
         {R"({"type":"fetch","fetchId":1,"request":{"url":"http://shop.test/a"}})"}},
        {"an answer to a fetch never made", Message::of({{"type", "fetched"}, {"fetchId", 99}, {"response", {}}}), {}},
        {"a fetch id that is a text", Message::of({{"type", "fetched"}, {"fetchId", "1"}, {"response", {}}}), {}},
        {"the fetch answered",
         Message::of({{"type", "fetched"}, {"fetchId", 1}, {"response", {{"status", 200}, {"text", "ok"}}}}),
         {R"({"type":"done","id":2,"answer":{"text":"ok"}})"}},
        {"the same fetch answered twice",
         Message::of({{"type", "fetched"}, {"fetchId", 1}, {"response", {{"text", "again"}}}}),
         {}},
        {"a fetch that fails offline, caught",
         call(3, "hints", {{"url", "http://shop.test/b"}}),
         {R"({"type":"fetch","fetchId":2,"request":{"url":"http://shop.test/b"}})"}},
        {"its failure",
         Message::of({{"type", "fetchFailed"}, {"fetchId", 2}, {"error", "down"}, {"offline", true}}),
         {R"({"type":"done","id":3,"answer":{"caught":"down","offline":true}})"}},
        {"a failure with an error that is no text",
         call(4, "hints", {{"url", "http://shop.test/c"}}),
         {R"({"type":"fetch","fetchId":3,"request":{"url":"http://shop.test/c"}})"}},
        {"and no offline flag",
         Message::of({{"type", "fetchFailed"}, {"fetchId", 3}, {"error", {{"x", 1}}}}),
         {R"({"type":"done","id":4,"answer":{"caught":"{\"x\":1}","offline":false}})"}},
        {"a fetch failure the script lets pass",
         call(5, "chart"),
         {R"({"type":"fetch","fetchId":4,"request":{"url":"http://shop.test/"}})"}},
        {"fails the call, offline",
         Message::of({{"type", "fetchFailed"}, {"fetchId", 4}, {"error", "gone"}, {"offline", true}}),
         {R"({"type":"failed","id":5,"error":"gone","offline":true})"}},
        {"log lines, one without a text",
         call(6, "results"),
         {R"({"type":"log","text":"null"})", R"({"type":"log","text":"line"})",
          R"({"type":"done","id":6,"answer":null})"}},
    };
    // Holds the replies of the steps without the worker's first ready message, which is why the
    // waits below ask for one line more than its size.
    std::vector<std::string> expected;
    for (const Step &step : steps) {
        app.workerPort.send(step.message);
        expected.insert(expected.end(), step.replies.begin(), step.replies.end());
        // A step without replies passes at once, since the count is already reached; a stray reply
        // to it is caught by the comparison at the end. A reply that never comes names its step
        // here, and the loop goes on so that the whole transcript can still be compared.
        EXPECT_TRUE(
            test::spinUntil([&] { return app.transcript.size() >= expected.size() + 1; }, std::chrono::seconds(5)))
            << step.name;
    }
    // A call for an operation the script has no function for fails with the interpreter's text.
    app.workerPort.send(call(7, "listing"));
    // Two more than expected: the ready line and the failure of this call.
    ASSERT_TRUE(test::spinUntil([&] { return app.transcript.size() >= expected.size() + 2; }));
    const ordered_json missing = ordered_json::parse(app.transcript.back());
    EXPECT_EQ(missing["type"], "failed");
    EXPECT_EQ(missing["id"], 7);
    EXPECT_EQ(missing["offline"], false);
    // The error's wording belongs to the interpreter, so only the name of the operation is looked
    // for in it.
    EXPECT_NE(missing["error"].get<std::string>().find("listing"), std::string::npos) << missing.dump();

    // The failure was checked field by field above and has no exact text to compare, so it leaves
    // the transcript before the comparison.
    app.transcript.pop_back();
    expected.insert(expected.begin(), R"({"type":"ready"})");
    EXPECT_EQ(app.transcript, expected);
    // The worker keeps waiting for calls after its last answer, so it is stopped here, and the end
    // must be reported for a killed worker too.
    worker->kill();
    EXPECT_TRUE(test::spinUntil([&] { return app.ended; }));
}

// A script that fails while loading gives one broken message in place of ready, and the worker
// then ends by itself, without a kill.
TEST(ModuleScriptWorker, ScriptsThatDoNotLoadSayBrokenAndTheWorkerEnds)
{
    struct Case
    {
        const char *name;
        std::map<QString, QString> scripts;
        // The start of the one message expected. Where the interpreter words the error, the text
        // stops before that wording, after the script and line if they are given.
        std::string broken;
    };
    const Case cases[] = {
        {"a syntax error", {{"main.ht", "fun a() {\n  var = ;\n}\n"}}, R"({"type":"broken","error":"main.ht:2: )"},
        {"a throw at the top", {{"main.ht", "\n\nthrow 'no start';\n"}}, R"({"type":"broken","error":"no start"})"},
        {"a missing import", {{"main.ht", "import 'lib/gone.ht';\n"}}, R"({"type":"broken","error":")"},
        {"an error in an import",
         {{"main.ht", "import 'lib/a.ht';\n"}, {"lib/a.ht", "final x = 1;\nfinal y = x.nothing.more;\n"}},
         R"({"type":"broken","error":"lib/a.ht:2: )"},
    };
    for (const Case &c : cases) {
        AppSide app;
        const auto worker = spawnModule(app, c.scripts);
        ASSERT_TRUE(worker);
        // Waiting for the end, not for the first message, makes the count below final: nothing can
        // follow it.
        ASSERT_TRUE(test::spinUntil([&] { return app.ended; })) << c.name;
        ASSERT_EQ(app.transcript.size(), 1u) << c.name;
        // rfind with position 0 matches only at the very start, so this is a prefix test.
        EXPECT_EQ(app.transcript[0].rfind(c.broken, 0), 0u) << c.name << ": " << app.transcript[0];
        // No ready message came, so the app never got a port to send calls to.
        EXPECT_FALSE(app.workerPort.isValid()) << c.name;
    }
}

} // namespace
} // namespace quorvel
