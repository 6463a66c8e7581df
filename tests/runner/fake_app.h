#pragma once

// A stand-in for the app library, linked into the runner tests: it speaks the
// desktop channel through the real engine, records the runner's events and lets the
// test call the runner's methods.

#include "platform/engine/engine_host.h"
#include "platform/engine/method_channel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

struct CallOutcome
{
    bool done = false;
    std::optional<engine::EncodableValue> result;
    std::optional<engine::MethodError> error;
    bool notImplemented = false;
    // Events the app had received when this reply arrived.
    size_t eventsSeenAtReply = 0;
};

class FakeApp
{
public:
    // How the app answers "quitRequested".
    enum class QuitAnswer { yes, no, fail, unhandled, never };

    static FakeApp &instance();
    // The entry the engine starts.
    static void entry(engine::EngineHost *host);

    void reset();
    bool started() const { return m_channel != nullptr; }

    std::shared_ptr<CallOutcome> call(const std::string &method,
                                      const engine::EncodableValue &arguments = engine::EncodableValue());
    // Runs the loop until the call is answered.
    CallOutcome callAndWait(const std::string &method,
                            const engine::EncodableValue &arguments = engine::EncodableValue());

    struct Event
    {
        std::string name;
        engine::EncodableValue argument;
    };
    const std::vector<Event> &events() const { return m_events; }
    std::vector<std::string> eventNames() const;
    void clearEvents() { m_events.clear(); }

    QuitAnswer quitAnswer = QuitAnswer::yes;
    // Called when a quitRequested arrives and the answer is `never`; keeps the result.
    std::optional<engine::MethodResult> heldQuitResult;

private:
    std::unique_ptr<engine::MethodChannel> m_channel;
    std::vector<Event> m_events;
};

} // namespace quorvel::test
