/*
 * Stands in for the app at the far end of the desktop channel. entry() opens the channel on a
 * host, records each incoming call as an event and answers it; only the reply to quitRequested is
 * chosen by the test. call() goes the other way and collects the reply in a shared outcome.
 * Everything lives in one instance, so reset() must run between tests or events and answers carry
 * over, and entry() must run before call(), since it creates the channel.
 */
#include "tests/runner/fake_app.h"

#include "platform/engine/engine_host.h"
#include "tests/support/test_support.h"

#include <QWidget>

namespace quorvel::test {

using engine::EncodableValue;

FakeApp &FakeApp::instance()
{
    static FakeApp app;
    return app;
}

void FakeApp::reset()
{
    // The held reply is dropped before the channel it arrived through.
    heldQuitResult.reset();
    m_channel.reset();
    m_events.clear();
    quitAnswer = QuitAnswer::yes;
}

void FakeApp::entry(engine::EngineHost *host)
{
    FakeApp &app = instance();
    app.m_channel = std::make_unique<engine::MethodChannel>(host->messenger(), "quorvel/desktop");
    app.m_channel->setMethodCallHandler([&app](const engine::MethodCall &call, engine::MethodResult result) {
        // Recorded before any answer is given, so whoever sees the reply also finds the event in
        // the list.
        app.m_events.push_back({call.method, call.arguments});
        if (call.method != "quitRequested") {
            result.success();
            return;
        }
        switch (app.quitAnswer) {
        case QuitAnswer::yes:
            result.success(EncodableValue(true));
            break;
        case QuitAnswer::no:
            result.success(EncodableValue(false));
            break;
        case QuitAnswer::fail:
            result.error("busy", "tasks are running");
            break;
        case QuitAnswer::unhandled:
            result.notImplemented();
            break;
        case QuitAnswer::never:
            // Moving the reply into the member keeps the quit request pending after the handler
            // returns.
            app.heldQuitResult.emplace(std::move(result));
            break;
        }
    });
    // As the real app does once it started: the window shows with the root screen.
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("fakeAppRoot"));
    host->setRootWidget(root);
}

std::shared_ptr<CallOutcome> FakeApp::call(const std::string &method, const EncodableValue &arguments)
{
    // Shared with the handlers, so a reply arriving after the caller has let go still writes to a
    // live object.
    auto outcome = std::make_shared<CallOutcome>();
    engine::MethodResultHandlers handlers;
    handlers.onSuccess = [this, outcome](const EncodableValue &value) {
        outcome->result = value;
        // Taken at reply time, because events arriving later would hide the order.
        outcome->eventsSeenAtReply = m_events.size();
        outcome->done = true;
    };
    handlers.onError = [this, outcome](const engine::MethodError &error) {
        outcome->error = error;
        outcome->eventsSeenAtReply = m_events.size();
        outcome->done = true;
    };
    handlers.onNotImplemented = [this, outcome]() {
        outcome->notImplemented = true;
        outcome->eventsSeenAtReply = m_events.size();
        outcome->done = true;
    };
    m_channel->invokeMethod(method, arguments, std::move(handlers));
    return outcome;
}

CallOutcome FakeApp::callAndWait(const std::string &method, const EncodableValue &arguments)
{
    auto outcome = call(method, arguments);
    // If the wait runs out, the outcome comes back with done still false and no result, so tests
    // check before reading it.
    spinUntil([&] { return outcome->done; });
    return *outcome;
}

std::vector<std::string> FakeApp::eventNames() const
{
    std::vector<std::string> names;
    for (const auto &event : m_events)
        names.push_back(event.name);
    return names;
}

} // namespace quorvel::test
