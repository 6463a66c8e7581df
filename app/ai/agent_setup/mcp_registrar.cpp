/*
 * Finds which agents are present and registers the MCP server with them, either by running the
 * agent's own "mcp add" command or by writing its config file. registerMcpServer picks the route
 * by kind; the program search, the program run and the file write are held as callables, so they
 * can be swapped through the second constructor. Failures travel as exceptions up to
 * registerMcpServer, which turns them into a status note. After a route succeeds, the status is
 * read back instead of being assumed.
 */
#include "app/ai/agent_setup/mcp_registrar.h"

#include "app/ai/agents/agent_installs.h"
#include "app/ai/clients/ai_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace quorvel {

namespace {

constexpr int registrationTimeoutSeconds = 300;

// Keeps the failure text as a QString beside what(), and gives failureText a type by which to tell
// a failed command from other runtime errors.
class CommandFailed : public std::runtime_error
{
public:
    explicit CommandFailed(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

QString failureText(std::exception_ptr failure)
{
    // Rethrowing is how a stored exception gets its type back. The first matching handler wins, so
    // std::exception has to come last: placed earlier, it would catch CommandFailed too and drop
    // the prefix.
    try {
        std::rethrow_exception(failure);
    } catch (const CommandFailed &failed) {
        return QStringLiteral("Exception: ") + failed.text();
    } catch (const AgentFileWriteError &error) {
        return error.message();
    } catch (const AiError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

// A blocking file step on a worker, awaited; its failure passes on.
QCoro::Task<void> onWorker(std::function<void()> step)
{
    // The step's failure comes back as it was thrown, not wrapped by the thread pool.
    auto done = QtConcurrent::run([step = std::move(step)]() -> std::exception_ptr {
        try {
            step();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    // Null means the step finished. Otherwise the exception is raised again in the awaiting
    // coroutine, where registerMcpServer's handlers can match its original type.
    const std::exception_ptr failure = co_await done;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QString commandFailureText(const AgentRunResult &result)
{
    // Blank text counts as none: an error of only line breaks, no output and exit code 2 give
    // "exit 2".
    const QString error = result.error.trimmed();
    if (!error.isEmpty())
        return error;
    const QString output = result.output.trimmed();
    if (!output.isEmpty())
        return output;
    return QStringLiteral("exit %1").arg(result.exitCode);
}

McpRegistrar::McpRegistrar()
    : McpRegistrar([](const QString &name) { return resolveAgentExecutable(name); },
                   [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
                       // Held in the coroutine's frame until the run has been awaited, so the
                       // folder object outlives the program that is given its path.
                       const auto folder = std::make_shared<AiTempFolder>();
                       auto running = runAgentProgram(std::move(program), std::move(arguments), folder->path(), nullptr,
                                                      QString(), registrationTimeoutSeconds);
                       co_return co_await running;
                   })
{}

McpRegistrar::McpRegistrar(FindProgram findProgram, RunProgram runProgram, QString toolPath, FileWriteCall writeCall)
    : m_findProgram(std::move(findProgram))
    , m_runProgram(std::move(runProgram))
    , m_toolPath(std::move(toolPath))
    , m_writeCall(std::move(writeCall))
{}

std::optional<QString> McpRegistrar::agentProgramFor(AgentKind kind) const
{
    const QString name = agentPresenceProgram(kind);
    if (name.isEmpty())
        return std::nullopt;
    return m_findProgram(name);
}

bool McpRegistrar::isAgentPresent(AgentKind kind) const
{
    // One sign of the agent is enough. The program search comes last and is skipped when a file or
    // folder has already settled the question.
    if (kind == AgentKind::claudeCode && QFileInfo::exists(claudeCodeConfigPath()))
        return true;
    const QString folder = agentPresenceFolder(kind);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    return agentProgramFor(kind).has_value();
}

QCoro::Task<std::vector<AgentStatus>> McpRegistrar::listAgents() const
{
    std::vector<AgentStatus> statuses;
    for (const AgentKind kind : agentKinds()) {
        if (isAgentPresent(kind))
            statuses.push_back(readAgentStatus(kind, m_toolPath));
    }
    co_return statuses;
}

QCoro::Task<void> McpRegistrar::registerByCommand(AgentKind kind, QString program) const
{
    // For Claude Code the second command becomes "mcp add --scope user quorvel -- <tool path>
    // mcp"; other kinds go without the scope. Both commands must name the same scope, or the
    // removal would miss the entry that the add replaces. What follows "--" is the server's own
    // command line.
    QStringList remove{QStringLiteral("mcp"), QStringLiteral("remove")};
    QStringList add{QStringLiteral("mcp"), QStringLiteral("add")};
    if (kind == AgentKind::claudeCode) {
        remove << QStringLiteral("--scope") << QStringLiteral("user");
        add << QStringLiteral("--scope") << QStringLiteral("user");
    }
    remove << QStringLiteral("quorvel");
    add << QStringLiteral("quorvel") << QStringLiteral("--") << m_toolPath << QStringLiteral("mcp");
    // Only the exit code of the removal is ignored. An exception from the run still ends the
    // registration before anything is added.
    auto removing = m_runProgram(program, remove);
    co_await removing; // a missing earlier entry does no harm
    auto adding = m_runProgram(program, add);
    const AgentRunResult added = co_await adding;
    if (added.exitCode != 0)
        throw CommandFailed(commandFailureText(added));
}

QCoro::Task<AgentStatus> McpRegistrar::registerMcpServer(AgentKind kind) const
{
    std::exception_ptr failure;
    try {
        // Claude Code is registered by its command alone, so without the program the attempt ends
        // in a note. Codex prefers its command and falls back to writing the config section; the
        // remaining kinds are always written as files.
        if (kind == AgentKind::claudeCode) {
            const std::optional<QString> program = agentProgramFor(kind);
            if (!program)
                co_return AgentStatus{kind, false, texts::currentTranslations().settings().agents().noCommand()};
            auto registering = registerByCommand(kind, *program);
            co_await registering;
        } else if (kind == AgentKind::codex) {
            if (const std::optional<QString> program = agentProgramFor(kind)) {
                auto registering = registerByCommand(kind, *program);
                co_await registering;
            } else {
                // The step gets copies of the path and the write call, so the worker thread does
                // not touch this object.
                auto writing = onWorker(
                    [toolPath = m_toolPath, writeCall = m_writeCall] { writeCodexMcpSection(toolPath, writeCall); });
                co_await writing;
            }
        } else {
            auto writing = onWorker([kind, toolPath = m_toolPath, writeCall = m_writeCall] {
                writeAgentConfig(kind, toolPath, writeCall);
            });
            co_await writing;
        }
    } catch (const AgentConfigUnreadable &unreadable) {
        // Handled ahead of the catch-all because this note is built from the file's path, not from
        // the exception's message.
        co_return AgentStatus{kind, false, unreadableNote(unreadable.path())};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return AgentStatus{kind, false, failureText(failure)};
    co_return readAgentStatus(kind, m_toolPath);
}

} // namespace quorvel
