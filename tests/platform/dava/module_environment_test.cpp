// A sample module run in the module environment (bindings, prelude, regular expressions,
// JSON, clock) with a test double of the app's fetch.

#include "platform/dava/interpreter.h"
#include "platform/dava/regexp.h"
#include "platform/dava/runtime.h"
#include "tests/platform/dava/dava_test_util.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>

using namespace quorvel::dava;
using nlohmann::ordered_json;

namespace {

// Runs a sample module with host functions supplied by the fixture and checks both its answers and
// what it asked of the host. SetUp binds those functions, registers the sources and then evaluates
// bindings, prelude and main.ht in that order. A fetch records its request and queues a pending
// future; while a future is awaited, the await hook answers from the front of the queue. call()
// turns a JSON request into a struct and the awaited answer back into JSON. Interpreter, queue,
// requests and logs are made anew for each test.
QString readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

class ModuleEnvironment : public testing::Test
{
protected:
    void SetUp() override
    {
        // Answers are given first in, first out, and settled() is asked again before each one, so
        // requests that nobody waits for may stay queued. The test for an empty queue matters as
        // well, because front() of an empty deque is undefined.
        interp.setAwaitHook([this](const std::function<bool()> &settled) {
            while (!settled() && !queue.empty()) {
                // The pair is copied on purpose: a reference to the front would dangle after
                // pop_front.
                auto [future, url] = queue.front();
                queue.pop_front();
                answer(future, url);
            }
        });
        // The future is returned unsettled, so a module can start several fetches before the first
        // one is answered. A request without a url is queued with an empty one.
        interp.bindFunction(QStringLiteral("quorvelFetch"), [this](Interpreter &in, CallArgs &a) {
            ordered_json request = in.toPlain(a.at(0));
            requests.push_back(request);
            Value future = in.newFuture();
            queue.push_back({future, request.value("url", "")});
            return future;
        });
        interp.bindFunction(QStringLiteral("quorvelLog"), [this](Interpreter &in, CallArgs &a) {
            logs.push_back(in.textOf(a.at(0)).toStdString());
            return Value();
        });
        interp.bindFunction(QStringLiteral("quorvelToJson"), [](Interpreter &in, CallArgs &a) {
            return in.text(QString::fromStdString(in.toPlain(a.at(0)).dump()));
        });
        interp.bindFunction(QStringLiteral("quorvelParseJson"), [](Interpreter &in, CallArgs &a) {
            if (!a.at(0).is(OKind::Str))
                return Value();
            // With exceptions switched off, broken input comes back as a discarded value, which
            // the next line turns into null. The checks below use '{"a": ' for this and the number
            // 5 for the test of the type above.
            auto j = nlohmann::json::parse(in.textOf(a.at(0)).toStdString(), nullptr, false);
            return j.is_discarded() ? Value() : in.fromJson(j);
        });
        // A fixed clock lets the tests compare whole answers, including the "at" field.
        interp.bindFunction(QStringLiteral("quorvelNow"),
                            [](Interpreter &, CallArgs &) { return Value::integer(1767139200000); });
        bindRegExp(interp);

        const QString env = quorvel::test::fixturePath(QStringLiteral("dava/environment"));
        interp.addSource(QStringLiteral("/quorvel/bindings.ht"), readFile(env + QStringLiteral("/bindings.ht")));
        interp.addSource(QStringLiteral("/quorvel/prelude.ht"), readFile(env + QStringLiteral("/prelude.ht")));
        QDir module(quorvel::test::fixturePath(QStringLiteral("dava/sample_module")));
        // QDir::Hidden makes the walk list dot entries too, so leaving them out rests on the test
        // of the path below.
        QDirIterator it(module.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString rel = module.relativeFilePath(it.next());
            // Every segment is tested, not just the file name: .hidden/hidden.ht has a plain name
            // and is left out because of its folder.
            bool hidden = false;
            for (const QString &seg : rel.split(u'/'))
                hidden = hidden || seg.startsWith(u'.');
            if (!hidden && rel.endsWith(QLatin1String(".ht")))
                interp.addSource(QStringLiteral("/module/") + rel, readFile(module.filePath(rel)));
        }
        EXPECT_FALSE(interp.hasSource(QStringLiteral("/module/.hidden/hidden.ht")));
        interp.evaluate(QStringLiteral("/quorvel/bindings.ht"));
        interp.evaluate(QStringLiteral("/quorvel/prelude.ht"));
        interp.evaluate(QStringLiteral("/module/main.ht"));
    }

