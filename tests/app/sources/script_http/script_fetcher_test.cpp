/*
 * Runs ScriptFetcher against HTTP servers on the loopback address and checks both ends of an
 * exchange: the JSON answer or ScriptFetchError the caller gets, and the requests the server
 * recorded. A server's handler picks its answer, often from the request path, so the URL a test
 * asks for decides whether it meets a redirect, a status, a large body or silence. Most fetches go
 * through fetchWith, which owns the fetcher and gathers answer and log. Tests that need the log of
 * a failed fetch, or must destroy the fetcher while it waits, hold those objects themselves.
 */
#include "app/sources/script_http/script_fetcher.h"

#include "app/sources/script_http/script_fetch_request.h"
#include "loopback_http_server.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using test::LoopbackHttpServer;

ModuleManifest manifestNaming(QStringList addresses)
{
    ModuleManifest manifest;
    manifest.addresses = std::move(addresses);
    return manifest;
}

struct Fetched
{
    ordered_json response;
    QStringList log;
};

// A ScriptFetchError passes through to the caller, and the log collected so far is lost with the
// local result. A test that checks the log of a failing fetch therefore needs its own list.
Fetched fetchWith(const ModuleManifest &manifest, const ordered_json &request)
{
    ScriptFetcher fetcher;
    Fetched fetched;
    fetched.response =
        test::awaitTask(fetcher.fetch(manifest, request, [&fetched](const QString &line) { fetched.log << line; }));
    return fetched;
}

// Answers "/hop/N" with a redirect to "/hop/N+1" until `hops` redirects were given.
LoopbackHttpServer::Handler redirectChain(int hops, int status = 302)
{
    return [hops, status](const LoopbackHttpServer::Received &received) -> LoopbackHttpServer::Answer {
        // The number after the last slash drives the chain: with hops 1, "/hop/0" is redirected to
        // "/hop/1", which answers 200 with "arrived at 1". The Location is a bare path, so the
        // fetcher has to resolve it against the address it just asked.
        const int n = received.path.mid(received.path.lastIndexOf('/') + 1).toInt();
        if (n < hops)
            return {status, {{"Location", "/hop/" + QByteArray::number(n + 1)}}, {}};
        return {200, {{"Content-Type", "text/plain"}}, "arrived at " + QByteArray::number(n)};
    };
}

TEST(ScriptFetcher, FollowsFiveRedirectsAndAnswersTheSixth)
{
    struct Case
    {
        int hops;
        int status;
        // The first request counts too: 5 hops make 6 requests. With 6 hops the number stays 6,
        // since the redirect that "/hop/5" answers is the sixth and is handed to the caller.
        int requests;
        bool hasLocation;
    };
    const Case cases[] = {
        {0, 200, 1, false},
        {5, 200, 6, false},
        {6, 302, 6, true},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server(redirectChain(c.hops));
        const Fetched fetched =
            fetchWith(manifestNaming({"127.0.0.1"}), {{"url", server.address("/hop/0").toStdString()}});
        EXPECT_EQ(fetched.response["status"], c.status) << c.hops;
        EXPECT_EQ(server.received().size(), c.requests) << c.hops;
        EXPECT_EQ(fetched.response.contains("location"), c.hasLocation) << c.hops;
        if (c.hasLocation) {
            // The server sent only "/hop/6", so the answer must carry the resolved address, while
            // url names the last address really asked, "/hop/5".
            EXPECT_EQ(fetched.response["location"], server.address("/hop/6").toStdString());
            EXPECT_EQ(fetched.response["url"], server.address("/hop/5").toStdString());
            // A redirect that is answered, not followed, is no success: it is logged.
            ASSERT_EQ(fetched.log.size(), 1);
            EXPECT_TRUE(fetched.log[0].startsWith("HTTP 302 · GET ")) << fetched.log[0].toStdString();
        } else {
            EXPECT_EQ(fetched.response["text"], "arrived at " + std::to_string(c.hops));
            EXPECT_EQ(fetched.response["headers"]["content-type"], "text/plain");
            EXPECT_TRUE(fetched.log.isEmpty());
        }
    }
}

