// Workers and ports: messages copied both ways, ports carried in messages, the end
// notice, closing, and killing a worker stuck in a script loop or in native code.

#include "platform/dava/interpreter.h"
#include "platform/worker/worker.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quorvel::worker;
using nlohmann::ordered_json;
using quorvel::test::spinUntil;

namespace {

// Collects what arrives on an app-side port.
struct Inbox
{
    ReceivePort port{QStringLiteral("test inbox")};
    // In arrival order, which the tests rely on when they index it. It fills only while the test
    // turns the event loop.
    std::vector<Message> messages;
    Inbox()
    {
        // The handler captures this, so an Inbox has to stay at the address where it was built.
        port.listen([this](const Message &m) { messages.push_back(m); });
    }
    bool has(const std::string &type) const
    {
        for (const Message &m : messages)
            if (m.type() == type)
                return true;
        return false;
    }
    // Gives the first match, as a pointer into the vector. A message that arrives later may move
    // the storage, so use the pointer before spinning again, or copy what is needed out of it.
    const Message *find(const std::string &type) const
    {
        for (const Message &m : messages)
            if (m.type() == type)
                return &m;
        return nullptr;
    }
    // The end notice is a message with nothing in it. These tests pass the inbox's port as the
    // worker's exit port too, so the notice lands among the ordinary messages.
    bool ended() const
    {
        for (const Message &m : messages)
            if (m.isEmpty())
                return true;
        return false;
    }
};

// A worker that announces its port and echoes every map back with the thread's name.
void echoMain(const Message &start)
{
    // The start message carries the app's port, the one way back to the test. The entry returns
    // right after its setup; from then on the open port keeps the worker alive.
    SendPort app = start.port();
    // On the heap because it must outlive this function, whose return does not end the worker.
    auto *port = new ReceivePort();
    port->listen([app, port](const Message &m) {
        if (m.type() == "close") {
            // This is the worker's last open port, so closing it also ends the worker.
            port->close();
            // The port is still running this very handler; deleting it directly would destroy the
            // lambda under its own feet.
            port->deleteLater();
            return;
        }
        if (m.type() == "reply-on") {
            // Answers on the port that came inside the message and not on app, which shows that a
            // carried port works from the worker's thread.
            m.port("to").send(Message::of({{"type", "replied"}}));
            return;
        }
        ordered_json out = m.data;
        // Only type is replaced and thread added, so id and request go back as they came.
        out["type"] = "echo";
        out["thread"] = QThread::currentThread()->objectName().toStdString();
        app.send(Message::of(out));
    });
    // The test has no other way to reach the worker: it must wait for this message and take the
    // port from it.
    app.send(Message::of({{"type", "ready"}}).withPort("port", port->sendPort()));
}

TEST(Worker, MessagesAndPortsTravelBothWays)
{
    Inbox inbox;
    // The inbox's port is passed twice: inside the start message for the worker's own messages,
    // and as the exit port for the end notice.
    auto worker = Worker::spawn(echoMain, Message::ofPort(inbox.port.sendPort()), QStringLiteral("module echo"),
                                inbox.port.sendPort());
    ASSERT_TRUE(worker);
    ASSERT_TRUE(spinUntil([&] { return inbox.has("ready"); }));
    SendPort workerPort = inbox.find("ready")->port("port");
    ASSERT_TRUE(workerPort.isValid());

    // Nests an object, a list, a fraction and a bool, so a value type lost on the way shows up in
    // the comparison.
    ordered_json payload = {{"type", "call"},
                            {"id", 1},
                            {"request", {{"market", {{"code", "us"}}}, {"ids", {"a", "b"}}, {"n", 2.5}, {"ok", true}}}};
    workerPort.send(Message::of(payload));
    ASSERT_TRUE(spinUntil([&] { return inbox.has("echo"); }));
    // Nothing spins between here and the last use of this pointer, so the vector behind it cannot
    // grow meanwhile.
    const Message *echo = inbox.find("echo");
    EXPECT_EQ(echo->data["request"], payload["request"]);
    EXPECT_EQ(echo->data["id"], 1);
    EXPECT_EQ(echo->data["thread"], "module echo");

    Inbox other;
    workerPort.send(Message::of({{"type", "reply-on"}}).withPort("to", other.port.sendPort()));
    ASSERT_TRUE(spinUntil([&] { return other.has("replied"); }));

    // the worker ends when its last port closes, and says so on the exit port
    workerPort.send(Message::of({{"type", "close"}}));
    ASSERT_TRUE(spinUntil([&] { return inbox.ended(); }));
    // The end notice may arrive slightly before the thread is gone, so the test waits for the
    // thread before it asks whether it still runs.
    EXPECT_TRUE(worker->waitForEnd(2000));
    EXPECT_FALSE(worker->isRunning());
}

TEST(Worker, AClosedPortDropsWhatIsSent)
{
    Inbox inbox;
    SendPort send = inbox.port.sendPort();
    // Delivered first to prove the path works; otherwise the missing messages below would prove
    // nothing.
    send.send(Message::of({{"type", "first"}}));
    ASSERT_TRUE(spinUntil([&] { return inbox.has("first"); }));
    // Sent while the port is open but not yet delivered, as no event loop turn comes before
    // close(). Closing must drop it just like the one sent afterwards.
    send.send(Message::of({{"type", "queued"}}));
    inbox.port.close();
    send.send(Message::of({{"type", "late"}}));
    // Gives both messages the chance to be delivered, so their absence means they were dropped and
    // not merely still waiting.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(inbox.has("queued"));
    EXPECT_FALSE(inbox.has("late"));
}

// Sending a named message has to leave it whole for its owner, while a temporary may give its
// contents up. Both must look the same to the receiver.
TEST(Worker, AKeptMessageIsCopiedAndATemporaryOneArrivesWhole)
{
    Inbox inbox;
    SendPort send = inbox.port.sendPort();
    Message kept = Message::of({{"type", "kept"}, {"cards", ordered_json::array({"a", "b"})}});
    // Called on a named message, withPort changes that message itself, so its result can be
    // ignored.
    kept.withPort("reply", inbox.port.sendPort());
    send.send(kept);
    send.send(kept); // the sender's own message is untouched by the first send
    send.send(Message::of({{"type", "moved"}, {"cards", ordered_json::array({"c"})}}));
    ASSERT_TRUE(spinUntil([&] { return inbox.messages.size() == 3; }));
    for (int i = 0; i < 2; ++i) {
        // The dump shows no trace of the port: ports travel beside the JSON data and are looked up
        // by name.
        EXPECT_EQ(inbox.messages[i].data.dump(), R"({"type":"kept","cards":["a","b"]})");
        EXPECT_EQ(inbox.messages[i].port("reply"), inbox.port.sendPort());
    }
    EXPECT_EQ(kept.data.dump(), R"({"type":"kept","cards":["a","b"]})");
    EXPECT_EQ(inbox.messages[2].data.dump(), R"({"type":"moved","cards":["c"]})");

    // A handler may take what it is given.
    ReceivePort taking;
    std::vector<ordered_json> taken;
    // Taking the message by rvalue lets the handler move its data out. The last check shows that
    // this emptied the receiver's copy and not the sender's message.
    taking.listen([&taken](Message &&m) { taken.push_back(std::move(m.data)); });
    taking.sendPort().send(kept);
    ASSERT_TRUE(spinUntil([&] { return taken.size() == 1; }));
    EXPECT_EQ(taken[0].dump(), R"({"type":"kept","cards":["a","b"]})");
    EXPECT_EQ(kept.data.dump(), R"({"type":"kept","cards":["a","b"]})");
}

// With no ReceivePort opened there is nothing to keep the worker alive, so it ends when the entry
// returns. Its "hello" must still arrive, although the sender's thread is already ending.
TEST(Worker, EndsAtOnceWhenItsEntryOpensNoPort)
{
    Inbox inbox;
    auto worker = Worker::spawn(
        [](const Message &start) {
            start.port().send(Message::of({{"type", "hello"}}));
        },
        Message::ofPort(inbox.port.sendPort()), QStringLiteral("short"), inbox.port.sendPort());
    ASSERT_TRUE(spinUntil([&] { return inbox.ended(); }));
    EXPECT_TRUE(inbox.has("hello"));
}

// A worker whose "call" runs a Dava script that never ends on its own.
void loopingScriptMain(const Message &start)
{
    SendPort app = start.port();
    // Shared because the port's handler holds it after this entry has returned.
    auto interp = std::make_shared<quorvel::dava::Interpreter>(QStringLiteral("/module"));
    // A script in a loop does not return to the event loop, so no message could stop it; the flag
    // is what the interpreter can see from inside. It is fetched here because it belongs to the
    // worker running this code.
    interp->setStopFlag(Worker::currentStopFlag());
    // The loop says once that it turns: the kill is sent only once the script is inside it.
    interp->bindFunction(QStringLiteral("looping"), [app](quorvel::dava::Interpreter &, quorvel::dava::CallArgs &) {
        app.send(Message::of({{"type", "looping"}}));
        return quorvel::dava::Value();
    });
    interp->evaluate(QStringLiteral("/module/main.ht"),
                     QStringLiteral("external fun looping();\nvar turns = 0;\nfun spin() {\n"
                                    "  while (true) { turns++; if (turns == 2) { looping(); } }\n}\n"));
    auto *port = new ReceivePort();
    port->listen([app, interp](const Message &m) {
        if (m.type() != "call")
            return;
        // Sent before the call because nothing after it runs until the script has been stopped.
        app.send(Message::of({{"type", "running"}}));
        try {
            interp->call(QStringLiteral("spin"), {});
        } catch (const quorvel::dava::Error &e) {
            // The kill surfaces as an ordinary Error thrown out of call(). Its kind travels as an
            // int, since a message carries JSON.
            app.send(Message::of({{"type", "stopped"}, {"kind", int(e.kind())}, {"line", e.line()}}));
        }
    });
    app.send(Message::of({{"type", "ready"}}).withPort("port", port->sendPort()));
}

TEST(Worker, KillStopsAScriptStuckInALoop)
{
    Inbox inbox;
    auto worker = Worker::spawn(loopingScriptMain, Message::ofPort(inbox.port.sendPort()),
                                QStringLiteral("module loop"), inbox.port.sendPort());
    ASSERT_TRUE(spinUntil([&] { return inbox.has("ready"); }));
    inbox.find("ready")->port("port").send(Message::of({{"type", "call"}}));
    ASSERT_TRUE(spinUntil([&] { return inbox.has("running"); }));
    // "running" shows merely that the call is about to start; "looping" comes from the loop's
    // second turn, so the kill meets a script that is really spinning.
    ASSERT_TRUE(spinUntil([&] { return inbox.has("looping"); }));
    worker->kill();
    ASSERT_TRUE(spinUntil([&] { return inbox.ended(); }));
    const Message *stopped = inbox.find("stopped");
    // The worker sends "stopped" before it ends, so once the end notice is in, a missing one means
    // the script did not stop with an error.
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->data["kind"], int(quorvel::dava::Error::Kind::Stopped));
    EXPECT_EQ(stopped->data["line"], 4); // the loop's
}

