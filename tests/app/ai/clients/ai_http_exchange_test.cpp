// The exchange against a real loopback server on a manual clock: retries,
// waits, time-outs, stops, junk answers, the classification and the key rules.

#include "ai_standin.h"
#include "ai_test_driver.h"

#include "app/ai/clients/ai_http_exchange.h"
#include "tests/support/peak_memory.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString key = QStringLiteral("sk-live-7Hq2ZpX9");

class AiExchange : public ::testing::Test
{
protected:
    // "Box" is the name the expected messages carry. The secrets are both what must not appear in
    // a message and what makes plain http to another computer forbidden; most tests pass none.
    AiHttpTarget target(const QString &address, int timeoutSeconds = 300, QStringList secrets = {})
    {
        return AiHttpTarget{&network, QStringLiteral("Box"), address, timeoutSeconds, secrets};
    }
    // Drives the exchange to its end on the manual clock. Tests that must act in the middle of it
    // use startAi and runUntil instead.
    std::shared_ptr<AiOutcome<AiJson>> post(const AiHttpTarget &to, CancelHandle cancel = nullptr)
    {
        return finishAi(*clocks.clock, postJson(to, to.address + QStringLiteral("/chat"), AiJson{{"q", 1}}, cancel));
    }
    qint64 seconds() const { return clocks.clock->nowMicros() / 1'000'000; }

    ManualClockScope clocks;
    QNetworkAccessManager network;
    AiStandIn standIn;
    QList<qint64> moments; // the clock's second at each request
    // Gives the replies in order and repeats the last one for good: a single 503 answers the first
    // request and its retry alike. The lambda is mutable because it takes the replies from its own
    // copy.
    void answerInTurn(QList<AiStandIn::Reply> replies)
    {
        standIn.setScenario([this, replies](const AiStandIn::Request &) mutable {
            moments << seconds();
            return replies.size() > 1 ? replies.takeFirst() : replies.first();
        });
    }
};

// The system picks a free port, and the listener is gone on return, so a connection to that port
// is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed when the probe goes
}

// Takes the reply by value, so the shared 429 that three rows pass in stays without the header.
AiStandIn::Reply withRetryAfter(AiStandIn::Reply reply, const QByteArray &value)
{
    reply.headers.append({"retry-after", value});
    return reply;
}

} // namespace

TEST_F(AiExchange, Gives2xxObjectsAndNamesJunkUnreadable)
{
    struct Case
    {
        const char *label;
        AiStandIn::Reply reply;
        std::optional<AiJson> object;
    };
    AiStandIn::Reply html{200, {{"Content-Type", "text/html"}}, "<html>hi</html>"};
    AiStandIn::Reply empty{200, {}, ""};
    // The object is valid JSON until the connection is dropped in the middle of it; the part that
    // arrived must not be taken for an answer.
    AiStandIn::Reply dropped = AiStandIn::json(AiJson{{"a", std::string(4000, 'z')}});
    dropped.dropHalfway = true;
    AiStandIn::Reply huge{200, {}, QByteArray(10 * 1024 * 1024, 'x')};
    AiStandIn::Reply badUtf8{200, {}, "{\"a\": \"\xff\xfe\"}"};
    // Past the cap, read as it comes: its length declared, or in chunks without one.
    AiStandIn::Reply declaredFlood{200, {{"Content-Type", "application/json"}}, {}};
    // 256 shifted by 20 bits is 268435456 bytes, 256 MiB, sixteen times the cap.
    declaredFlood.floodBytes = qint64(256) << 20;
    AiStandIn::Reply chunkedFlood = declaredFlood;
    chunkedFlood.floodChunked = true;
    // The largest reply read, an object just within the cap.
    const AiJson atCap{{"a", std::string(maxAiReplyBytes - 8, 'z')}};
    const std::vector<Case> cases = {
        {"object", AiStandIn::json(AiJson{{"a", 1}}), AiJson{{"a", 1}}},
        {"201 object", AiStandIn::json(AiJson{{"b", 2}}, 201), AiJson{{"b", 2}}},
        {"html", html, std::nullopt},
        {"nothing", empty, std::nullopt},
        {"array", AiStandIn::json(AiJson::array({1, 2})), std::nullopt},
        {"dropped halfway", dropped, std::nullopt},
        {"10 MB of junk", huge, std::nullopt},
        {"bad UTF-8", badUtf8, std::nullopt},
        {"an object of 16 MiB", AiStandIn::json(atCap), atCap},
        {"256 MiB, its length declared", declaredFlood, std::nullopt},
        {"256 MiB in chunks", chunkedFlood, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        standIn.setScenario([&](const AiStandIn::Request &) { return c.reply; });
        // Made after the replies above, so that their memory is not counted as growth of the
        // exchange.
        const PeakMemoryProbe memory;
        ASSERT_TRUE(memory.isReady());
        const auto outcome = post(target(standIn.address()));
        // A flood costs no more than the cap, whatever it sends (the stand-in holds a MiB).
        if (c.reply.floodBytes > 0)
            EXPECT_LT(memory.growthKiB(), 64 * 1024);
        if (c.object) {
            ASSERT_TRUE(outcome->value);
            EXPECT_EQ(*outcome->value, *c.object);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), AiErrorKind::badAnswer);
            EXPECT_EQ(outcome->error->message(), QStringLiteral("Box answered something unreadable (HTTP 200)."));
        }
    }
    const AiStandIn::Request &sent = standIn.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/chat");
    EXPECT_EQ(sent.headers.at("content-type"), "application/json");
    EXPECT_EQ(sent.body, R"({"q":1})");
}

