/*
 * Runs module scripts through DavaModuleInstance and checks what a caller sees: answers, logged
 * lines, the kind and text of failures, and whether the next call works after one went wrong. A
 * test writes its script to a temporary folder, builds an instance over it and awaits its calls,
 * while loopback servers play the hosts that scripts fetch from and record what reaches them.
 * Several scripts count in a global, because its value tells whether a call met the same worker or
 * a fresh one.
 */
#include "app/sources/dava_modules/dava_module_instance.h"

#include "app/core/util/failures.h"
#include "app/sources/calls/module_request.h"
#include "tests/app/sources/script_http/loopback_http_server.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using test::LoopbackHttpServer;

// A module folder written from texts, and an instance over it.
class DavaModuleFixture : public testing::Test
{
protected:
    // Creates the folders in between, so "lib/parse.ht" can go straight into an empty module
    // folder. Writing to a path again replaces its text. A failed ASSERT leaves only this helper,
    // and the calling test runs on.
    void writeScript(const QString &path, const QString &text)
    {
        QDir().mkpath(QFileInfo(m_folder.filePath(path)).path());
        QFile file(m_folder.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The log callback captures the fixture, so an instance must not outlive it. Each call makes a
    // new instance over the same folder, with whatever scripts are there by then.
    std::unique_ptr<DavaModuleInstance> instance(QStringList addresses,
                                                 std::chrono::seconds answerLimit = std::chrono::seconds(30))
    {
        ModuleManifest manifest;
        manifest.id = "shop";
        manifest.name = "Shop";
        manifest.run.scriptPath = "main.ht";
        manifest.answerLimit = answerLimit;
        manifest.addresses = std::move(addresses);
        return std::make_unique<DavaModuleInstance>(manifest, m_folder.path(), [this](const QString &line) {
            // The line is stored before the listener is told, so a listener finds it in m_log
            // already.
            m_log << line;
            if (m_heard)
                m_heard(line);
        });
    }

    // Passes no stop signal, so a call made this way ends only with an answer or a failure. The
    // failure comes out as an exception, which failureOf turns into a value.
    static ordered_json callOf(DavaModuleInstance &module, EModuleCall operation,
                               ordered_json request = ordered_json::object())
    {
        return test::awaitTask(module.call(operation, std::move(request), nullptr));
    }

    // The failure of a call, as its kind and text.
    static std::pair<StoreFailure, std::string> failureOf(DavaModuleInstance &module, EModuleCall operation)
    {
        try {
            callOf(module, operation);
        } catch (const SourceError &error) {
            return {error.kind(), error.message().toStdString()};
        }
        // Reached only when no exception came. The empty text returned next matches no expected
        // failure either.
        ADD_FAILURE() << "the call answered";
        return {};
    }

    // Made anew for each test and deleted with the fixture, so no script is carried over to
    // another test.
    QTemporaryDir m_folder;
    QStringList m_log;
    // Told each logged line as it comes.
    std::function<void(const QString &)> m_heard;
};

TEST_F(DavaModuleFixture, AScriptFetchesNamedHostsLogsAndAnswers)
{
    LoopbackHttpServer store([](const LoopbackHttpServer::Received &received) {
        // The id is the last part of the path, so "/app/5" is answered with the name "App 5".
        const QByteArray id = received.path.mid(received.path.lastIndexOf('/') + 1);
        return LoopbackHttpServer::Answer{
            200, {{"Content-Type", "application/json"}}, R"({"name": "App )" + id + R"("})"};
    });
    // The helper lies in a folder of its own, so this also covers the import path and the use of
    // quorvel inside an imported file.
    writeScript("lib/parse.ht", "fun nameOf(response) => quorvel.parseJson(response.text)['name'];\n");
    // Both fetches begin before either is awaited, and the second is awaited first. The names must
    // still come out in the order of the ids, as each fetch keeps its own answer. The digits are
    // cut from "App 5", which gives "5".
    writeScript("main.ht",
                QStringLiteral(R"(import 'lib/parse.ht';
var calls = 0;
async fun cards(request) {
  calls++;
  quorvel.log('cards ${request.ids.length}');
  final a = quorvel.fetch({url: '%1/app/' + request.ids[0]});
  final b = quorvel.fetch({url: '%1/app/' + request.ids[1]});
  final second = await b;
  final first = await a;
  final digits = RegExp(r'\d+').firstMatch(nameOf(first)).group(0);
  return {names: [nameOf(first), nameOf(second)], digits: digits, calls: calls};
}
)")
                    .arg(QString::fromLatin1(store.address(""))));
    auto module = instance({"127.0.0.1"});
    // The comparison is by text, so the order of the keys counts too: ordered_json keeps them as
    // the script wrote them.
    EXPECT_EQ(callOf(*module, EModuleCall::cards, {{"ids", {"5", "7"}}}).dump(),
              R"({"names":["App 5","App 7"],"digits":"5","calls":1})");
    EXPECT_EQ(store.received().size(), 2);
    // The worker lives on between calls, and so do the script's globals.
    EXPECT_EQ(callOf(*module, EModuleCall::cards, {{"ids", {"1", "2"}}})["calls"], 2);
    EXPECT_EQ(m_log, (QStringList{"cards 2", "cards 2"}));
    test::awaitTask(module->dispose());
}

TEST_F(DavaModuleFixture, AHostTheManifestDoesNotNameIsNeverReached)
{
    LoopbackHttpServer outside([](const LoopbackHttpServer::Received &) {
        return LoopbackHttpServer::Answer{200, {}, "secret"};
    });
    const QString url = QStringLiteral("http://localhost:%1/data").arg(outside.port());
    writeScript("main.ht",
                QStringLiteral(R"(
async fun hints(request) => (await quorvel.fetch({url: '%1'})).text;
async fun listing(request) {
  try {
    await quorvel.fetch({url: '%1'});
    return {reached: true};
  } catch (e) {
    return {reached: false, message: e.message, offline: e.offline};
  }
}
)")
                    .arg(url));
    auto module = instance({"127.0.0.1", "*.shop.test"});
    // An error the script does not catch ends the call, and its text gets the module's name in
    // front. Caught inside the script, as listing does, the same error carries the bare message
    // and is not marked offline.
    EXPECT_EQ(failureOf(*module, EModuleCall::hints),
              std::pair(StoreFailure::failed,
                        std::string("Shop: the address localhost is not named in the description of the module")));
    EXPECT_EQ(
        callOf(*module, EModuleCall::listing).dump(),
        R"({"reached":false,"message":"the address localhost is not named in the description of the module","offline":false})");
    // The server would have answered 200, so an empty list shows that no request was sent at all.
    EXPECT_TRUE(outside.received().isEmpty());
    test::awaitTask(module->dispose());
}

TEST_F(DavaModuleFixture, AnEndlessCallIsStoppedAndTheNextGetsAFreshWorker)
{
    writeScript("main.ht", R"(
var calls = 0;
fun chart(request) { while (true) {} }
fun hints(request) { calls++; return {calls: calls}; }
)");
    auto module = instance({}, std::chrono::seconds(1));
    // The counter reaches 2 within one worker, so the 1 after the endless call can only come from
    // a new one.
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["calls"], 1);
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["calls"], 2);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(failureOf(*module, EModuleCall::chart),
              std::pair(StoreFailure::failed, std::string("Shop did not answer in 1 s")));
    // Far above the 1 s limit, so a slow machine still passes, but a call left running would not.
    EXPECT_LT(waited.elapsed(), 5000);
    // A fresh worker: its globals start over.
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["calls"], 1);
    test::awaitTask(module->dispose());
}

