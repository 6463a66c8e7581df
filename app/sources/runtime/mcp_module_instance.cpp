/*
 * Carries module operations to an MCP server, run as a child program or reached over HTTP, and
 * turns tool results into answers. A call gets the shared client from clientOf, which starts
 * connect or joins an attempt under way, then races the tool call against the answer limit and the
 * stop. A raw client pointer may be used after a wait only if m_client still holds it, since a
 * closed connection or the idle timer takes the client away. The end of a call restarts the idle
 * period.
 */
#include "app/sources/runtime/mcp_module_instance.h"

#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/runtime/future_race.h"
#include "app/sources/runtime/launch_texts.h"
#include "platform/desktop/launch/program_search.h"
#include "platform/json/bounded_json.h"
#include "platform/mcp/http_transport.h"
#include "platform/mcp/stdio_transport.h"

#include <QRegularExpression>
#include <QUrl>

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

// A failure the server or the connection gave, in the user's language where
// it is one the app words itself.
SourceError serverFailure(const QString &moduleName, const QString &reason)
{
    // The transport's own limit failures arrive as fixed reason strings. They are recognised by
    // exact text, and any other reason is shown as it came.
    if (reason == QLatin1String(mcp::messageTooLargeReason))
        return SourceError(StoreFailure::failed, moduleText("errors.modules.messageTooLarge", {{"name", moduleName}}));
    if (reason == QLatin1String(mcp::messageTooDeepReason))
        return SourceError(StoreFailure::unreadable,
                           moduleText("errors.modules.notJsonAnswer", {{"name", moduleName}}));
    return SourceError(StoreFailure::failed,
                       moduleText("errors.modules.failed", {{"name", moduleName}, {"error", reason}}));
}

using json = nlohmann::ordered_json;

QString valueText(const ModuleSettingValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    // Fifteen significant digits without trailing zeros: 5.0 gives "5" and 0.1 gives "0.1", not
    // the longer binary expansion.
    return QString::number(std::get<double>(value), 'g', 15);
}