TEST_F(AiExchange, Retries503OnceAfterEightSeconds)
{
    // A single reply, so the retry gets the 503 as well and the failure is given back.
    answerInTurn({AiStandIn::json(AiJson{{"error", {{"message", "overloaded"}}}}, 503)});
    const qint64 start = seconds();
    const auto outcome = post(target(standIn.address()));
    // An outcome is one of three: value for an object read, failure for an HTTP status that
    // classifyProviderError still has to put into words, and error for a problem the exchange has
    // already named, such as a time-out or an unreadable reply.
    ASSERT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->failure->status, 503);
    // Two moments mean one retry and no third request. The 8 seconds pass on the manual clock, not
    // in real time.
    EXPECT_EQ(moments, (QList<qint64>{start, start + 8}));
    EXPECT_EQ(classifyProviderError(target(standIn.address()), *outcome->failure).message(),
              QStringLiteral("Box is temporarily unavailable. Repeat a little later."));
}

TEST_F(AiExchange, WaitsRetryAfterUpToAMinuteAndNeverRetriesBilling)
{
    struct Case
    {
        const char *label;
        AiStandIn::Reply first;
        QList<qint64> offsets; // seconds after the start of each request
        std::optional<int> status; // of the failure given back; none for the success
    };
    const AiStandIn::Reply limited = AiStandIn::json(AiJson{{"error", {{"message", "slow down"}}}}, 429);
    // The same status as the row above; only the code tells that waiting will not help.
    const AiStandIn::Reply quota =
        AiStandIn::json(AiJson{{"error", {{"message", "quota"}, {"code", "insufficient_quota"}}}}, 429);
    // A 5 gives requests at 0 and 5. A 90 is over the minute, so there is no wait at all and the
    // 429 comes back at once. A date is not read as a number, and the usual 8 seconds apply.
    const std::vector<Case> cases = {
        {"retry-after 5", withRetryAfter(limited, "5"), {0, 5}, std::nullopt},
        {"retry-after 90", withRetryAfter(limited, "90"), {0}, 429},
        {"retry-after a date waits 8", withRetryAfter(limited, "Wed, 21 Oct 2015 07:28:00 GMT"), {0, 8}, std::nullopt},
        {"insufficient_quota", quota, {0}, 429},
        {"400 never", AiStandIn::json(AiJson{{"error", "bad"}}, 400), {0}, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        moments.clear();
        // The second reply is a success, so every row that retries ends with a value and every row
        // that does not keeps its failure.
        answerInTurn({c.first, AiStandIn::json(AiJson{{"ok", true}})});
        const qint64 start = seconds();
        const auto outcome = post(target(standIn.address()));
        QList<qint64> offsets;
        for (qint64 moment : moments)
            offsets << moment - start;
        EXPECT_EQ(offsets, c.offsets);
        if (c.status) {
            ASSERT_TRUE(outcome->failure);
            EXPECT_EQ(outcome->failure->status, *c.status);
        } else {
            EXPECT_TRUE(outcome->value);
        }
    }
}

// The status alone does not decide: a 400 becomes badKey, noCredits or failed by the words in its
// body. The text is taken from error.message, from error itself or from the plain body, trimmed.
TEST_F(AiExchange, ClassifiesFailedAnswersRowByRow)
{
    struct Case
    {
        int status;
        QByteArray body;
        // The model that was asked for. The same 404 body means a missing model when one is named,
        // and a wrong address when this is empty.
        QString model;
        AiErrorKind kind;
        QString message;
    };
    const QString address = standIn.address();
    const QString longText = QString(5000, QLatin1Char('e'));
    const std::vector<Case> cases = {
        {401, R"({"error":{"message":"who?"}})", "", AiErrorKind::badKey,
         "Box did not take the API key. Check it: Settings → AI → Connections."},
        {400, R"({"error":{"message":"API key not valid. Please pass a valid API key."}})", "", AiErrorKind::badKey,
         "Box did not take the API key. Check it: Settings → AI → Connections."},
        {402, R"({"detail":"pay"})", "", AiErrorKind::noCredits, "The Box account has run out of funds."},
        {400, R"({"error":{"message":"Your credit balance is too low"}})", "", AiErrorKind::noCredits,
         "The Box account has run out of funds."},
        {403, R"({"error":"region not allowed"})", "", AiErrorKind::badKey,
         "Box turned the request down: region not allowed"},
        {400, R"({"error":{"message":"prompt is too long: 300000 tokens"}})", "", AiErrorKind::failed,
         "The question does not fit into the context of the model of Box. Increase the context length: Settings → "
         "AI → Connections."},
        {404, R"({"error":{"message":"The model `gpt-9` does not exist"}})", "gpt-9", AiErrorKind::noModel,
         "Box has no model “gpt-9”. Choose another: Settings → AI."},
        {404, R"({"error":{"message":"The model `gpt-9` does not exist"}})", "", AiErrorKind::failed,
         "Nothing answers at " + address + " (HTTP 404). Check the address of “Box”: Settings → AI → Connections."},
        {418, "  teapot  ", "", AiErrorKind::failed, "Box failed (HTTP 418): teapot"},
        {418, "", "", AiErrorKind::failed, "Box failed (HTTP 418): no reason given"},
        {418, longText.toUtf8(), "", AiErrorKind::failed,
         "Box failed (HTTP 418): " + longText.left(300) + QStringLiteral("…")},
        {302, "", "", AiErrorKind::failed, "Box failed (HTTP 302): no reason given"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        standIn.setScenario([&](const AiStandIn::Request &) { return AiStandIn::Reply{c.status, {}, c.body}; });
        const auto outcome = post(target(address));
        ASSERT_TRUE(outcome->failure);
        const AiError error = classifyProviderError(target(address), *outcome->failure, c.model);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.message(), c.message);
    }
    AiHttpFailure context;
    context.status = 400;
    context.message = QStringLiteral("maximum context length exceeded");
    EXPECT_EQ(classifyProviderError(target(QStringLiteral("https://api.example.com/v1")), context).message(),
              QStringLiteral("The question does not fit into the context of the model at Box. Choose a model with a "
                             "longer context."));
    // A .local name counts as local for the advice in messages, but not for the key: the key test
    // below refuses such a host over plain http.
    EXPECT_TRUE(isLocalEndpoint(target(QStringLiteral("http://gpu.local:1234"))));
}

TEST_F(AiExchange, HeldAnswerEndsAtTheTimeoutOrTheStopAndClosesTheConnection)
{
    standIn.setScenario([](const AiStandIn::Request &) { return AiStandIn::Reply{.hold = true}; });
    struct Case
    {
        const char *label;
        int timeoutSeconds;
        bool stop; // stop instead of letting the time pass
        QString message;
    };
    const std::vector<Case> cases = {
        {"300 s", 300, false, "Stopped after 5 minutes without an answer."},
        {"30 s", 30, false, "Stopped after 30 seconds without an answer."},
        {"stop", 300, true, "Stopped."},
    };
    int closed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto cancel = std::make_shared<CancelToken>();
        const int asked = standIn.requests().size();
        auto outcome =
            startAi(postJson(target(standIn.address(), c.timeoutSeconds), standIn.address(), AiJson::object(), cancel));
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return standIn.requests().size() == asked + 1; }, false));
        // The request has arrived and no time has passed, so whatever ends the exchange below is
        // the stop or the time-out.
        EXPECT_FALSE(outcome->done);
        if (c.stop)
            cancel->cancel();
        else
            clocks.clock->advance(std::chrono::seconds(c.timeoutSeconds));
        // Both are needed: the caller gets its error, and the connection is closed so that the
        // service does not go on working for nobody.
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done && standIn.closedByClient() == closed + 1; }, false));
        ++closed;
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind(), c.stop ? AiErrorKind::stopped : AiErrorKind::timeout);
        EXPECT_EQ(outcome->error->message(), c.message);
        // The time-out's wait must be gone after a stop too, or it would go off later for an
        // exchange that has ended.
        EXPECT_EQ(clocks.clock->pendingWaits(), 0u);
    }
}