    void answer(const Value &future, const std::string &url)
    {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (url.rfind("https://down.example.test", 0) == 0) {
            interp.fail(
                future,
                interp.fromJson(ordered_json{{"message", "down.example.test does not answer"}, {"offline", true}}));
            return;
        }
        // The body is sent as JSON text inside the response, so the module has to parse it itself.
        // A URL without /search must end in a number after its last slash, as std::stoll throws
        // otherwise; ".../5" gives trackId 5 and the name "App 5".
        ordered_json body;
        if (url.find("/search") != std::string::npos)
            body = {{"results",
                     {{{"trackId", 11},
                       {"trackName", " Photo Lab "},
                       {"artistName", "Dev"},
                       {"averageUserRating", 4.66},
                       {"userRatingCount", 120},
                       {"genres", {"Photo", "Games"}},
                       {"price", 0}}}}};
        else
            body = {{"trackId", std::stoll(url.substr(url.rfind('/') + 1))},
                    {"trackName", "App " + url.substr(url.rfind('/') + 1)}};
        interp.complete(
            future,
            interp.fromJson(ordered_json{{"status", 200}, {"headers", ordered_json::object()}, {"body", body.dump()}}));
    }

    // What the worker does for a "call": the function of the operation with the request as
    // a struct, a future awaited, the plain form of the answer.
    ordered_json call(const char *operation, const ordered_json &request)
    {
        // If the awaited future has failed, an Error leaves this line and no answer is converted.
        Value answer = interp.waitFor(interp.call(QString::fromLatin1(operation), {interp.fromJson(request)}));
        return interp.toPlain(answer);
    }

