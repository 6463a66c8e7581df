/*
 * Runs method calls between the two messengers of one engine, with no app library loaded. A
 * channel on each side is opened under the same name; a call is encoded, delivered when the event
 * loop turns, handled on the far side, and its reply runs one of the caller's three callbacks. The
 * tests therefore have to spin the loop before they look at results. They cover the ordinary
 * outcomes, calls that cannot be decoded, handlers that never answer, and the coroutine form of a
 * call.
 */
#include "platform/engine/async_method_call.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"

#include "tests/support/test_support.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace quorvel::engine;
using quorvel::test::spinUntil;

namespace {

// The engine's two messenger sides, without an app library.
struct Link
{
    // Declared ahead of m_appSide and started in the constructor, since the app side's messenger
    // exists for the tests only once the entry has been handed a host.
    Engine engine{EngineProject{}};
    BinaryMessenger &runnerSide() { return engine.messenger(); }
    BinaryMessenger &appSide() { return *m_appSide; }

    Link()
    {
        // Static, so that the lambda can write it without a capture.
        static BinaryMessenger *captured = nullptr;
        engine.runWithEntry([](EngineHost *host) { captured = &host->messenger(); });
        // The entry is not assumed to have run when runWithEntry returns, so the loop is turned
        // until it has.
        spinUntil([] { return captured != nullptr; });
        m_appSide = captured;
        // Cleared for the next Link: a pointer left here would end its wait at once and hand it
        // the messenger of an earlier engine.
        captured = nullptr;
    }

private:
    BinaryMessenger *m_appSide = nullptr;
};

} // namespace

TEST(MethodChannel, CallsReachTheOtherSideAndRepliesComeBack)
{
    // Built before the channels and so destroyed after them, which keeps the engine alive for as
    // long as channels use its messengers.
    Link link;
    MethodChannel runner(link.runnerSide(), "quorvel/desktop");
    MethodChannel app(link.appSide(), "quorvel/desktop");
    app.setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        if (call.method == "twice")
            result.success(EncodableValue(int32_t(*call.arguments.integer() * 2)));
        else if (call.method == "fail")
            result.error("bad_arguments", "fail takes nothing");
        else
            result.notImplemented();
    });

    std::optional<EncodableValue> doubled;
    std::optional<MethodError> failed;
    bool notImplemented = false;
    bool synchronous = true;
    // The callbacks stand in the order success, error, not implemented. Each call sets just the
    // one its outcome should reach, so a reply sent the wrong way leaves its flag unset and the
    // wait below fails.
    runner.invokeMethod("twice", EncodableValue(int32_t(21)), {[&](const EncodableValue &v) { doubled = v; }, {}, {}});
    runner.invokeMethod("fail", EncodableValue(), {{}, [&](const MethodError &e) { failed = e; }, {}});
    runner.invokeMethod("unknown", EncodableValue(), {{}, {}, [&] { notImplemented = true; }});
    // Delivery is asynchronous: nothing has arrived before the loop turns.
    synchronous = doubled.has_value() || failed.has_value() || notImplemented;
    ASSERT_TRUE(spinUntil([&] { return doubled && failed && notImplemented; }));
    EXPECT_FALSE(synchronous);
    EXPECT_EQ(*doubled, EncodableValue(int32_t(42)));
    EXPECT_EQ(failed->code, "bad_arguments");
    EXPECT_EQ(failed->message, "fail takes nothing");
}

TEST(MethodChannel, ChannelWithoutHandlerIsNotImplemented)
{
    Link link;
    MethodChannel runner(link.runnerSide(), "nobody/listens");
    bool notImplemented = false;
    runner.invokeMethod("anything", EncodableValue(), {{}, {}, [&] { notImplemented = true; }});
    EXPECT_TRUE(spinUntil([&] { return notImplemented; }));
}