TEST(ScriptFetcher, RedirectsKeepOrDropThePostByStatus)
{
    struct Case
    {
        int status;
        QByteArray method;
        // What the server must see at "/hop/1". A POST answered with 301, 302 or 303 is repeated
        // as a GET without its body; 307 and 308 repeat it with method and body intact. A GET
        // stays a GET.
        QByteArray secondMethod;
        QByteArray secondBody;
    };
    const Case cases[] = {
        {301, "POST", "GET", ""},     {302, "POST", "GET", ""}, {303, "POST", "GET", ""}, {307, "POST", "POST", "a=1"},
        {308, "POST", "POST", "a=1"}, {301, "GET", "GET", ""},  {303, "GET", "GET", ""},  {307, "GET", "GET", ""},
    };
    for (const Case &c : cases) {
        LoopbackHttpServer server(redirectChain(1, c.status));
        // The form becomes the body a=1 of a POST and also sets the content type, which is
        // expected on the second request even where the body was dropped.
        const Fetched fetched = fetchWith(manifestNaming({"127.0.0.1"}),
                                          {{"url", server.address("/hop/0").toStdString()},
                                           {"method", c.method.toStdString()},
                                           {"form", {{"a", 1}}}});
        ASSERT_EQ(server.received().size(), 2) << c.status;
        EXPECT_EQ(server.received()[0].method, c.method);
        EXPECT_EQ(server.received()[1].method, c.secondMethod) << c.status << " " << c.method.toStdString();
        EXPECT_EQ(server.received()[1].body, c.secondBody) << c.status << " " << c.method.toStdString();
        // Headers go along unchanged.
        EXPECT_EQ(server.received()[1].headers.at("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(fetched.response["status"], 200);
    }
}

TEST(ScriptFetcher, HostsTheManifestDoesNotNameAreNeverContacted)
{
    LoopbackHttpServer outside([](const LoopbackHttpServer::Received &) { return LoopbackHttpServer::Answer{}; });
    const QByteArray outsideByName = "http://localhost:" + QByteArray::number(outside.port()) + "/secret";

    // The first address: refused before anything is sent.
    try {
        fetchWith(manifestNaming({"127.0.0.1"}), {{"url", outsideByName.toStdString()}});
        ADD_FAILURE() << "fetched a host the manifest does not name";
    } catch (const ScriptFetchError &error) {
        EXPECT_EQ(error.message(), "the address localhost is not named in the description of the module");
        EXPECT_FALSE(error.offline());
    }

    // A redirect there, or to plain http off this computer: answered, not followed.
    for (const QByteArray &target : {outsideByName, QByteArray("http://api.shop.test/x")}) {
        LoopbackHttpServer named([&target](const LoopbackHttpServer::Received &) {
            return LoopbackHttpServer::Answer{302, {{"Location", target}}, "moved"};
        });
        const Fetched fetched =
            fetchWith(manifestNaming({"127.0.0.1", "*.shop.test"}), {{"url", named.address("/start").toStdString()}});
        EXPECT_EQ(fetched.response["status"], 302);
        EXPECT_EQ(fetched.response["location"], target.toStdString());
        EXPECT_EQ(fetched.response["text"], "moved");
        EXPECT_EQ(named.received().size(), 1);
    }
    EXPECT_TRUE(outside.received().isEmpty());

    // Plain http to a named host off this computer is refused outright.
    EXPECT_THROW(fetchWith(manifestNaming({"api.shop.test"}), {{"url", "http://api.shop.test/x"}}), ScriptFetchError);
}

TEST(ScriptFetcher, NoAnswerIsAnOfflineFailureAndLogged)
{
    // Takes the request but never answers, so only the timeout ends the fetch.
    LoopbackHttpServer silent([](const LoopbackHttpServer::Received &) {
        LoopbackHttpServer::Answer answer;
        answer.silent = true;
        return answer;
    });
    quint16 closedPort = 0;
    {
        // Lives just long enough to learn a port number: leaving the block closes the server, and
        // a connection to that port is then refused.
        LoopbackHttpServer gone([](const LoopbackHttpServer::Received &) { return LoopbackHttpServer::Answer{}; });
        closedPort = gone.port();
    }
    const struct
    {
        QByteArray url;
        const char *kind;
    } cases[] = {
        {silent.address("/wait"), "TimeoutError"},
        {"http://127.0.0.1:" + QByteArray::number(closedPort) + "/", "ConnectionRefusedError"},
    };
    for (const auto &c : cases) {
        QStringList log;
        ScriptFetcher fetcher;
        try {
            // The timeout is in seconds: 0.3 keeps the wait for the silent server short, and the
            // refused connection fails without needing it.
            test::awaitTask(fetcher.fetch(manifestNaming({"127.0.0.1"}),
                                          {{"url", c.url.toStdString()}, {"timeout", 0.3}},
                                          [&log](const QString &line) { log << line; }));
            ADD_FAILURE() << "answered " << c.url.toStdString();
        } catch (const ScriptFetchError &error) {
            EXPECT_TRUE(error.offline());
            EXPECT_TRUE(error.message().startsWith("127.0.0.1 does not answer: ")) << error.message().toStdString();
        }
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith("no answer · GET " + QString::fromLatin1(c.url) + ": " + c.kind + ", "))
            << log[0].toStdString();
    }
}

TEST(ScriptFetcher, EveryStatusIsAnAnswerAndFailuresAreLogged)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received &received) {
        // A prefix test, because received.path includes the query: here "/busy?term=a%20b".
        if (received.path.startsWith("/busy"))
            return LoopbackHttpServer::Answer{503, {{"Retry-After", "30"}, {"Set-Cookie", "a=1"}}, "try later"};
        return LoopbackHttpServer::Answer{404, {}, "no such page"};
    });
    const Fetched busy = fetchWith(manifestNaming({"127.0.0.1"}),
                                   {{"url", server.address("/busy").toStdString()}, {"query", {{"term", "a b"}}}});
    EXPECT_EQ(busy.response["status"], 503);
    EXPECT_EQ(busy.response["text"], "try later");
    EXPECT_EQ(busy.response["headers"]["retry-after"], "30");
    EXPECT_EQ(server.received()[0].path, "/busy?term=a%20b");
    ASSERT_EQ(busy.log.size(), 1);
    // Compared whole: a summary line, then the status, a header and the body indented by two
    // spaces. Set-Cookie was sent by the server and must not turn up in the log.
    EXPECT_EQ(busy.log[0].toStdString(),
              "HTTP 503 · GET " + server.address("/busy?term=a%20b").toStdString() +
                  "\n  HTTP 503\n  retry-after: 30\n  try later");

    const Fetched missing = fetchWith(manifestNaming({"127.0.0.1"}), {{"url", server.address("/gone").toStdString()}});
    EXPECT_EQ(missing.response["status"], 404);
    EXPECT_EQ(missing.log, QStringList{"HTTP 404 · GET " + server.address("/gone")});
}