QString secondsText(std::chrono::microseconds limit)
{
    // The cast cuts off the fraction: 1'500'000 microseconds give "1".
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

// What a failed exception_ptr says, for a one-line failure.
QString reasonOf(const std::exception_ptr &failure)
{
    // An exception_ptr can be inspected only by throwing it again. The MCP types come first
    // because their text is read through their own methods, not what().
    try {
        std::rethrow_exception(failure);
    } catch (const mcp::McpError &error) {
        return error.message();
    } catch (const mcp::McpClosed &error) {
        return error.reason();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("unknown failure");
}

} // namespace

// These strings are sent as tool names, so a changed one no longer matches a server that offers
// the old name.
QString moduleCapabilityWireName(EModuleCall operation)
{
    switch (operation) {
    case EModuleCall::numbers:
        return QStringLiteral("phrase_numbers");
    case EModuleCall::ideas:
        return QStringLiteral("keyword_ideas");
    case EModuleCall::formula:
        return QStringLiteral("phrase_formula");
    case EModuleCall::findApps:
        return QStringLiteral("store_find_apps");
    case EModuleCall::cards:
        return QStringLiteral("store_cards");
    case EModuleCall::results:
        return QStringLiteral("store_results");
    case EModuleCall::chart:
        return QStringLiteral("store_chart");
    case EModuleCall::hints:
        return QStringLiteral("store_hints");
    case EModuleCall::listing:
        return QStringLiteral("store_listing");
    }
    return {};
}

// Copies the text between references and puts each value in place: "Bearer ${token}" with token
// set to abc gives "Bearer abc", and an unknown key leaves "Bearer ". Inserted values are not
// searched again, so a value that contains "${x}" stays as it is.
QString withSettingValues(const QString &text, const ModuleSettingsMap &values)
{
    static const QRegularExpression reference(QStringLiteral("\\$\\{([^}]*)\\}"));
    QString result;
    qsizetype last = 0;
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += text.mid(last, match.capturedStart() - last);
        if (const auto *value = values.find(match.captured(1)))
            result += valueText(*value);
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

McpModuleInstance::McpModuleInstance(const ModuleManifest &manifest, QString folder, QStringList searchFolders,
                                     Values values, std::function<void(const QString &)> log)
    : m_manifest(manifest)
    , m_folder(std::move(folder))
    , m_searchFolders(std::move(searchFolders))
    , m_values(std::move(values))
    , m_log(std::move(log))
{}

// Clears the shared flag first: callbacks hold it weakly and check it before they touch the
// instance.
McpModuleInstance::~McpModuleInstance()
{
    *m_alive = false;
    cancelIdleTimer();
}

qint64 McpModuleInstance::serverProcessId() const
{
    if (!m_client)
        return 0;
    // The cast gives null for a transport that is not a child program, and the result is then 0.
    if (auto *stdio = qobject_cast<mcp::StdioTransport *>(&m_client->transport()))
        return stdio->processId();
    return 0;
}

void McpModuleInstance::cancelIdleTimer()
{
    if (m_idleTimer) {
        waitClock().cancel(*m_idleTimer);
        m_idleTimer.reset();
    }
}

void McpModuleInstance::armIdleTimer()
{
    // At most one idle timer exists, so arming again moves the closing moment instead of adding a
    // second one.
    cancelIdleTimer();
    std::weak_ptr<bool> alive = m_alive;
    m_idleTimer = waitClock().schedule(waitClock().nowMicros() + idleMicros, [this, alive] {
        if (alive.lock() && *alive.lock()) {
            // The timer has fired, so its id is forgotten before closeIdleClient would try to
            // cancel it.
            m_idleTimer.reset();
            closeIdleClient();
        }
    });
}

void McpModuleInstance::closeIdleClient()
{
    cancelIdleTimer();
    // Emptied before close, so that the closed handler set in connect finds another pointer in
    // m_client and does not release the same client twice.
    auto client = std::move(m_client);
    if (client)
        client->close();
    // The client (and its server's job) is released once its close has run.
    if (client)
        client.release()->deleteLater();
}

QCoro::Task<void> McpModuleInstance::connect(std::shared_ptr<Connecting> state)
{
    const ModuleValues values = co_await m_values();
    const ModuleRun &run = m_manifest.run;
    std::unique_ptr<mcp::Transport> transport;
    const bool program = run.address.isEmpty();
    QString host;
    try {
        if (program) {
            const QString command = run.command.value(0);
            const auto resolved = launch::resolveLaunch(command, m_folder, m_searchFolders);
            if (const auto *failure = std::get_if<launch::LaunchFailure>(&resolved))
                throw moduleStartFailure(m_manifest.name, moduleLaunchMessage(*failure, command));
            const auto &launch = std::get<launch::ProgramLaunch>(resolved);
            // Later inserts win: first the filtered app environment, then what the launch needs,
            // then the manifest's variables. Secrets named by the manifest are added after the
            // filter, so they do reach the program.
            QProcessEnvironment environment =
                moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), m_searchFolders);
            for (const auto &[name, value] : launch.extraEnvironment)
                environment.insert(name, value);
            for (const auto &[name, value] : run.environment)
                environment.insert(name, withSettingValues(value, values.withSecrets));
            auto stdio = std::make_unique<mcp::StdioTransport>();
            // The log function is captured by value, so error lines do not depend on this instance
            // still existing.
            QObject::connect(stdio.get(), &mcp::Transport::errorLine, stdio.get(), [log = m_log](const QString &line) {
                if (log && !line.trimmed().isEmpty())
                    log(line);
            });
            // The resolved program stands in for the first word of the command. Its leading
            // arguments must come before the manifest's remaining ones.
            if (!stdio->start(launch.program, launch.leadingArguments + run.command.mid(1), m_folder, environment))
                throw moduleStartFailure(m_manifest.name, stdio->startError());
            transport = std::move(stdio);
        } else {
            std::map<QString, QString> headers;
            for (const auto &[name, value] : run.headers)
                headers[name] = withSettingValues(value, values.withSecrets);
            const QUrl address(run.address);
            host = address.host();
            transport = std::make_unique<mcp::HttpTransport>(address, headers);
        }
        auto client = std::make_unique<mcp::Client>(std::move(transport));
        const mcp::PendingRequest initialize = client->startInitialize();
        // No stop is passed because the attempt is shared: one caller giving up must not end it
        // for the others.
        const RaceEnd end = co_await raceFuture(initialize.result, waitClock().nowMicros() + connectMicros, nullptr);
        QString failure;
        if (end == RaceEnd::timedOut) {
            failure = QStringLiteral("no answer to the MCP handshake in 30 s");
        } else {
            // result() throws again what the request failed with, and finishInitialize may reject
            // the answer. Both become one failure text, handled below together with the timeout.
            try {
                client->finishInitialize(initialize.result.result());
            } catch (...) {
                failure = reasonOf(std::current_exception());
            }
        }
        if (!failure.isEmpty()) {
            client->close();
            // A program that fails the handshake counts as one that does not start, while a remote
            // address counts as offline and is named by its host only.
            if (program)
                throw moduleStartFailure(m_manifest.name, failure);
            throw SourceError(
                StoreFailure::offline,
                moduleText("errors.modules.failed",
                           {{"name", m_manifest.name},
                            {"error", moduleText("errors.modules.offline", {{"address", host}, {"error", failure}})}}));
        }
        mcp::Client *raw = client.get();
        std::weak_ptr<bool> alive = m_alive;
        // The pointer comparison skips a client that was already replaced or taken out by
        // closeIdleClient. Deletion is deferred because the client is still emitting this signal.
        QObject::connect(raw, &mcp::Client::closed, raw, [this, alive, raw](const QString &) {
            // A server that ended or a broken connection: the next call connects anew.
            if (auto living = alive.lock(); living && *living && m_client.get() == raw)
                m_client.release()->deleteLater();
        });
        m_client = std::move(client);
        ++m_connections;
    } catch (...) {
        // Stored instead of thrown, so that each caller waiting in clientOf can throw it again for
        // itself.
        state->failure = std::current_exception();
    }
    // Must come after m_client or the failure is set, since finishing wakes the waiters that read
    // them.
    state->done.finish();
}

