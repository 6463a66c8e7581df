/*
 * Runs a module's scripts inside a worker thread and talks to the app by messages. runnerMain()
 * sets up the interpreter, evaluates the fixed scripts and then the module's main one, and reports
 * "ready" with a port of its own or "broken". After that handleWorkerMessage() passes each "call"
 * to runCall() and uses fetch replies to settle futures the script holds. All of it shares one
 * WorkerState, which the inbox's listener keeps alive.
 */
#include "app/sources/dava_modules/module_script_worker.h"

#include "platform/dava/interpreter.h"
#include "platform/dava/regexp.h"
#include "platform/json/bounded_json.h"
#include "platform/worker/worker.h"

#include <QDateTime>

#include <memory>

namespace quorvel {

using nlohmann::ordered_json;
using worker::Message;
using worker::SendPort;

namespace {

// 256 MiB for the whole interpreter. runCall() takes half of it, 128 MiB, as the mark above which
// a worker is spent after hitting a limit.
constexpr size_t interpreterMemoryLimit = size_t(256) << 20;

// Module scripts are registered under this prefix, and runnerErrorText() takes it off again, so
// both must use the same one.
const QString modulePrefix = QStringLiteral("/module/");

// What one worker keeps between messages.
struct WorkerState
{
    SendPort app;
    std::unique_ptr<dava::Interpreter> interpreter;
    qint64 lastFetchId = 0;
    // Futures handed to the script and not yet settled, by the id sent with the fetch.
    std::map<qint64, dava::Value> pendingFetches;
};

void bindModuleFunctions(const std::shared_ptr<WorkerState> &state)
{
    dava::Interpreter &interpreter = *state->interpreter;
    // The state owns the interpreter that holds these functions, so they take a plain pointer; a
    // shared one would make the two keep each other alive.
    WorkerState *raw = state.get();
    interpreter.bindFunction(QStringLiteral("quorvelFetch"), [raw](dava::Interpreter &in, dava::CallArgs &a) {
        const qint64 id = ++raw->lastFetchId;
        dava::Value future = in.newFuture();
        // Stored before the request is sent, so the reply finds its future. The script gets the
        // future at once and may start several fetches; their replies can come in any order
        // because each carries its id.
        raw->pendingFetches[id] = future;
        raw->app.send(Message::of(
            {{"type", "fetch"}, {"fetchId", id}, {"request", a.size() > 0 ? in.toPlain(a.at(0)) : ordered_json()}}));
        return future;
    });
    interpreter.bindFunction(QStringLiteral("quorvelLog"), [raw](dava::Interpreter &in, dava::CallArgs &a) {
        // The prelude makes the text of log() optional, so a call without one logs "null".
        const QString text = a.size() > 0 ? in.textOf(a.at(0)) : QStringLiteral("null");
        raw->app.send(Message::of({{"type", "log"}, {"text", text.toStdString()}}));
        return dava::Value();
    });
    interpreter.bindFunction(QStringLiteral("quorvelToJson"), [](dava::Interpreter &in, dava::CallArgs &a) {
        return in.text(QString::fromStdString(in.toPlain(a.size() > 0 ? a.at(0) : dava::Value()).dump()));
    });
    interpreter.bindFunction(QStringLiteral("quorvelParseJson"), [](dava::Interpreter &in, dava::CallArgs &a) {
        // Bad input is not an error for the script: a value that is not a string, or text that
        // does not parse, gives null.
        if (a.size() == 0 || !a.at(0).is(dava::OKind::Str))
            return dava::Value();
        // The text already fits in the interpreter's memory: its depth is what needs the bound.
        try {
            return in.fromJson(parseBoundedJson(in.textOf(a.at(0)).toUtf8(), qsizetype(interpreterMemoryLimit)));
        } catch (const BoundedJsonError &) {
            return dava::Value();
        }
    });
    interpreter.bindFunction(QStringLiteral("quorvelNow"), [](dava::Interpreter &, dava::CallArgs &) {
        return dava::Value::integer(QDateTime::currentMSecsSinceEpoch());
    });
    dava::bindRegExp(interpreter);
}

// A fetch failure the script let pass: a struct {message: text, offline: bool}.
bool isFetchFailure(const ordered_json &thrown)
{
    return thrown.is_object() && thrown.contains("message") && thrown["message"].is_string() &&
        thrown.contains("offline") && thrown["offline"].is_boolean();
}

// Runs one operation and sends back "done" or "failed" under the same id, except when the worker
// is being killed. The id is echoed as it came, since the app drops an answer whose id is not that
// of its current call.
void runCall(WorkerState &state, const ordered_json &message)
{
    const ordered_json id = message.value("id", ordered_json());
    dava::Interpreter &in = *state.interpreter;
    try {
        const QString operation = QString::fromStdString(message.value("operation", std::string()));
        const dava::Value request = in.fromJson(message.value("request", ordered_json::object()));
        // The operation is a script function called by name with one argument. If it returns a
        // future, waitFor() waits for it, and the await hook set in runnerMain() keeps messages
        // flowing so that fetch replies can arrive meanwhile.
        const dava::Value answer = in.waitFor(in.call(operation, {request}));
        // Built member by member: a braced list would copy the whole answer once more.
        ordered_json done = ordered_json::object();
        done["type"] = "done";
        done["id"] = id;
        done["answer"] = in.toPlain(answer);
        state.app.send(Message::of(std::move(done)));
    } catch (const dava::Error &error) {
        if (error.kind() == dava::Error::Kind::Stopped)
            return; // killed: nobody waits for an answer
        QString text = runnerErrorText(error);
        bool offline = false;
        // A call that ran out of memory may leave it taken: the worker is then spent,
        // and the app starts a fresh one for the next call.
        const bool spent = error.kind() == dava::Error::Kind::Limit && in.memoryUsed() > interpreterMemoryLimit / 2;
        // A value thrown by the script itself may be a fetch failure it did not catch; its own
        // message and offline flag then replace the general text.
        if (!error.isInterpreterError()) {
            const ordered_json thrown = in.toPlain(error.thrownValue());
            if (isFetchFailure(thrown)) {
                text = QString::fromStdString(thrown["message"].get<std::string>());
                offline = thrown["offline"].get<bool>();
            }
        }
        ordered_json failed = {{"type", "failed"}, {"id", id}, {"error", text.toStdString()}, {"offline", offline}};
        if (spent)
            failed["spent"] = true;
        state.app.send(Message::of(std::move(failed)));
    } catch (const std::exception &error) {
        state.app.send(Message::of({{"type", "failed"}, {"id", id}, {"error", error.what()}, {"offline", false}}));
    }
}

void handleWorkerMessage(WorkerState &state, const Message &message)
{
    if (!message.isMap())
        return;
    const std::string type = message.type();
    if (type == "call") {
        runCall(state, message.data);
        return;
    }
    if (type != "fetched" && type != "fetchFailed")
        return;
    const auto fetchId = message.data.value("fetchId", ordered_json());
    if (!fetchId.is_number_integer())
        return;
    // An unknown id, or a second reply to the same fetch, finds nothing here and is ignored.
    const auto found = state.pendingFetches.find(fetchId.get<qint64>());
    if (found == state.pendingFetches.end())
        return;
    const dava::Value future = found->second;
    // Removed before it is settled, so a future can be completed or failed only once.
    state.pendingFetches.erase(found);
    dava::Interpreter &in = *state.interpreter;
    if (type == "fetched") {
        in.complete(future, in.fromJson(message.data.value("response", ordered_json::object())));
    } else {
        const ordered_json error = message.data.value("error", ordered_json());
        const bool offline = message.data.value("offline", ordered_json()) == true;
        // The script sees a struct with `message` and `offline`, the very shape isFetchFailure()
        // recognises if it comes back uncaught.
        in.fail(future,
                in.fromJson(ordered_json{{"message", error.is_string() ? error.get<std::string>() : error.dump()},
                                         {"offline", offline}}));
    }
}

} // namespace

QString moduleBindingsScript()
{
    return dava::regExpDeclarations() +
        QStringLiteral("\nexternal fun quorvelToJson(value);\n"
                       "external fun quorvelParseJson(text);\n"
                       "external fun quorvelNow();\n");
}

QString modulePreludeScript()
{
    // Gives modules the `quorvel` struct, whose members pass on to the functions bound natively.
    // toJson, parseJson and now rely on declarations from the bindings script, which is therefore
    // evaluated first.
    return QStringLiteral("external fun quorvelFetch(request);\n"
                          "external fun quorvelLog(text);\n"
                          "struct quorvel {\n"
                          "  fetch: (request) => quorvelFetch(request),\n"
                          "  log: ([text]) => quorvelLog(text),\n"
                          "  toJson: (value) => quorvelToJson(value),\n"
                          "  parseJson: (text) => quorvelParseJson(text),\n"
                          "  now: () => quorvelNow(),\n"
                          "}\n");
}

Message moduleWorkerStart(const SendPort &app, const std::map<QString, QString> &scripts, const QString &mainScript)
{
    // Texts travel as one JSON object keyed by relative path; runnerMain() reads the same
    // "scripts", "main" and "app" names.
    ordered_json texts = ordered_json::object();
    for (const auto &[path, text] : scripts)
        texts[path.toStdString()] = text.toStdString();
    return Message::of({{"scripts", std::move(texts)}, {"main", mainScript.toStdString()}}).withPort("app", app);
}

QString runnerErrorText(const dava::Error &error)
{
    if (!error.isInterpreterError())
        return error.message();
    QString where;
    if (error.file().startsWith(modulePrefix))
        where = error.file().mid(modulePrefix.size());
    if (error.line() > 0)
        where += (where.isEmpty() ? QString() : QStringLiteral(":")) + QString::number(error.line());
    return where.isEmpty() ? error.message() : where + QStringLiteral(": ") + error.message();
}

void runnerMain(const Message &start)
{
    auto state = std::make_shared<WorkerState>();
    state->app = start.port("app");
    state->interpreter = std::make_unique<dava::Interpreter>(QStringLiteral("/module"));
    dava::Interpreter &in = *state->interpreter;
    // The stop flag, await hook and memory limit are set before any script runs, so they also hold
    // while the scripts are being loaded.
    in.setStopFlag(worker::Worker::currentStopFlag());
    in.setAwaitHook(&worker::Worker::pumpUntil);
    in.setMemoryLimit(interpreterMemoryLimit);
    bindModuleFunctions(state);

    const QString main = modulePrefix + QString::fromStdString(start.data.value("main", std::string()));
    try {
        in.addSource(QStringLiteral("/quorvel/bindings.ht"), moduleBindingsScript());
        in.addSource(QStringLiteral("/quorvel/prelude.ht"), modulePreludeScript());
        // Every source is added before the first evaluation, so the main script can refer to the
        // others whatever their order in the map.
        const ordered_json scripts = start.data.value("scripts", ordered_json::object());
        for (const auto &[path, text] : scripts.items())
            in.addSource(modulePrefix + QString::fromStdString(path), QString::fromStdString(text.get<std::string>()));
        in.evaluate(QStringLiteral("/quorvel/bindings.ht"));
        in.evaluate(QStringLiteral("/quorvel/prelude.ht"));
        in.evaluate(main);
    } catch (const dava::Error &error) {
        // No inbox is made after a failed load, so the app never gets a port to send calls to.
        state->app.send(Message::of({{"type", "broken"}, {"error", runnerErrorText(error).toStdString()}}));
        return;
    }

    // The port lives as long as the worker's thread; the worker ends with it.
    auto *inbox = new worker::ReceivePort();
    // Listening starts before "ready" goes out, because the app may send its first call as soon as
    // it has the port. The captured pointer keeps the interpreter and the pending fetches alive
    // after this function returns.
    inbox->listen([state](const Message &message) { handleWorkerMessage(*state, message); });
    state->app.send(Message::of({{"type", "ready"}}).withPort("port", inbox->sendPort()));
}

} // namespace quorvel