TEST_F(DavaModuleFixture, AUsersStopKillsTheWorkerAndRunawayScriptsFailClearly)
{
    writeScript("main.ht", R"(
var calls = 0;
fun chart(request) { quorvel.log('looping'); while (true) {} }
fun cards(request) => cards(request);
fun results(request) {
  var list = [];
  while (true) { list.add('more text to hold on to'); }
}
fun hints(request) { calls++; quorvel.log(); return {calls: calls}; }
)");
    auto module = instance({});
    // Starts the worker and its counter. Reading 1 again after the stop shows that this worker was
    // replaced.
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["calls"], 1);

    // The stop comes once the worker is in the loop, after the line it logs on the way.
    const auto stop = StopSignal::create();
    // The callback only schedules the stop, so it fires in a later turn of the event loop and not
    // from within the logging. The wait for "looping" matters: a stop fired sooner could come
    // before the script is in its loop.
    m_heard = [stop](const QString &line) {
        if (line == "looping")
            QTimer::singleShot(0, stop.get(), [stop] { stop->fire(); });
    };
    // A user's stop has an exception type of its own, while a call past its time limit ends in
    // StoreFailure::failed.
    EXPECT_THROW(test::awaitTask(module->call(EModuleCall::chart, ordered_json::object(), stop)), SourceStopped);
    // Later lines must not fire anything, and clearing the listener also releases its hold on the
    // stop signal.
    m_heard = nullptr;
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["calls"], 1);

    // Endless recursion and an endless list end in a failure of that call only.
    for (const EModuleCall runaway : {EModuleCall::cards, EModuleCall::results}) {
        const auto [kind, text] = failureOf(*module, runaway);
        EXPECT_EQ(kind, StoreFailure::failed) << text;
        // Running out of time would read "Shop did not answer in 30 s", so this beginning shows
        // that the script itself failed and not that the limit cut it off.
        EXPECT_EQ(text.rfind("Shop: ", 0), 0u) << text;
        // Any count will do: the test asks that the module answers again, not whether its worker
        // was replaced.
        EXPECT_FALSE(callOf(*module, EModuleCall::hints)["calls"].is_null());
    }
    // The first line comes from hints, which calls quorvel.log() without a value; that is logged
    // as null.
    EXPECT_EQ(m_log.first(), "null");
    test::awaitTask(module->dispose());
}

