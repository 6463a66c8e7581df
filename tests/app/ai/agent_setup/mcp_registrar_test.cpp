// Registering the MCP server: the agents' own commands (a python3 stand-in of their
// command line, run as a real program) or their files, and the status read back.
#include "app/ai/agent_setup/console_tool_state.h"
#include "app/ai/agent_setup/mcp_registrar.h"
#include "app/sources/calls/wait_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

#include <nlohmann/json.hpp>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString toolPath = QStringLiteral("/opt/Quorvel/bin/quorvel");

class RegistrarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = qgetenv("HOME");
        previousConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME")
            ? std::optional<QByteArray>(qgetenv("XDG_CONFIG_HOME"))
            : std::nullopt;
        qputenv("HOME", QFile::encodeName(home.path()));
        // The agents' settings under the home's own, whatever the caller's environment names.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        qputenv("FAKE_AGENT_LOG", QFile::encodeName(log()));
    }
    void TearDown() override
    {
        qputenv("HOME", previousHome);
        if (previousConfig)
            qputenv("XDG_CONFIG_HOME", *previousConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString log() const { return scratch.filePath(QStringLiteral("runs.jsonl")); }
    std::vector<QStringList> runs() const
    {
        std::vector<QStringList> lines;
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList words;
            for (const auto &word : nlohmann::json::parse(line.toStdString()))
                words += QString::fromStdString(word.get<std::string>());
            lines.push_back(words);
        }
        return lines;
    }
    // The programs that are found: name to the stand-in.
    McpRegistrar registrar(QStringList found, const char *mode)
    {
        qputenv("FAKE_AGENT_MODE", mode);
        return McpRegistrar(
            [found](const QString &name) -> std::optional<QString> {
                if (!found.contains(name))
                    return std::nullopt;
                return QStringLiteral(FAKE_AGENT_CLI);
            },
            [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
                const AiTempFolder folder;
                auto running = runAgentProgram(program, arguments, folder.path(), nullptr, QString(), 60);
                co_return co_await running;
            },
            toolPath);
    }

    QTemporaryDir home;
    QTemporaryDir scratch;
    QByteArray previousHome;
    std::optional<QByteArray> previousConfig;
};

} // namespace

// Each kind's way, row by row: the status after it, the note of a failure, the runs.
TEST_F(RegistrarTest, EachKindRegistersItsWay)
{
    struct Row
    {
        AgentKind kind;
        QStringList found;
        const char *mode;
        AgentStatus status;
        std::vector<QStringList> runs;
    };
    const QStringList claudeRemove{"mcp", "remove", "--scope", "user", "quorvel"};
    const QStringList claudeAdd{"mcp", "add", "--scope", "user", "quorvel", "--", toolPath, "mcp"};
    const QStringList codexRemove{"mcp", "remove", "quorvel"};
    const QStringList codexAdd{"mcp", "add", "quorvel", "--", toolPath, "mcp"};
    const Row rows[] = {
        {AgentKind::claudeCode,
         {"claude"},
         "claude",
         {AgentKind::claudeCode, true, std::nullopt},
         {claudeRemove, claudeAdd}},
        {AgentKind::claudeCode,
         {},
         "claude",
         {AgentKind::claudeCode, false, QStringLiteral("The command claude was not found")},
         {}},
        {AgentKind::codex, {"codex"}, "codex", {AgentKind::codex, true, std::nullopt}, {codexRemove, codexAdd}},
        {AgentKind::codex, {}, "codex", {AgentKind::codex, true, std::nullopt}, {}},
        {AgentKind::codex,
         {"codex"},
         "fail",
         {AgentKind::codex, false, QStringLiteral("Exception: no sign-in")},
         {codexRemove, codexAdd}},
        {AgentKind::claudeCode,
         {"claude"},
         "silent",
         {AgentKind::claudeCode, false, QStringLiteral("Exception: exit 2")},
         {claudeRemove, claudeAdd}},
        {AgentKind::cursor, {"claude", "codex"}, "fail", {AgentKind::cursor, true, std::nullopt}, {}},
    };
    for (const Row &row : rows) {
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        QFile::remove(log());
        if (row.kind == AgentKind::claudeCode && row.found.isEmpty())
            QFile(home.filePath(QStringLiteral(".claude.json"))).open(QIODevice::WriteOnly);
        const McpRegistrar registering = registrar(row.found, row.mode);
        EXPECT_EQ(awaitTask(registering.registerMcpServer(row.kind)), row.status) << row.mode;
        EXPECT_EQ(runs(), row.runs) << row.mode;
        // Registering again leaves one entry.
        if (row.status.connected) {
            EXPECT_EQ(awaitTask(registering.registerMcpServer(row.kind)), row.status);
            if (row.kind == AgentKind::codex && row.found.isEmpty()) {
                QFile file(codexConfigPath());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll().count("[mcp_servers.quorvel]"), 1);
            }
        }
    }
}