// A worker busy in native code, deaf to its stop flag, until `release` is set; it says
// "busy" once it is.
std::shared_ptr<Worker> spawnBusyWorker(Inbox &inbox, std::shared_ptr<std::atomic<bool>> release, const QString &name)
{
    // The lambda keeps its own share of release, because the thread may go on reading it after the
    // caller has let go of the worker.
    return Worker::spawn(
        [release](const Message &start) {
            // Sent before the loop, so a test that has seen it knows the thread is past its start
            // and will not react to a kill.
            start.port().send(Message::of({{"type", "busy"}}));
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        Message::ofPort(inbox.port.sendPort()), name, inbox.port.sendPort());
}

TEST(Worker, KillDoesNotWaitForAThreadStuckInNativeCode)
{
    Inbox inbox;
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto worker = spawnBusyWorker(inbox, release, QStringLiteral("stuck"));
    ASSERT_TRUE(spinUntil([&] { return inbox.has("busy"); }));
    auto before = std::chrono::steady_clock::now();
    worker->kill();
    // The thread cannot end before release is set further down, so a kill that waited for it would
    // not return. The 100 ms leave room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_TRUE(worker->isRunning());
    // Drops the test's handle while the thread still runs. The end notice must come all the same,
    // so it cannot depend on someone holding the worker.
    worker.reset(); // abandoned: nobody holds it now
    release->store(true);
    EXPECT_TRUE(spinUntil([&] { return inbox.ended(); }));
}

// The app's end: every worker is stopped at once, and the count of running threads
// falls only as each thread really ends, so one busy in native code is still waited for.
TEST(Worker, KillAllStopsEveryWorkerAndTheCountFallsAsTheirThreadsEnd)
{
    // The count covers the whole process, and a worker from an earlier test may still be winding
    // down, which would spoil the exact numbers below.
    ASSERT_TRUE(spinUntil([] { return Worker::runningCount() == 0; })) << "a worker of another test still runs";
    Inbox waiting;
    auto listening = Worker::spawn(echoMain, Message::ofPort(waiting.port.sendPort()), QStringLiteral("listening"),
                                   waiting.port.sendPort());
    Inbox busyInbox;
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto busy = spawnBusyWorker(busyInbox, release, QStringLiteral("busy"));
    // One worker is now idle in its event loop and the other deep in native code, the two states
    // killAll() has to tell apart.
    ASSERT_TRUE(spinUntil([&] { return waiting.has("ready") && busyInbox.has("busy"); }));
    EXPECT_EQ(Worker::runningCount(), 2);

    Worker::killAll();
    // The idle worker ends without a "close" message, by the kill alone.
    ASSERT_TRUE(spinUntil([&] { return waiting.ended(); })) << "the listening worker was not stopped";
    EXPECT_TRUE(listening->isKilled());
    // Marked as killed although its thread still runs: isKilled() tells that the kill was asked
    // for, isRunning() whether the thread has ended.
    EXPECT_TRUE(busy->isKilled());
    // The ended worker leaves the count just after its end notice.
    EXPECT_TRUE(spinUntil([] { return Worker::runningCount() == 1; }));
    EXPECT_TRUE(busy->isRunning()) << "the busy thread is still counted";
    // Lets the thread finish, so the count can fall from 1 to 0 and no worker is left over for a
    // later test.
    release->store(true);
    EXPECT_TRUE(spinUntil([] { return Worker::runningCount() == 0; }));
}

// A worker whose script fires two requests through the app and awaits both; the answers
// arrive as messages while the script waits.
void fetchingScriptMain(const Message &start)
{
    SendPort app = start.port();
    auto interp = std::make_shared<quorvel::dava::Interpreter>(QStringLiteral("/module"));
    interp->setStopFlag(Worker::currentStopFlag());
    // Each wait says so from inside the worker's loop, once it runs there.
    interp->setAwaitHook([app](const std::function<bool()> &settled) {
        // Context object for the timer: if the wait ends before the timer fires, this goes out of
        // scope and the notice is dropped with it.
        QObject waiting;
        // A zero timer fires on a turn of the event loop, not here, so "awaiting" proves that the
        // pump below is running.
        QTimer::singleShot(0, &waiting, [app] { app.send(Message::of({{"type", "awaiting"}})); });
        // Turns the worker's event loop until the awaited value settles. This lets a "fetched"
        // message be handled while the "call" handler is still on the stack.
        Worker::pumpUntil(settled);
    });
    // Shared by the two sides of a fetch: the bound function stores the future under its id, and
    // the port's handler takes it out when the answer comes.
    auto pending = std::make_shared<std::map<int64_t, quorvel::dava::Value>>();
    auto lastId = std::make_shared<int64_t>(0);
    quorvel::dava::Interpreter *raw = interp.get();
    interp->bindFunction(
        QStringLiteral("quorvelFetch"),
        [app, pending, lastId](quorvel::dava::Interpreter &in, quorvel::dava::CallArgs &a) {
            // Ids count up from 1, so the script's 'one' gets 1 and its 'two' gets 2.
            int64_t id = ++*lastId;
            quorvel::dava::Value future = in.newFuture();
            (*pending)[id] = future;
            app.send(Message::of({{"type", "fetch"}, {"fetchId", id}, {"request", in.toPlain(a.at(0))}}));
            // Goes back to the script unsettled, so the second fetch starts before the first has
            // its answer.
            return future;
        });
    // Both fetches go out before the first await, and b is awaited before a, so the list is the
    // body of 'two' followed by that of 'one'.
    interp->evaluate(QStringLiteral("/module/main.ht"),
                     QStringLiteral("external fun quorvelFetch(request);\n"
                                    "async fun cards(request) {\n"
                                    "  var a = quorvelFetch({url: 'one'});\n"
                                    "  var b = quorvelFetch({url: 'two'});\n"
                                    "  return [(await b).body, (await a).body];\n"
                                    "}\n"));
    auto *port = new ReceivePort();
    port->listen([app, interp, raw, pending](const Message &m) {
        if (m.type() == "fetched") {
            auto it = pending->find(m.data["fetchId"].get<int64_t>());
            // An id that is unknown or already answered is ignored.
            if (it != pending->end()) {
                quorvel::dava::Value f = it->second;
                // Copied out and erased before completion, so script code set off by complete()
                // finds the map without this entry.
                pending->erase(it);
                raw->complete(f, raw->fromJson(m.data["response"]));
            }
        } else if (m.type() == "call") {
            // Stays in this handler until cards() has settled, while the await hook keeps the port
            // served. Without that pumping, the answers it waits for could not get in.
            quorvel::dava::Value r = raw->waitFor(raw->call(QStringLiteral("cards"), {raw->newStruct()}));
            app.send(Message::of({{"type", "done"}, {"answer", raw->toPlain(r)}}));
        }
    });
    app.send(Message::of({{"type", "ready"}}).withPort("port", port->sendPort()));
}

TEST(Worker, AScriptAwaitingFetchesKeepsHandlingMessages)
{
    Inbox inbox;
    auto worker = Worker::spawn(fetchingScriptMain, Message::ofPort(inbox.port.sendPort()),
                                QStringLiteral("module fetch"), inbox.port.sendPort());
    ASSERT_TRUE(spinUntil([&] { return inbox.has("ready"); }));
    SendPort workerPort = inbox.find("ready")->port("port");
    workerPort.send(Message::of({{"type", "call"}}));
    // Waits for both requests while neither has been answered, which shows that the script does
    // not wait for the first before sending the second.
    ASSERT_TRUE(spinUntil([&] {
        int fetches = 0;
        for (const Message &m : inbox.messages)
            fetches += m.type() == "fetch";
        return fetches == 2;
    }));
    // Each answer's body will be the url of its own request, so the final list shows whether ids
    // and futures were paired correctly even when answered in reverse.
    EXPECT_FALSE(inbox.has("done"));
    // answer in the reverse order
    for (auto it = inbox.messages.rbegin(); it != inbox.messages.rend(); ++it)
        if (it->type() == "fetch")
            workerPort.send(Message::of({{"type", "fetched"},
                                         {"fetchId", it->data["fetchId"]},
                                         {"response", {{"body", it->data["request"]["url"]}}}}));
    ASSERT_TRUE(spinUntil([&] { return inbox.has("done"); }));
    EXPECT_EQ(inbox.find("done")->data["answer"], ordered_json({"two", "one"}));
    // The worker's port is still open after the answer, so it would go on listening; the kill is
    // what ends it.
    worker->kill();
    EXPECT_TRUE(spinUntil([&] { return inbox.ended(); }));
}

TEST(Worker, KillEndsAScriptWaitingForAnAnswerThatNeverComes)
{
    Inbox inbox;
    auto worker = Worker::spawn(fetchingScriptMain, Message::ofPort(inbox.port.sendPort()),
                                QStringLiteral("module wait"), inbox.port.sendPort());
    ASSERT_TRUE(spinUntil([&] { return inbox.has("ready"); }));
    inbox.find("ready")->port("port").send(Message::of({{"type", "call"}}));
    ASSERT_TRUE(spinUntil([&] {
        int fetches = 0;
        for (const Message &m : inbox.messages)
            fetches += m.type() == "fetch";
        return fetches == 2;
    }));
    // Without this the kill could arrive before the script waits, and the case meant here, a kill
    // during the pump, would go untested.
    ASSERT_TRUE(spinUntil([&] { return inbox.has("awaiting"); }));
    // No answer is ever sent, so the awaited future cannot settle, and the pump has to give up
    // because of the kill alone.
    worker->kill();
    ASSERT_TRUE(spinUntil([&] { return inbox.ended(); }));
    // Looked at after the end notice, when the worker has nothing more to send: the interrupted
    // call must not pass for a finished one.
    EXPECT_FALSE(inbox.has("done"));
}

} // namespace