TEST(ScriptFetcher, ABodyOverTheLimitIsRefusedNamingHostAndLimit)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received &received) {
        // "/at" gets exactly bodyLimit bytes and "/over" one more, which pins the limit as
        // inclusive.
        const qsizetype size = ScriptFetcher::bodyLimit + (received.path == "/over" ? 1 : 0);
        return LoopbackHttpServer::Answer{200, {}, QByteArray(size, 'x')};
    });
    const Fetched atLimit = fetchWith(manifestNaming({"127.0.0.1"}), {{"url", server.address("/at").toStdString()}});
    EXPECT_EQ(atLimit.response["text"].get<std::string>().size(), size_t(ScriptFetcher::bodyLimit));
    try {
        fetchWith(manifestNaming({"127.0.0.1"}), {{"url", server.address("/over").toStdString()}});
        ADD_FAILURE() << "took a body over the limit";
    } catch (const ScriptFetchError &error) {
        EXPECT_EQ(error.message().toStdString(), "127.0.0.1: the answer is over 8 MiB");
        EXPECT_FALSE(error.offline());
    }
}

TEST(ScriptFetcher, BodiesAreTextWithFaultyUtf8Replaced)
{
    LoopbackHttpServer store([](const LoopbackHttpServer::Received &received) {
        // 0xff never occurs in valid UTF-8. The space after it also ends the hex escape: without
        // it, \xffb would be read as one escape too large for a char.
        return LoopbackHttpServer::Answer{
            200, {}, received.path == "/bad" ? QByteArray("a\xff b") : QByteArray("caf\xc3\xa9")};
    });
    // The faulty byte turns into one U+FFFD and its neighbours stay; the two bytes c3 a9 arrive as
    // one character.
    const std::pair<QByteArray, std::string> cases[] = {{"/good", "caf\u00e9"}, {"/bad", "a\ufffd b"}};
    for (const auto &[path, text] : cases)
        EXPECT_EQ(
            fetchWith(manifestNaming({"127.0.0.1"}), {{"url", store.address(path).toStdString()}}).response["text"],
            text)
            << path.toStdString();
}