// An unreadable file: not connected, its note, the file as it was.
TEST_F(RegistrarTest, AnUnreadableFileIsLeftAlone)
{
    const QString path = home.filePath(QStringLiteral(".gemini/settings.json"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{oops");
    file.close();
    const AgentStatus status = awaitTask(registrar({}, "claude").registerMcpServer(AgentKind::gemini));
    EXPECT_FALSE(status.connected);
    EXPECT_EQ(status.note, unreadableNote(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{oops"));
}

// Agents appear by their folders, files or programs, in kind order.
TEST_F(RegistrarTest, ListsThePresentAgentsInOrder)
{
    EXPECT_TRUE(awaitTask(registrar({}, "claude").listAgents()).empty());
    QDir(home.path()).mkpath(QStringLiteral(".gemini"));
    QDir(home.path()).mkpath(QStringLiteral(".config/Claude"));
    QDir(home.path()).mkpath(QStringLiteral(".cursor"));
    const std::vector<AgentStatus> listed = awaitTask(registrar({"opencode", "claude"}, "claude").listAgents());
    std::vector<AgentKind> kinds;
    for (const AgentStatus &status : listed)
        kinds.push_back(status.kind);
    EXPECT_EQ(kinds,
              (std::vector<AgentKind>{AgentKind::claudeCode, AgentKind::cursor, AgentKind::claudeDesktop,
                                      AgentKind::openCode, AgentKind::gemini}));
}

// The failure text of a command: its error output, else its output, else "exit N".
TEST(CommandFailure, TextOfAFailedRun)
{
    EXPECT_EQ(commandFailureText({1, QStringLiteral("out"), QStringLiteral("  err \n")}), QStringLiteral("err"));
    EXPECT_EQ(commandFailureText({1, QStringLiteral(" out\n"), QStringLiteral(" ")}), QStringLiteral("out"));
    EXPECT_EQ(commandFailureText({3, QString(), QString()}), QStringLiteral("exit 3"));
}

// Whether quorvel works in a terminal, and the lines to copy.
TEST(ConsoleTool, StateOfTheTool)
{
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("it's bin"));
    QDir().mkpath(bin);
    const QString tool = QDir(bin).filePath(QStringLiteral("quorvel"));
    const QString home = root.filePath(QStringLiteral("home"));
    QDir().mkpath(home);

    ConsoleToolState state = consoleToolStateFor(tool, QStringLiteral("/usr/bin"), {}, home);
    EXPECT_FALSE(state.toolExists);
    EXPECT_FALSE(state.onUserPath);
    EXPECT_EQ(state.serverCommand, QStringLiteral("'") + root.path() + QStringLiteral("/it'\\''s bin/quorvel' mcp"));
    EXPECT_EQ(state.pathCommand,
              QStringLiteral("mkdir -p ~/.local/bin && ln -sf '") + root.path() +
                  QStringLiteral("/it'\\''s bin/quorvel' ~/.local/bin/quorvel"));

    QFile(tool).open(QIODevice::WriteOnly);
    const struct
    {
        QString pathVariable;
        QStringList searchFolders;
        bool onPath;
    } rows[] = {
        {QStringLiteral("/usr/bin::") + bin + QStringLiteral("/"), {}, true},
        {QStringLiteral("/usr/bin"), {bin}, true},
        {QStringLiteral("$HOME/x:/usr/bin"), {}, false},
        {QStringLiteral("relative:/usr/bin"), {}, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(consoleToolStateFor(tool, row.pathVariable, row.searchFolders, home).onUserPath, row.onPath)
            << row.pathVariable.toStdString();
    state = consoleToolStateFor(tool, QStringLiteral("/usr/bin"), {}, home);
    EXPECT_TRUE(state.toolExists);
    EXPECT_FALSE(state.onUserPath);
    QDir(home).mkpath(QStringLiteral(".local/bin"));
    ASSERT_TRUE(QFile::link(tool, QDir(home).filePath(QStringLiteral(".local/bin/quorvel"))));
    EXPECT_TRUE(consoleToolStateFor(tool, QStringLiteral("/usr/bin"), {}, home).onUserPath);
}

// The real codex of the pinned npm package adds the server offline; the status reads it
// back as connected. (The pinned claude ships without its native program here; the
// python3 stand-in above speaks its command line.)
TEST_F(RegistrarTest, TheRealCodexAddsTheServer)
{
    const QString codex = QStringLiteral(REAL_CODEX);
    if (!QFileInfo(codex).exists())
        GTEST_SKIP() << "no codex at " << codex.toStdString();
    const QByteArray previousCodexHome = qgetenv("CODEX_HOME");
    QDir(home.path()).mkpath(QStringLiteral(".codex"));
    qputenv("CODEX_HOME", QFile::encodeName(home.filePath(QStringLiteral(".codex"))));
    const McpRegistrar registering(
        [codex](const QString &name) -> std::optional<QString> {
            return name == QStringLiteral("codex") ? std::optional<QString>(codex) : std::nullopt;
        },
        [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
            const AiTempFolder folder;
            auto running = runAgentProgram(program, arguments, folder.path(), nullptr, QString(), 120);
            co_return co_await running;
        },
        QStringLiteral("/opt/it's Quorvel/bin/quorvel"));
    EXPECT_EQ(awaitTask(registering.registerMcpServer(AgentKind::codex)),
              (AgentStatus{AgentKind::codex, true, std::nullopt}));
    EXPECT_EQ(awaitTask(registering.registerMcpServer(AgentKind::codex)),
              (AgentStatus{AgentKind::codex, true, std::nullopt}));
    QFile file(codexConfigPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("[mcp_servers.quorvel]"), 1);
    if (previousCodexHome.isEmpty())
        qunsetenv("CODEX_HOME");
    else
        qputenv("CODEX_HOME", previousCodexHome);
}

// A command that never ends is stopped at the time-out of 300 s (a manual clock): the note
// says so, and its whole process group is gone, the child it left with it.
TEST_F(RegistrarTest, AHangingCommandEndsAtTheTimeOutWithItsGroup)
{
    const auto clock = std::make_shared<ManualWaitClock>(1'000'000);
    const std::shared_ptr<WaitClock> previous = setWaitClock(clock);
    qputenv("FAKE_AGENT_MODE", "hang");
    const McpRegistrar registering(
        [](const QString &) -> std::optional<QString> { return QStringLiteral(FAKE_AGENT_CLI); },
        [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
            const AiTempFolder folder;
            auto running = runAgentProgram(program, arguments, folder.path(), nullptr, QString(), 300);
            co_return co_await running;
        },
        toolPath);
    std::optional<AgentStatus> status;
    // Parameters, not captures: the coroutine outlives the lambda's closure.
    const auto watch = [](const McpRegistrar &registrar, std::optional<AgentStatus> &result) -> QCoro::Task<void> {
        auto running = registrar.registerMcpServer(AgentKind::claudeCode);
        result = co_await running;
    };
    auto watching = watch(registering, status);
    const QString pidFile = log() + QStringLiteral(".pids");
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = file.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 3);
    const pid_t group = pid_t(ids[2].toInt());
    EXPECT_EQ(::kill(-group, 0), 0);
    clock->advance(std::chrono::seconds(299));
    QCoreApplication::processEvents();
    EXPECT_FALSE(status);
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return status.has_value(); }));
    EXPECT_FALSE(status->connected);
    ASSERT_TRUE(status->note);
    EXPECT_TRUE(status->note->contains(QStringLiteral("5"))) << status->note->toStdString();
    ASSERT_TRUE(spinUntil([group] { return ::kill(-group, 0) != 0 && errno == ESRCH; }));
    setWaitClock(previous);
}