namespace {

// Guards the list below, since Qt calls the message handler on whichever thread logs, and the
// failing entry runs on a worker's thread.
QMutex loggedMutex;
QStringList logged;

// Stands in for the installed handler during the test, so lines logged meanwhile are collected
// here and not printed.
void captureLine(QtMsgType, const QMessageLogContext &, const QString &line)
{
    QMutexLocker lock(&loggedMutex);
    logged << line;
}

bool wasLogged(const QString &line)
{
    QMutexLocker lock(&loggedMutex);
    return logged.contains(line);
}

} // namespace

// Failures nobody else hears of go to the diagnostics, where secrets are masked.
TEST(Worker, FailingEntriesAndHandlersAreReportedInTheDiagnostics)
{
    // Installed before the worker is spawned, because its entry fails at once and the line could
    // otherwise be missed.
    const QtMessageHandler previous = qInstallMessageHandler(&captureLine);
    Inbox inbox;
    auto worker =
        Worker::spawn([](const Message &) { throw std::runtime_error("no module file"); },
                      Message::ofPort(inbox.port.sendPort()), QStringLiteral("failing entry"), inbox.port.sendPort());
    // An entry that throws still ends its worker in the usual way, notice included.
    ASSERT_TRUE(spinUntil([&] { return inbox.ended(); }));

    ReceivePort port(QStringLiteral("failing port"));
    // This port lives on the test's own thread, so the exception must be caught and logged by the
    // port; let through, it would leave the event loop and break the test.
    port.listen([](const Message &) { throw std::runtime_error("bad message"); });
    port.sendPort().send(Message::of({{"type", "any"}}));
    // Kept in a bool and not asserted here, so the previous handler is put back below even if the
    // line does not come.
    const bool handlerLogged = spinUntil(
        [] { return wasLogged(QStringLiteral("Port: failing port: a message handler failed: bad message")); });
    qInstallMessageHandler(previous);
    // The captured list outlives the handler, so it can be read after the switch back. Both lines
    // name the worker or port that failed and end with the exception's what().
    EXPECT_TRUE(wasLogged(QStringLiteral("Worker: failing entry: the entry failed: no module file")));
    EXPECT_TRUE(handlerLogged);
    port.close();
}