QCoro::Task<mcp::Client *> McpModuleInstance::clientOf(StopSignalPtr stop)
{
    // A client that is held but no longer open is not reused, and a new connection takes its
    // place.
    if (m_client && m_client->isOpen())
        co_return m_client.get();
    if (!m_connecting) {
        auto state = std::make_shared<Connecting>();
        state->done.start();
        // Set before the coroutine below starts, because it runs at once up to its first wait.
        // Calls arriving meanwhile find this state and join it instead of opening a second
        // connection.
        m_connecting = state;
        std::weak_ptr<bool> alive = m_alive;
        // Takes everything as parameters, which are copied into the coroutine's frame. Captures
        // would be gone once this statement ends and the lambda is destroyed.
        [](McpModuleInstance *self, std::shared_ptr<Connecting> state, std::weak_ptr<bool> alive) -> QCoro::Task<void> {
            co_await self->connect(state);
            if (auto living = alive.lock(); living && *living && self->m_connecting == state)
                self->m_connecting.reset();
        }(this, state, alive);
    }
    auto state = m_connecting;
    // A stop ends only this caller's wait, and the connection attempt goes on. No deadline is
    // needed for the handshake, which has its own limit in connect.
    if (co_await raceFuture(state->done.future(), std::nullopt, stop) == RaceEnd::stopped)
        throw SourceStopped();
    if (state->failure)
        std::rethrow_exception(state->failure);
    // The connection may have succeeded and closed again before this waiter resumed, in which case
    // the closed handler has already emptied m_client.
    if (!m_client)
        throw SourceError(StoreFailure::failed, m_manifest.name + QStringLiteral(": the server closed the connection"));
    co_return m_client.get();
}