// The owner of a fetcher may drop it while a fetch waits (a module closed, its
// settings changed): the fetch ends at once as a failure, nothing is freed twice.
TEST(ScriptFetcher, DroppingTheFetcherMidFetchEndsTheFetch)
{
    // "/after" is answered at once: a fetch sent there once the dropped one ended comes
    // after anything the dropped one could still send.
    LoopbackHttpServer silent([](const LoopbackHttpServer::Received &received) {
        LoopbackHttpServer::Answer answer;
        answer.silent = received.path != "/after";
        return answer;
    });
    // Once while the first hop waits, once while a redirect is being followed.
    LoopbackHttpServer slowRedirect([](const LoopbackHttpServer::Received &received) {
        LoopbackHttpServer::Answer answer;
        if (received.path == "/after")
            return answer;
        // The redirect leads to a path with no case of its own, which falls through to silent: the
        // fetch then hangs on its second request.
        if (received.path == "/first") {
            answer.status = 302;
            answer.headers = {{"Location", "/second"}};
            return answer;
        }
        answer.silent = true;
        return answer;
    });
    const struct
    {
        const LoopbackHttpServer *server;
        QByteArray path;
        int requests; // received when the fetcher goes
    } cases[] = {{&silent, "/wait", 1}, {&slowRedirect, "/first", 2}};
    // The hop may wait an hour: while the test waits, only the drop can end the fetch.
    ModuleManifest manifest = manifestNaming({"127.0.0.1"});
    // Raised together with the request's timeout of 3600 seconds, so that neither limit ends the
    // wait first.
    manifest.answerLimit = std::chrono::hours(1);
    for (const auto &c : cases) {
        auto fetcher = std::make_unique<ScriptFetcher>();
        bool ended = false;
        std::optional<QString> failure;
        // The lambda must capture nothing: it is a temporary, gone after this statement, while its
        // coroutine runs on. Captures would die with it, but parameters are kept in the
        // coroutine's frame: the fetch by value, the two results as references to locals of the
        // loop. The returned task is dropped; a QCoro task starts at once and runs on without it.
        [](QCoro::Task<ordered_json> fetch, bool &ended, std::optional<QString> &failure) -> QCoro::Task<void> {
            try {
                co_await std::move(fetch);
            } catch (const ScriptFetchError &error) {
                failure = error.message();
            }
            ended = true;
        }(fetcher->fetch(manifest, {{"url", c.server->address(c.path).toStdString()}, {"timeout", 3600}}, {}), ended,
                                                                                          failure);
        // Dropping too early would test another state: "/wait" hangs on request 1, "/first" on
        // request 2, after its redirect.
        ASSERT_TRUE(test::spinUntil([&] { return c.server->received().size() == c.requests; })) << c.path.toStdString();
        const auto paths = [&c] {
            QByteArrayList sent;
            for (const auto &received : c.server->received())
                sent << received.path;
            return sent.join(' ').toStdString();
        };
        const std::string before = paths();
        fetcher.reset();
        // Ended as cancelled, and the waiting connection closed, not left open.
        ASSERT_TRUE(test::spinUntil([&] { return ended; })) << c.path.toStdString();
        ASSERT_TRUE(failure) << c.path.toStdString();
        EXPECT_EQ(failure->toStdString(), "127.0.0.1 does not answer: Operation canceled");
        ASSERT_TRUE(test::spinUntil([&] { return c.server->ended().size() == c.requests; })) << c.path.toStdString();
        // Nothing more goes out after the fetcher is gone: a later fetch is the next request.
        EXPECT_EQ(fetchWith(manifestNaming({"127.0.0.1"}), {{"url", c.server->address("/after").toStdString()}})
                      .response["status"],
                  200);
        // For the redirect case the whole record must read "/first /second /after"; a further
        // request from the dropped fetch would stand in between.
        EXPECT_EQ(paths(), before + " /after");
    }
}

} // namespace
} // namespace quorvel
