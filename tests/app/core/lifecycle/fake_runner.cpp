/*
 * Logs each incoming call first, then parks it if its method is held, or else answers it from the
 * table, with an empty success as the fallback. Events travel the other way through send(), which
 * spins the event loop until the reply is in and so turns an asynchronous answer into a return
 * value. startHost() passes the host out of the engine's entry through a namespace-level variable,
 * so only one start can be waited for at a time.
 */
#include "tests/app/core/lifecycle/fake_runner.h"

#include "tests/support/test_support.h"

#include <algorithm>

namespace quorvel::test {

using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

FakeRunner::FakeRunner(engine::Engine &engine) : m_channel(engine.messenger(), "quorvel/desktop")
{
    m_channel.setMethodCallHandler([this](const MethodCall &call, MethodResult result) {
        m_calls.push_back(call);
        // Holding wins over a table answer. The call is already logged at this point, so count()
        // sees it while it is still unanswered.
        const auto held = m_held.find(call.method);
        if (held != m_held.end()) {
            held->second.push_back(std::move(result));
            return;
        }
        const auto found = m_answers.find(call.method);
        if (found != m_answers.end())
            found->second(call, result);
        else
            result.success();
    });
}

void FakeRunner::answerValue(const std::string &method, EncodableValue value)
{
    answer(method, [value](const MethodCall &, MethodResult &result) { result.success(value); });
}

void FakeRunner::releaseHeld(const std::string &method, EncodableValue value)
{
    // The list is taken out and the entry erased before a reply goes out, so calls made in
    // response are no longer held. For a method that was not held, operator[] gives an empty list
    // and nothing is sent.
    auto results = std::move(m_held[method]);
    m_held.erase(method);
    for (auto &result : results)
        result.success(value);
}

std::vector<std::string> FakeRunner::methodNames() const
{
    std::vector<std::string> names;
    for (const auto &call : m_calls)
        names.push_back(call.method);
    return names;
}

int FakeRunner::count(const std::string &method) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [&](const MethodCall &c) { return c.method == method; }));
}

std::optional<MethodCall> FakeRunner::last(const std::string &method) const
{
    for (auto call = m_calls.rbegin(); call != m_calls.rend(); ++call) {
        if (call->method == method)
            return *call;
    }
    return std::nullopt;
}

EventReply FakeRunner::send(const std::string &event, EncodableValue argument)
{
    // The handlers share ownership of the reply, so one that runs after this function has returned
    // still writes to live memory.
    auto reply = std::make_shared<EventReply>();
    engine::MethodResultHandlers handlers;
    handlers.onSuccess = [reply](const EncodableValue &value) {
        reply->value = value;
        reply->done = true;
    };
    handlers.onError = [reply](const engine::MethodError &error) {
        reply->error = error;
        reply->done = true;
    };
    handlers.onNotImplemented = [reply] {
        reply->notImplemented = true;
        reply->done = true;
    };
    m_channel.invokeMethod(event, argument, std::move(handlers));
    spinUntil([reply] { return reply->done; });
    return *reply;
}

namespace {
engine::EngineHost *g_startedHost = nullptr;
}

engine::EngineHost *startHost(engine::Engine &engine)
{
    // Cleared first, or the host of an earlier start would end the wait at once and be returned
    // for this engine.
    g_startedHost = nullptr;
    engine.runWithEntry([](engine::EngineHost *host) { g_startedHost = host; });
    spinUntil([] { return g_startedHost != nullptr; });
    return g_startedHost;
}

} // namespace quorvel::test