QCoro::Task<json> McpModuleInstance::call(EModuleCall operation, json request, StopSignalPtr stop)
{
    cancelIdleTimer();
    // Works from a destructor so that the idle period restarts on a thrown failure as well as on
    // an answer, and only if the instance still exists.
    struct RearmAtEnd
    {
        McpModuleInstance *self;
        std::weak_ptr<bool> alive;
        ~RearmAtEnd()
        {
            if (auto living = alive.lock(); living && *living)
                self->armIdleTimer();
        }
    } rearm{this, m_alive};

    mcp::Client *client = co_await clientOf(stop);
    json arguments = json::object();
    for (auto it = request.begin(); it != request.end(); ++it) {
        // These three fields stay behind: a request with format, version, settings and phrase
        // gives arguments with phrase alone.
        if (it.key() != "format" && it.key() != "version" && it.key() != "settings")
            arguments[it.key()] = it.value();
    }
    const mcp::PendingRequest pending = client->startToolCall(moduleCapabilityWireName(operation), arguments);
    // The limit counts from here, after the client is ready, so time spent connecting does not
    // shorten it.
    const RaceEnd end =
        co_await raceFuture(pending.result, waitClock().nowMicros() + m_manifest.answerLimit.count(), stop);
    if (end != RaceEnd::finished) {
        // The client may have been closed and released during the wait. Comparing the pointers is
        // harmless, but it may be used only if m_client still holds it.
        if (m_client.get() == client)
            client->cancel(pending.id,
                           end == RaceEnd::stopped ? QStringLiteral("stopped") : QStringLiteral("timed out"));
        if (end == RaceEnd::stopped)
            throw SourceStopped();
        throw SourceError(StoreFailure::failed,
                          moduleText("errors.modules.timeout",
                                     {{"name", m_manifest.name}, {"seconds", secondsText(m_manifest.answerLimit)}}));
    }
    json result;
    try {
        // The finished future may hold an exception, which result() throws here.
        result = pending.result.result();
    } catch (const mcp::McpError &error) {
        throw serverFailure(m_manifest.name, error.message());
    } catch (const mcp::McpClosed &error) {
        throw serverFailure(m_manifest.name, error.reason());
    }
    mcp::ToolResult tool = mcp::Client::toolResultOf(result);
    // Lets go of the raw result before the text is parsed, as it may be large.
    result = nullptr;
    // One text, the usual answer, is shared rather than copied: it may run to megabytes.
    const QString text = tool.texts.size() == 1 ? tool.texts.front() : tool.texts.join(QLatin1Char('\n'));
    tool.texts.clear();
    // The text is the module's answer: read as bounded as a command module's.
    auto decoded = [&]() -> std::optional<json> {
        try {
            return parseBoundedJson(text.toUtf8(), mcp::maxMessageBytes);
        } catch (const BoundedJsonError &) {
            // Gives no value instead of a failure, because the two uses below report unreadable
            // text differently.
            return std::nullopt;
        }
    };
    if (tool.isError) {
        auto value = decoded();
        // An error result whose text is an object with an "error" key is a failure envelope and is
        // returned like an answer. Other text, such as "quota exceeded", becomes the message of a
        // thrown failure.
        if (value && value->is_object() && value->contains("error"))
            co_return *value;
        throw SourceError(StoreFailure::failed,
                          moduleText("errors.modules.failed", {{"name", m_manifest.name}, {"error", text}}));
    }
    // Structured content wins over text, which is parsed only when there is none.
    if (tool.structuredContent)
        co_return *tool.structuredContent;
    if (auto value = decoded())
        co_return *value;
    throw SourceError(StoreFailure::unreadable,
                      moduleText("errors.modules.notJsonAnswer", {{"name", m_manifest.name}}));
}

QCoro::Task<void> McpModuleInstance::prepare()
{
    // A failure is dropped here, since the next call tries to connect again and reports its own.
    try {
        co_await clientOf(nullptr);
    } catch (...) {
    }
    // Armed here too, so a connection that no call ever uses is also closed.
    armIdleTimer();
}

QCoro::Task<void> McpModuleInstance::dispose()
{
    // Nothing in this coroutine waits, so the close has run by the time the caller has the task. A
    // later call would connect again.
    closeIdleClient();
    co_return;
}

} // namespace quorvel
