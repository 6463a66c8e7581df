#pragma once

// A stand-in for the runner's side of "quorvel/desktop", on a real engine's messenger
// and codec: it records the app's calls, answers them from a table, and sends events.

#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

struct EventReply
{
    bool done = false;
    std::optional<engine::EncodableValue> value;
    std::optional<engine::MethodError> error;
    bool notImplemented = false;
};

class FakeRunner
{
public:
    using Answer = std::function<void(const engine::MethodCall &call, engine::MethodResult &result)>;

    explicit FakeRunner(engine::Engine &engine);

    // Answers every later call of `method`; unlisted methods get success with null.
    void answer(const std::string &method, Answer answer) { m_answers[method] = std::move(answer); }
    void answerValue(const std::string &method, engine::EncodableValue value);
    // Calls of `method` stay unanswered until releaseHeld().
    void hold(const std::string &method) { m_held[method]; }
    void releaseHeld(const std::string &method, engine::EncodableValue value = engine::EncodableValue());

    const std::vector<engine::MethodCall> &calls() const { return m_calls; }
    std::vector<std::string> methodNames() const;
    int count(const std::string &method) const;
    std::optional<engine::MethodCall> last(const std::string &method) const;

    // Sends an event and waits for the app's reply.
    EventReply send(const std::string &event, engine::EncodableValue argument = engine::EncodableValue());

private:
    engine::MethodChannel m_channel;
    std::vector<engine::MethodCall> m_calls;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, std::vector<engine::MethodResult>> m_held;
};

// Starts a test entry on the engine and waits until it ran; gives the app's host.
engine::EngineHost *startHost(engine::Engine &engine);

} // namespace quorvel::test