TEST_F(DavaModuleFixture, CallsIssuedTogetherRunOneAfterAnother)
{
    LoopbackHttpServer store([](const LoopbackHttpServer::Received &) {
        return LoopbackHttpServer::Answer{200, {}, "ok"};
    });
    // While a call waits for its fetch the worker keeps handling messages, so
    // a second call sent meanwhile would start inside the first.
    writeScript("main.ht",
                QStringLiteral(R"(
var running = false;
var order = [];
async fun hints(request) {
  if (running) return {overlapped: true};
  running = true;
  order.add('start ${request.n}');
  await quorvel.fetch({url: '%1'});
  order.add('end ${request.n}');
  running = false;
  return {overlapped: false, order: order};
}
)")
                    .arg(QString::fromLatin1(store.address("/slow"))));
    auto module = instance({"127.0.0.1"});
    // Both calls are issued before either is awaited, so the second is pending while the first
    // waits for its fetch.
    auto first = module->call(EModuleCall::hints, {{"n", 1}}, nullptr);
    auto second = module->call(EModuleCall::hints, {{"n", 2}}, nullptr);
    EXPECT_EQ(test::awaitTask(std::move(first)).dump(), R"({"overlapped":false,"order":["start 1","end 1"]})");
    // The list is a global, so its four entries show that one worker served both calls and that
    // "start 2" came only after "end 1".
    EXPECT_EQ(test::awaitTask(std::move(second)).dump(),
              R"({"overlapped":false,"order":["start 1","end 1","start 2","end 2"]})");
    test::awaitTask(module->dispose());
}

TEST_F(DavaModuleFixture, AFetchAnsweringAfterItsCallEndedIsDropped)
{
    // The slow page answers past the call's limit of 1 s; the quick one at once.
    LoopbackHttpServer store([](const LoopbackHttpServer::Received &received) {
        // The slow answer comes after 1500 ms, half a second past the 1 s limit, so the call has
        // ended while its request is still open.
        LoopbackHttpServer::Answer answer{200, {}, "late"};
        if (received.path == "/slow")
            answer.delayMs = 1500;
        return answer;
    });
    // chart raises the counter before it fetches, so a 0 read through hints means that no chart
    // call has begun in that worker. hints fetches too, which leaves the worker handling messages
    // while the old request is open.
    writeScript("main.ht",
                QStringLiteral(R"(
var started = 0;
async fun chart(request) {
  started++;
  return {text: (await quorvel.fetch({url: '%1'})).text};
}
async fun hints(request) {
  await quorvel.fetch({url: '%2'});
  return {started: started};
}
)")
                    .arg(QString::fromLatin1(store.address("/slow")), QString::fromLatin1(store.address("/quick"))));
    const auto slowEnded = [&] { return store.ended().count("/slow"); };
    auto module = instance({"127.0.0.1"}, std::chrono::seconds(1));
    EXPECT_EQ(failureOf(*module, EModuleCall::chart),
              std::pair(StoreFailure::failed, std::string("Shop did not answer in 1 s")));
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["started"], 0);
    // The late answer arrives, and reaches no worker: a fetch of the fresh worker after it
    // still finds the script as it started.
    ASSERT_TRUE(test::spinUntil([&] { return slowEnded() == 1; }));
    EXPECT_EQ(callOf(*module, EModuleCall::hints)["started"], 0);

    // The instance may go while a fetch of its script is still out.
    const auto stop = StopSignal::create();
    // Stays empty until the call below has ended; the three texts then tell the possible endings
    // apart.
    std::optional<std::string> outcome;
    // The lambda takes parameters and captures nothing, because it is a temporary that is gone
    // after this statement while the coroutine is still suspended. Parameters live in the
    // coroutine's own frame; the two references point to the instance and to a local, which must
    // both last until it ends.
    [](DavaModuleInstance &module, StopSignalPtr stop, std::optional<std::string> &outcome) -> QCoro::Task<void> {
        try {
            co_await module.call(EModuleCall::chart, ordered_json::object(), std::move(stop));
            outcome = "answered";
        } catch (const SourceStopped &) {
            outcome = "stopped";
        } catch (...) {
            outcome = "failed";
        }
    }(*module, stop, outcome);
    // The four are the first chart's "/slow", one "/quick" from each of the two hints calls, and
    // this "/slow".
    ASSERT_TRUE(test::spinUntil([&] { return store.received().size() == 4; }));
    EXPECT_EQ(store.received().last().path, "/slow");
    EXPECT_EQ(slowEnded(), 1) << "the fetch is still out";
    stop->fire();
    // The coroutine has to end before the reset below, since it still refers to the instance.
    ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, "stopped");
    // The instance is destroyed without dispose() while the server still has the request open.
    module.reset();
    // Its fetch ends without it, and nothing more is asked.
    ASSERT_TRUE(test::spinUntil([&] { return slowEnded() == 2; }));
    EXPECT_EQ(store.received().size(), 4);
}