    // Declared first and so destroyed last: the Values still held in queue go before the
    // interpreter that made them.
    Interpreter interp{QStringLiteral("/module")};
    std::deque<std::pair<Value, std::string>> queue;
    std::vector<ordered_json> requests;
    std::vector<std::string> logs;
};

// The raw search result is tidied on its way: 4.66 becomes 4.7, the spaces around the name go, and
// "Games" is dropped from the genres.
TEST_F(ModuleEnvironment, FindAppsFetchesParsesAndLogs)
{
    ordered_json answer = call("findApps", {{"term", "photo"}, {"market", {{"code", "us"}}}});
    EXPECT_EQ(
        answer.dump(),
        R"({"apps":[{"id":"11","name":"Photo Lab","developer":"Dev","rating":4.7,"ratings":120,"genres":["Photo"],"isFree":true}],"at":1767139200000,"calls":1})");
    // ASSERT ends the test here if nothing was requested, before requests[0] is read.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0].dump(),
        R"({"url":"https://api.example.test/search?term=photo&country=us","method":"GET","headers":{"accept":"application/json"}})");
    EXPECT_EQ(logs, std::vector<std::string>{"findApps photo in us"});
    // the globals persist from call to call
    EXPECT_EQ(call("findApps", {{"term", "x"}, {"market", {{"code", "gb"}}}})["calls"], 2);
}

TEST_F(ModuleEnvironment, CardsAskForEverythingBeforeWaiting)
{
    ordered_json answer = call("cards", {{"ids", {"5", "7", "9"}}});
    EXPECT_EQ(
        answer.dump(),
        R"({"cards":[{"id":"5","name":"App 5","developer":"","rating":null,"ratings":0,"genres":[],"isFree":true},{"id":"7","name":"App 7","developer":"","rating":null,"ratings":0,"genres":[],"isFree":true},{"id":"9","name":"App 9","developer":"","rating":null,"ratings":0,"genres":[],"isFree":true}]})");
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(ModuleEnvironment, ACaughtOfflineFetchAnswersNormally)
{
    EXPECT_EQ(call("hints", ordered_json::object()).dump(),
              R"({"hints":[],"note":"down.example.test does not answer","offline":true})");
}

// A failed fetch keeps the struct it failed with and does not count as an interpreter error, so
// the caller can still read offline and message.
TEST_F(ModuleEnvironment, AnUncaughtFetchFailureIsThrownWithItsStruct)
{
    try {
        call("chart", ordered_json::object());
        FAIL();
    } catch (const Error &e) {
        EXPECT_FALSE(e.isInterpreterError());
        ordered_json thrown = interp.toPlain(e.thrownValue());
        EXPECT_EQ(thrown["offline"], true);
        EXPECT_EQ(thrown["message"], "down.example.test does not answer");
    }
}

TEST_F(ModuleEnvironment, RegularExpressionsAndJson)
{
    ordered_json answer = call("listing", {{"page", "<html><TITLE>Best Photo Editor</TITLE></html>"}});
    EXPECT_EQ(
        answer.dump(),
        R"({"title":"Best Photo Editor","words":["Best","Photo","Editor"],"firstAt":0,"json":"{\"n\":1,\"list\":[true,null],\"f\":null}"})");
}

TEST_F(ModuleEnvironment, TheEnvironmentsSmallPrints)
{
    interp.evaluate(QStringLiteral("/module/checks.ht"), QStringLiteral(R"(
fun checks() {
  quorvel.log();
  final re = RegExp('a', caseSensitive: false);
  final ms = RegExp('o').allMatches('foo boo', 2);
  return [
    re.hasMatch('A'), re.firstMatch('xyz'), ms.length, ms[0].start, ms[0].end,
    quorvel.parseJson('{"a": '), quorvel.parseJson(5), quorvel.parseJson('[1, 2.5]'),
    typeof re, typeof re.firstMatch('a'), typeof {a: 1}.entries[0],
    RegExp(r'(\d+)-(x)?').firstMatch('12-').group(2), RegExp(r'(\d+)').firstMatch('ab12').groupCount,
    RegExp('b', multiLine: true).matchAsPrefix('ab', 1)?.start, RegExp('b').matchAsPrefix('ab'),
    RegExp('^a\$').hasMatch('a\n'), RegExp('^b', multiLine: true).hasMatch('a\nb'), RegExp('a.b', dotAll: true).hasMatch('a\nb'),
    RegExp(r'\u0041').hasMatch('A'), RegExp(r'\u{1F600}', unicode: true).hasMatch('😀'), RegExp('[^]').hasMatch('\n'),
  ];
}
fun badMember() => RegExp('a').source;
fun badPattern() => RegExp('(');
)"));
    EXPECT_EQ(
        interp.toPlain(interp.call(QStringLiteral("checks"), {})).dump(),
        R"([true,null,3,2,3,null,null,[1,2.5],"RegExp","RegExpMatch","MapEntry",null,1,1,null,false,true,true,true,true,true])");
    EXPECT_EQ(logs, std::vector<std::string>{"null"});
    try {
        interp.call(QStringLiteral("badMember"), {});
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.isInterpreterError());
        EXPECT_EQ(e.text(), QStringLiteral("/module/checks.ht:16:31: A RegExp has no member 'source'"));
    }
    EXPECT_THROW(interp.call(QStringLiteral("badPattern"), {}), Error);
}

// Names are looked up when the code runs: SetUp evaluates main.ht without trouble, and the
// undefined name shows up only when numbers is called.
TEST_F(ModuleEnvironment, AnOperationWithoutItsFunctionFails)
{
    EXPECT_THROW(interp.call(QStringLiteral("ideas"), {interp.newStruct()}), Error);
    try {
        call("numbers", ordered_json::object());
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("/module/main.ht:62:25: 'whatever' is not defined"));
    }
}

} // namespace