TEST_F(AiExchange, StopDuringTheRetryWaitSendsNothingMore)
{
    answerInTurn({AiStandIn::json(AiJson::object(), 503)});
    auto cancel = std::make_shared<CancelToken>();
    auto outcome = startAi(postJson(target(standIn.address()), standIn.address(), AiJson::object(), cancel));
    // Waits for the first request and for a moment set on the clock, that is until the retry wait
    // has begun. A stop before that would test the running request instead.
    ASSERT_TRUE(runUntil(
        *clocks.clock, [&] { return standIn.requests().size() == 1 && clocks.clock->nextMoment(); }, false));
    cancel->cancel();
    ASSERT_TRUE(runUntil(*clocks.clock, [&] { return outcome->done; }));
    // Well past the 8 seconds of the retry; together with the events run next, this gives a retry
    // that was not called off the chance to show.
    clocks.clock->advance(std::chrono::seconds(60));
    QCoreApplication::processEvents();
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->message(), QStringLiteral("Stopped."));
    EXPECT_EQ(standIn.requests().size(), 1);
}

TEST_F(AiExchange, RefusedHereAtOnceElsewhereAfterOneRetry)
{
    const quint16 port = closedPort();
    struct Case
    {
        QString host;
        qint64 waited;
        QString message;
    };
    const QString there = QStringLiteral("http://127.0.0.2:%1").arg(port);
    const std::vector<Case> cases = {
        {QStringLiteral("http://127.0.0.1:%1").arg(port), 0,
         QStringLiteral("Box does not answer at http://127.0.0.1:%1. Is it running?").arg(port)},
        {there, 8, QStringLiteral("No connection to Box: Connection refused")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const qint64 start = seconds();
        const auto outcome = post(target(c.host));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind(), AiErrorKind::offline);
        EXPECT_EQ(outcome->error->message(), c.message);
        EXPECT_EQ(seconds() - start, c.waited);
    }
}