TEST_F(DavaModuleFixture, ScriptErrorsNameTheirFileAndLine)
{
    struct Case
    {
        const char *name;
        QString main;
        QString shop;
        EModuleCall operation;
        StoreFailure kind;
        // Only the beginning of the text is compared, so the engine's own wording after the line
        // number is left open.
        std::string starts;
    };
    // The line belongs to the file that holds the error, not to the one importing it: "var = ;"
    // and "return s.missing;" both stand on the third line of src/shop.ht. A script that fails
    // while loading makes the module unusable, while an error inside a call is a plain failure
    // with the module's name in front.
    const Case cases[] = {
        {"syntax error in an import", "import 'src/shop.ht';\n", "fun a() {\n  return 1;\n  var = ;\n}\n",
         EModuleCall::hints, StoreFailure::unusable, "The module Shop does not start: src/shop.ht:3: "},
        {"top-level throw", "throw 'no start';\n", "", EModuleCall::hints, StoreFailure::unusable,
         "The module Shop does not start: no start"},
        {"error inside the call", "import 'src/shop.ht';\nfun hints(request) => broken();\n",
         "fun broken() {\n  final s = {a: 1};\n  return s.missing;\n}\n", EModuleCall::hints, StoreFailure::failed,
         "Shop: src/shop.ht:3: "},
        {"no function for the call", "fun hints(request) => 1;\n", "", EModuleCall::chart, StoreFailure::failed,
         "Shop: "},
    };
    for (const Case &c : cases) {
        writeScript("main.ht", c.main);
        // Written even when the row's text is empty, so nothing of the previous row's file is
        // left.
        writeScript("src/shop.ht", c.shop);
        auto module = instance({});
        const auto [kind, text] = failureOf(*module, c.operation);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.name << ": " << text;
        test::awaitTask(module->dispose());
    }
}