TEST(MethodChannel, MalformedCallIsRejectedAndTheChannelKeepsWorking)
{
    Link link;
    MethodChannel app(link.appSide(), "quorvel/desktop");
    int handled = 0;
    app.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        ++handled;
        result.success();
    });

    std::optional<std::vector<uint8_t>> reply;
    bool replied = false;
    // Goes round MethodChannel to send raw bytes: 7 opens a text and 200 is its length, but a
    // single byte follows, so the method name cannot be read.
    link.runnerSide().send("quorvel/desktop", {7, 200, 'x'}, [&](std::optional<std::vector<uint8_t>> bytes) {
        reply = std::move(bytes);
        replied = true;
    });
    ASSERT_TRUE(spinUntil([&] { return replied; }));
    ASSERT_TRUE(reply.has_value());
    const MethodReply decoded = StandardMethodCodec::decodeEnvelope(*reply);
    ASSERT_TRUE(decoded.error.has_value());
    EXPECT_EQ(decoded.error->code, "malformed_call");
    // The refusal came before the handler, which is still registered and counts its first call
    // with the "ping" below.
    EXPECT_EQ(handled, 0);

    MethodChannel runner(link.runnerSide(), "quorvel/desktop");
    bool ok = false;
    runner.invokeMethod("ping", EncodableValue(), {[&](const EncodableValue &) { ok = true; }, {}, {}});
    EXPECT_TRUE(spinUntil([&] { return ok; }));
    EXPECT_EQ(handled, 1);
}

TEST(MethodChannel, DroppedResultAnswersAnError)
{
    Link link;
    MethodChannel app(link.appSide(), "c");
    // The result is destroyed unused when the handler returns, and the caller must still hear of
    // it instead of waiting forever.
    app.setMethodCallHandler([](const MethodCall &, MethodResult) {});
    MethodChannel runner(link.runnerSide(), "c");
    std::optional<MethodError> failed;
    runner.invokeMethod("m", EncodableValue(), {{}, [&](const MethodError &e) { failed = e; }, {}});
    ASSERT_TRUE(spinUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(failed->code, "unanswered");
}

TEST(MethodChannel, FailingHandlerAnswersAndTheLoopGoesOn)
{
    Link link;
    MethodChannel app(link.appSide(), "c");
    // Unwinding drops the result, so the caller sees the same code as for a handler that forgot to
    // answer. The exception must not escape through the loop, or spinUntil below would throw.
    app.setMethodCallHandler([](const MethodCall &, MethodResult) { throw std::runtime_error("broken handler"); });
    MethodChannel runner(link.runnerSide(), "c");
    std::optional<MethodError> failed;
    runner.invokeMethod("m", EncodableValue(), {{}, [&](const MethodError &e) { failed = e; }, {}});
    ASSERT_TRUE(spinUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(failed->code, "unanswered");
}

TEST(MethodChannel, AwaitedCallsGiveResultsOrThrow)
{
    Link link;
    MethodChannel app(link.appSide(), "quorvel/desktop");
    MethodChannel runner(link.runnerSide(), "quorvel/desktop");
    // The roles are turned round here: the runner side answers and the app side calls.
    runner.setMethodCallHandler([](const MethodCall &call, MethodResult result) {
        if (call.method == "launchMode")
            result.success(EncodableValue("background"));
        else if (call.method == "notify")
            result.error("bad_arguments", "notify takes a map");
        else
            result.notImplemented();
    });

    // The coroutine reaches the channels through the closure's captures, so the closure has to
    // outlive it; the named variable does, as waitFor returns only after the task is done.
    auto run = [&]() -> QCoro::Task<std::vector<std::string>> {
        std::vector<std::string> seen;
        seen.push_back(*(co_await callMethod(app, "launchMode")).text());
        try {
            co_await callMethod(app, "notify", EncodableValue(int32_t(1)));
        } catch (const MethodCallFailed &failure) {
            seen.push_back(failure.error().code + "/" + failure.error().message);
        }
        // A method nobody knows has its own exception type, apart from MethodCallFailed, so
        // callers can tell a missing method from a failed one.
        try {
            co_await callMethod(app, "nothing");
        } catch (const MethodNotImplemented &) {
            seen.push_back("not implemented");
        }
        co_return seen;
    };
    // Turns an event loop while it waits, without which the calls and replies would not be
    // delivered.
    const auto seen = QCoro::waitFor(run());
    EXPECT_EQ(seen, (std::vector<std::string>{"background", "bad_arguments/notify takes a map", "not implemented"}));
}