TEST_F(AiExchange, KeyGoesOverPlainHttpOnlyToThisComputer)
{
    standIn.setScenario([](const AiStandIn::Request &) { return AiStandIn::json(AiJson{{"ok", true}}); });
    for (const QString address : {QStringLiteral("http://192.168.1.20:8080/v1"), QStringLiteral("http://10.0.0.5/v1"),
                                  QStringLiteral("http://gpu-box.local:11434")}) {
        SCOPED_TRACE(address.toStdString());
        // Settled before any event runs: nothing was sent anywhere.
        auto outcome = startAi(
            postJson(target(address, 300, {key}), address + QStringLiteral("/chat"), AiJson::object(), nullptr));
        // The refusal comes before anything is sent, so the task is done on return from startAi. A
        // version that tried to connect first would still be pending here.
        ASSERT_TRUE(outcome->done);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->message(),
                  QStringLiteral("“Box” would send its API key over plain http to %1. Use an https address: Settings "
                                 "→ AI → Connections.")
                      .arg(address));
    }
    // Any of 127.0.0.0/8 is this computer; without a key any address may be used.
    AiStandIn elsewhereHere(
        [](const AiStandIn::Request &) {
            return AiStandIn::json(AiJson{{"ok", true}});
        },
        QHostAddress(QStringLiteral("127.0.0.2")));
    // Plain http with a key, as in the refused cases above; only the address makes the difference.
    EXPECT_TRUE(post(target(elsewhereHere.address(), 300, {key}))->value);
    EXPECT_EQ(elsewhereHere.requests().size(), 1);
    EXPECT_TRUE(isLoopbackAddress(QStringLiteral("http://[::1]:1234")));
    EXPECT_TRUE(isLoopbackAddress(QStringLiteral("http://LocalHost:1234")));
    // The whole host has to match, so a name that merely begins with localhost is another
    // computer, and an address that cannot be read is not taken for this one.
    EXPECT_FALSE(isLoopbackAddress(QStringLiteral("http://localhost.example.com")));
    EXPECT_FALSE(isLoopbackAddress(QStringLiteral("not a url")));
}

TEST_F(AiExchange, KeyEchoedByTheServiceIsInNoMessage)
{
    // The added space becomes %20, while the letters, digits and hyphens of the key stay as they
    // are.
    const QByteArray encoded = QUrl::toPercentEncoding(key + QStringLiteral(" "));
    // The key comes back in three places: plain in the message, percent-encoded in the message,
    // and as the error code.
    standIn.setScenario([&](const AiStandIn::Request &) {
        return AiStandIn::Reply{418,
                                {},
                                "{\"error\":{\"message\":\"bad key " + key.toUtf8() + " aka " + encoded +
                                    "\",\"code\":\"" + key.toUtf8() + "\"}}"};
    });
    const auto outcome = post(target(standIn.address(), 300, {key}));
    ASSERT_TRUE(outcome->failure);
    const AiError error = classifyProviderError(target(standIn.address(), 300, {key}), *outcome->failure);
    EXPECT_FALSE(error.message().contains(key));
    EXPECT_FALSE(error.message().contains(QString::fromLatin1(QUrl::toPercentEncoding(key))));
    // The codes are cleaned in the failure itself, before any classification, so code that reads
    // it directly does not see the key either.
    EXPECT_FALSE(outcome->failure->codes.contains(key));
    // Only the key is replaced; the words around it stay, so the message can still tell what went
    // wrong.
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Box failed (HTTP 418): bad key •••")));
}