TEST_F(DavaModuleFixture, HostileScriptsFailClearlyInBoundedTimeAndTheOtherModulesGoOn)
{
    // A second module, in a worker of its own, answers throughout.
    QTemporaryDir otherFolder;
    {
        QFile other(otherFolder.filePath("main.ht"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("var calls = 0;\nfun hints(request) { calls++; return {calls: calls}; }\n");
    }
    ModuleManifest otherManifest;
    otherManifest.id = "other";
    otherManifest.name = "Other";
    otherManifest.run.scriptPath = "main.ht";
    // Built directly because instance() is tied to the fixture's folder. It gets an empty log
    // callback, and its script logs nothing.
    DavaModuleInstance other(otherManifest, otherFolder.path(), {});

    // The answer {"t": "x…"} is the text's length plus 8 as JSON.
    const qint64 fits = qint64(8 << 20) - 8;
    // The placeholder becomes 8388600, so with over at 0 the answer is 8388600 + 8 = 8388608
    // bytes, exactly 8 MiB. results adds one text of 50,000 letters 1000 times, about 50 MB once
    // written as JSON. The nested repeat in chart's pattern can split the run of letters in a huge
    // number of ways before the final "b" rules out a match.
    writeScript("main.ht",
                QStringLiteral(R"(
fun deep(n) => n == 0 ? 0 : 1 + deep(n - 1);
fun cards(request) => deep(100000);
fun text(length) {
  var s = 'x';
  while (s.length < length) s = s + s;
  return s.substring(0, length);
}
fun results(request) {
  final part = text(50000);
  final out = [];
  for (var i = 0; i < 1000; i++) out.add(part);
  return {parts: out};
}
fun findApps(request) {
  final out = {};
  for (var i = 0; i < 1000000; i++) { out['key $i'] = 'a text of some fifty characters, repeated often'; }
  return out;
}
fun chart(request) => RegExp(r'(a+)+$').hasMatch('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab');
fun hints(request) => {t: text(%1 + request.over)};
fun listing(request) => {f: (x) => x, n: 1};
)")
                    .arg(fits));
    // Each row fills either answer or failure and leaves the other empty. "(8 MiB)" is a mark that
    // only the size is to be compared, not an answer to expect.
    struct Case
    {
        const char *name;
        EModuleCall operation;
        ordered_json request;
        std::string answer; // when it answers
        std::string failure; // the start of the failure's text, else
    };
    const Case cases[] = {
        {"recursion 100,000 deep", EModuleCall::cards, ordered_json::object(), "",
         "Shop: main.ht:2: Too deep recursion"},
        {"a struct past the memory limit", EModuleCall::findApps, ordered_json::object(), "",
         "Shop: Out of memory: the script uses more than 256 MiB"},
        {"a 50 MB struct", EModuleCall::results, ordered_json::object(), "", "Shop answered with more than 8 MB"},
        {"a catastrophic pattern", EModuleCall::chart, ordered_json::object(), "",
         "Shop: main.ht:20: the regular expression gave up"},
        {"an answer of exactly 8 MiB", EModuleCall::hints, {{"over", 0}}, "(8 MiB)", ""},
        {"one byte more", EModuleCall::hints, {{"over", 1}}, "", "Shop answered with more than 8 MB"},
        {"a function in the answer", EModuleCall::listing, ordered_json::object(), R"({"f":null,"n":1})", ""},
    };
    // Links are not followed, so a loop of them is no trouble.
    ASSERT_TRUE(QFile::link(m_folder.path(), m_folder.filePath("loop")));
    ASSERT_TRUE(QFile::link(m_folder.filePath("b.ht"), m_folder.filePath("a.ht")));
    ASSERT_TRUE(QFile::link(m_folder.filePath("a.ht"), m_folder.filePath("b.ht")));
    // One instance serves all the rows, so each also shows that the failure before it left the
    // module able to answer.
    auto module = instance({});
    for (const Case &c : cases) {
        QElapsedTimer took;
        took.start();
        try {
            // If a row that should fail answers instead, the answer is compared with an empty
            // text, which no JSON text equals.
            const ordered_json answer = callOf(*module, c.operation, c.request);
            if (c.answer == "(8 MiB)")
                EXPECT_EQ(answer.dump().size(), size_t(8 << 20)) << c.name;
            else
                EXPECT_EQ(answer.dump(), c.answer) << c.name;
        } catch (const SourceError &error) {
            EXPECT_EQ(error.message().toStdString().rfind(c.failure, 0), 0u)
                << c.name << ": " << error.message().toStdString();
            // An empty expected text matches the start of any message, so the check above would
            // let a failure pass in a row that should answer. This one catches it.
            EXPECT_FALSE(c.failure.empty()) << c.name << ": " << error.message().toStdString();
        }
        // Below the default limit of 30 s, so a script that is merely cut off by that limit does
        // not pass.
        EXPECT_LT(took.elapsed(), 10000) << c.name;
        // Asked after each row, so trouble spreading from one module to the other is reported
        // under the row that caused it.
        EXPECT_FALSE(callOf(other, EModuleCall::hints)["calls"].is_null()) << c.name;
    }
    test::awaitTask(module->dispose());

    // A module without its main script does not start, and says which it is.
    QFile::remove(m_folder.filePath("main.ht"));
    // The first instance is disposed, so a new one has to start over the folder that now lacks its
    // main script.
    auto noMain = instance({});
    EXPECT_EQ(
        failureOf(*noMain, EModuleCall::hints),
        std::pair(StoreFailure::unusable, std::string("The module Shop does not start: the module has no main.ht")));
    // A module that cannot start leaves the other one answering as well.
    EXPECT_FALSE(callOf(other, EModuleCall::hints)["calls"].is_null());
    test::awaitTask(other.dispose());
}

} // namespace
} // namespace quorvel
