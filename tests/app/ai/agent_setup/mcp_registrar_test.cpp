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

// Environment variables carry the home and the log to the child processes, so they must be set
// before a registrar starts one.
class RegistrarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = qgetenv("HOME");
        // The optional tells an unset variable from an empty one, so that TearDown can bring back
        // either.
        previousConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME")
            ? std::optional<QByteArray>(qgetenv("XDG_CONFIG_HOME"))
            : std::nullopt;
        qputenv("HOME", QFile::encodeName(home.path()));
        // The agents' settings under the home's own, whatever the caller's environment names.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        // The log lies in scratch, not in the home, so clearing the home between rows does not
        // remove it.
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
    // One argument list for each logged run, in the order of the runs.
    std::vector<QStringList> runs() const
    {
        std::vector<QStringList> lines;
        QFile file(log());
        // No log means that no program was started, which is a result the rows expect and not an
        // error.
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The newline after the last run leaves an empty piece at the end of the split, which
            // would not parse as JSON.
            if (line.isEmpty())
                continue;
            QStringList words;
            // A logged line is an array of texts: ["mcp", "add"] becomes the list mcp, add.
            for (const auto &word : nlohmann::json::parse(line.toStdString()))
                words += QString::fromStdString(word.get<std::string>());
            lines.push_back(words);
        }
        return lines;
    }
    // The programs that are found: name to the stand-in.
    McpRegistrar registrar(QStringList found, const char *mode)
    {
        // The mode travels in the environment, so the logged arguments stay just what the agent's
        // command would get. It belongs to the process: a later call changes it for earlier
        // registrars too.
        qputenv("FAKE_AGENT_MODE", mode);
        return McpRegistrar(
            [found](const QString &name) -> std::optional<QString> {
                // Plays a program that is not installed.
                if (!found.contains(name))
                    return std::nullopt;
                return QStringLiteral(FAKE_AGENT_CLI);
            },
            [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
                // Lives in the coroutine's frame, so the run's folder stays until the run has
                // ended. Program and arguments are taken by value for the same reason.
                const AiTempFolder folder;
                // The last argument is the time limit in seconds.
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
        // Expected after the first registration and, where connected, after the second as well.
        AgentStatus status;
        std::vector<QStringList> runs;
    };
    // The remove comes ahead of the add, so registering again replaces the old entry instead of
    // meeting it.
    const QStringList claudeRemove{"mcp", "remove", "--scope", "user", "quorvel"};
    // The "--" ends the agent's own options; the tool's path and mcp after it are the server's
    // command.
    const QStringList claudeAdd{"mcp", "add", "--scope", "user", "quorvel", "--", toolPath, "mcp"};
    const QStringList codexRemove{"mcp", "remove", "quorvel"};
    const QStringList codexAdd{"mcp", "add", "quorvel", "--", toolPath, "mcp"};
    // Without their programs the two command-line agents differ: Codex gets its file written and
    // is connected, Claude Code only gets a note. Cursor goes by its file and starts nothing,
    // although both programs are found and set to fail. In the failing rows the add is still run
    // after the remove, and the note gives the program's error text or, when it was silent, its
    // exit code.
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
        // Each row starts from an empty home, or the entry of the row before could pass for this
        // one's.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        QFile::remove(log());
        // Claude Code's file exists here and the result is still the note about the missing
        // command, not an entry written into the file.
        if (row.kind == AgentKind::claudeCode && row.found.isEmpty())
            QFile(home.filePath(QStringLiteral(".claude.json"))).open(QIODevice::WriteOnly);
        const McpRegistrar registering = registrar(row.found, row.mode);
        EXPECT_EQ(awaitTask(registering.registerMcpServer(row.kind)), row.status) << row.mode;
        // Read before the second registration, whose runs would be added to the same log.
        EXPECT_EQ(runs(), row.runs) << row.mode;
        // Registering again leaves one entry.
        if (row.status.connected) {
            EXPECT_EQ(awaitTask(registering.registerMcpServer(row.kind)), row.status);
            // Only in this row is the TOML file written by the registrar itself, so its section
            // header is counted here.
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
    // Closing brings the bytes to disk before the registrar reads them, and lets the same object
    // be opened again for reading.
    file.close();
    // The registrar is a temporary, which lasts to the end of this statement; awaitTask has
    // finished by then.
    const AgentStatus status = awaitTask(registrar({}, "claude").registerMcpServer(AgentKind::gemini));
    EXPECT_FALSE(status.connected);
    EXPECT_EQ(status.note, unreadableNote(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{oops"));
}

// Agents appear by their folders, files or programs, in kind order.
TEST_F(RegistrarTest, ListsThePresentAgentsInOrder)
{
    // An empty home and no programs: nothing is listed.
    EXPECT_TRUE(awaitTask(registrar({}, "claude").listAgents()).empty());
    QDir(home.path()).mkpath(QStringLiteral(".gemini"));
    QDir(home.path()).mkpath(QStringLiteral(".config/Claude"));
    QDir(home.path()).mkpath(QStringLiteral(".cursor"));
    // claude and opencode are present by their programs, the other three by their folders. The
    // folders were made in another order than the list expects, so the order cannot come from the
    // disk.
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
    // The values are exit code, output and error output. An error output of blanks counts as none,
    // so the trimmed output is used.
    EXPECT_EQ(commandFailureText({1, QStringLiteral(" out\n"), QStringLiteral(" ")}), QStringLiteral("out"));
    EXPECT_EQ(commandFailureText({3, QString(), QString()}), QStringLiteral("exit 3"));
}

// Whether quorvel works in a terminal, and the line that makes it work, by what stands in
// the home and on the PATH: ready only when a folder of the PATH holds the tool.
TEST(ConsoleTool, ReadyOnlyWhenAFolderOfThePathHoldsTheTool)
{
    QTemporaryDir root;
    // The apostrophe and the blank make wrong quoting show in the commands built below.
    const QString bin = root.filePath(QStringLiteral("it's bin"));
    QDir().mkpath(bin);
    const QString tool = QDir(bin).filePath(QStringLiteral("quorvel"));
    const QString other = root.filePath(QStringLiteral("other"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString links = QDir(home).filePath(QStringLiteral(".local/bin"));
    QDir().mkpath(links);
    const QString link = QDir(links).filePath(QStringLiteral("quorvel"));
    // Empty files without the execute bit are enough for the checks below.
    for (const QString &file : {tool, other}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }

    // Within single quotes a shell takes everything literally, so an apostrophe is written by
    // closing the quotes, adding an escaped one and opening them again: it's becomes it'\''s.
    const QString linkLine = QStringLiteral("mkdir -p ~/.local/bin && ln -sf '") + root.path() +
        QStringLiteral("/it'\\''s bin/quorvel' ~/.local/bin/quorvel");
    // The single quotes keep echo from expanding $HOME and $PATH, so the profile gets the names
    // and each new shell fills them in.
    const QString bashLine = QStringLiteral("echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.bashrc");
    const QString profileLine = QStringLiteral("echo 'export PATH=\"$HOME/.local/bin:$PATH\"' >> ~/.profile");
    const QString fishLine =
        QStringLiteral("mkdir -p ~/.config/fish && echo 'fish_add_path ~/.local/bin' >> ~/.config/fish/config.fish");
    enum class Link { none, toTool, toOther };
    // The PATH texts hold edge cases: a slash at the end of a folder still matches, an empty part
    // between two colons is passed over, and a relative folder or an unexpanded $HOME does not
    // count.
    const struct
    {
        const char *name;
        Link link;
        QString path;
        const char *shell;
        bool onPath;
        // Whether the link leads to this very tool; a link to another program gives false. It does
        // not depend on the PATH.
        bool linked;
        // Says only that ~/.local/bin is on the PATH, with or without a link in it.
        bool linkFolderOnPath;
        // Empty once the tool can be reached. Otherwise it holds what is missing: the link, the
        // PATH line, or both joined by &&, so the second runs only after the first has worked.
        QString command;
        // Follows from the shell's name, with ~/.profile for dash, and is filled in even when
        // there is no command to run.
        QString profile;
    } cases[] = {
        {"link made and on the PATH", Link::toTool, "/usr/bin:" + links, "/bin/bash", true, true, true, "",
         "~/.bashrc"},
        {"link made and not on the PATH", Link::toTool, "/usr/bin", "/bin/bash", false, true, false, bashLine,
         "~/.bashrc"},
        {"no link, its folder on the PATH", Link::none, links + "/:/usr/bin", "/usr/bin/zsh", false, false, true,
         linkLine, "~/.zshrc"},
        {"no link and no folder", Link::none, "/usr/bin", "/usr/bin/fish", false, false, false,
         linkLine + " && " + fishLine, "~/.config/fish/config.fish"},
        {"the tool's own folder on the PATH", Link::none, "/usr/bin::" + bin + "/", "/bin/bash", true, false, false, "",
         "~/.bashrc"},
        {"a link to another program", Link::toOther, links, "/bin/bash", false, false, true, linkLine, "~/.bashrc"},
        {"the folder named relatively or by a variable", Link::toTool, "home/.local/bin:$HOME/.local/bin", "/bin/dash",
         false, true, false, profileLine, "~/.profile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // QFile::link does not replace an existing file, so the link of the case before has to go
        // first.
        QFile::remove(link);
        if (c.link != Link::none)
            ASSERT_TRUE(QFile::link(c.link == Link::toTool ? tool : other, link));
        // The PATH, the home and the shell are passed in, so the outcome does not hang on the
        // caller's environment.
        const ConsoleToolState state = consoleToolStateFor(tool, c.path, home, QString::fromLatin1(c.shell));
        EXPECT_TRUE(state.toolExists);
        EXPECT_EQ(state.onUserPath, c.onPath);
        EXPECT_EQ(state.linked, c.linked);
        EXPECT_EQ(state.linkFolderOnPath, c.linkFolderOnPath);
        EXPECT_EQ(state.pathCommand, c.command);
        EXPECT_EQ(state.profile, c.profile);
        // The same in all cases: the quoted path and the argument mcp.
        EXPECT_EQ(state.serverCommand,
                  QStringLiteral("'") + root.path() + QStringLiteral("/it'\\''s bin/quorvel' mcp"));
    }

    // Without the tool nothing leads to it, whatever links stand.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(tool, link));
    // Leaves the link dangling. Its folder is on the PATH given below, so the tool itself is all
    // that is missing.
    ASSERT_TRUE(QFile::remove(tool));
    const ConsoleToolState missing = consoleToolStateFor(tool, links, home, QStringLiteral("/bin/bash"));
    EXPECT_FALSE(missing.toolExists);
    EXPECT_FALSE(missing.onUserPath);
    EXPECT_FALSE(missing.linked);
}

// The PATH a new terminal gets is what the user's shell prints when it starts as one,
// whatever its profile prints around it; a shell that cannot run gives the fallback.
TEST(ConsoleTool, TheTerminalsPathComesFromTheShell)
{
    QTemporaryDir root;
    const QString shell = root.filePath(QStringLiteral("chatty-sh"));
    {
        // The block closes the script before it is run: its bytes must be on disk, and Linux
        // refuses to execute a file that is still open for writing.
        QFile script(shell);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // A profile that greets and adds a folder, then the command it was given.
        script.write("#!/bin/sh\necho 'Welcome back'\nPATH=\"/from/profile:$PATH\"\nexport PATH\n"
                     "shift 2\nsh -c \"$1\"\necho 'Bye'\n");
        // The new file has no execute bit of its own, so it is added for the owner.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The value has to be picked out from between the greeting and "Bye". Only its start is
    // compared, because the rest is the PATH this test inherited.
    const QString path = terminalPathVariable(shell, QStringLiteral("/fallback"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("/from/profile:"))) << path.toStdString();
    EXPECT_EQ(terminalPathVariable(root.filePath(QStringLiteral("no-such-shell")), QStringLiteral("/fallback")),
              QStringLiteral("/fallback"));
    // An empty shell name is treated like a shell that does not exist.
    EXPECT_EQ(terminalPathVariable(QString(), QStringLiteral("/fallback")), QStringLiteral("/fallback"));
}

// The real claude of the pinned npm package (its native program for Linux) adds the
// server offline into the temporary home's ~/.claude.json; the status reads it back as
// connected, a second registration leaves one entry, and what its own file holds is the
// tool's command, unsplit at its blanks.
TEST_F(RegistrarTest, TheRealClaudeAddsTheServer)
{
    const QString claude = QStringLiteral(REAL_CLAUDE);
    ASSERT_TRUE(QFileInfo(claude).isExecutable()) << "scripts/deps.sh installs " << claude.toStdString();
    const std::optional<QByteArray> previousDir = qEnvironmentVariableIsSet("CLAUDE_CONFIG_DIR")
        ? std::optional<QByteArray>(qgetenv("CLAUDE_CONFIG_DIR"))
        : std::nullopt;
    qunsetenv("CLAUDE_CONFIG_DIR"); // its settings in the home, where the status reads them
    // The apostrophe and the blank show whether the path survives as one argument.
    const QString tool = QStringLiteral("/opt/it's Quorvel/bin/quorvel");
    const McpRegistrar registering(
        [claude](const QString &name) -> std::optional<QString> {
            // Only claude is found, so nothing but the real program can have made the entry.
            return name == QStringLiteral("claude") ? std::optional<QString>(claude) : std::nullopt;
        },
        [](QString program, QStringList arguments) -> QCoro::Task<AgentRunResult> {
            const AiTempFolder folder;
            auto running = runAgentProgram(program, arguments, folder.path(), nullptr, QString(), 120);
            co_return co_await running;
        },
        tool);
    // The second round meets the entry of the first and must end in the same status.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(awaitTask(registering.registerMcpServer(AgentKind::claudeCode)),
                  (AgentStatus{AgentKind::claudeCode, true, std::nullopt}))
            << round;
    QFile file(home.filePath(QStringLiteral(".claude.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json written = nlohmann::json::parse(file.readAll().toStdString());
    // The object is const, where operator[] must not be given a missing key, so the member is
    // asserted first.
    ASSERT_TRUE(written.contains("mcpServers"));
    EXPECT_EQ(written["mcpServers"].size(), 1u);
    const nlohmann::json &entry = written["mcpServers"]["quorvel"];
    // value gives the default for a missing member, so the comparison fails with a message instead
    // of an exception.
    EXPECT_EQ(entry.value("command", std::string()), tool.toStdString());
    EXPECT_EQ(entry.value("args", nlohmann::json()), nlohmann::json::array({"mcp"}));
    if (previousDir)
        qputenv("CLAUDE_CONFIG_DIR", *previousDir);
}

// The real codex of the pinned npm package adds the server offline; the status reads it
// back as connected.
TEST_F(RegistrarTest, TheRealCodexAddsTheServer)
{
    const QString codex = QStringLiteral(REAL_CODEX);
    // A machine without the real codex skips this test, while the one for claude fails.
    if (!QFileInfo(codex).exists())
        GTEST_SKIP() << "no codex at " << codex.toStdString();
    const QByteArray previousCodexHome = qgetenv("CODEX_HOME");
    QDir(home.path()).mkpath(QStringLiteral(".codex"));
    // Leads the program to the same config.toml under the temporary home that codexConfigPath
    // names, so the status reads what the program wrote.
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
    // An earlier value that was empty is treated as unset.
    if (previousCodexHome.isEmpty())
        qunsetenv("CODEX_HOME");
    else
        qputenv("CODEX_HOME", previousCodexHome);
}

// A command that never ends is stopped at the time-out of 300 s (a manual clock): the note
// says so, and its whole process group is gone, the child it left with it.
TEST_F(RegistrarTest, AHangingCommandEndsAtTheTimeOutWithItsGroup)
{
    // Has to be in place before the command starts, so that its time limit runs on this clock and
    // the test need not wait 300 real seconds.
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
    // Filled by the coroutine through a reference, so it is declared ahead of the task and
    // outlives it.
    std::optional<AgentStatus> status;
    // Parameters, not captures: the coroutine outlives the lambda's closure.
    const auto watch = [](const McpRegistrar &registrar, std::optional<AgentStatus> &result) -> QCoro::Task<void> {
        auto running = registrar.registerMcpServer(AgentKind::claudeCode);
        result = co_await running;
    };
    // A QCoro task starts at once, so the command is under way while the test goes on to turn the
    // clock.
    auto watching = watch(registering, status);
    const QString pidFile = log() + QStringLiteral(".pids");
    // The clock must not move before the processes exist. A new QFileInfo is made on each turn,
    // because one object keeps the size it has read.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = file.readAll().trimmed().split(' ');
    // Three ids are expected, the last being the process group.
    ASSERT_EQ(ids.size(), 3);
    const pid_t group = pid_t(ids[2].toInt());
    // Signal 0 delivers nothing and only asks whether the target exists; the minus sign addresses
    // the whole group.
    EXPECT_EQ(::kill(-group, 0), 0);
    clock->advance(std::chrono::seconds(299));
    // Gives a time-out that came too early the chance to show. At 299 s there must be no status
    // yet, and one second later the limit is reached.
    QCoreApplication::processEvents();
    EXPECT_FALSE(status);
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return status.has_value(); }));
    EXPECT_FALSE(status->connected);
    // Asserted because the next line dereferences the note.
    ASSERT_TRUE(status->note);
    // 300 s are 5 minutes; only the digit is looked for, not the wording.
    EXPECT_TRUE(status->note->contains(QStringLiteral("5"))) << status->note->toStdString();
    // ESRCH means that no process of the group is left. An ended process still counts until it is
    // reaped, hence the repeated asking.
    ASSERT_TRUE(spinUntil([group] { return ::kill(-group, 0) != 0 && errno == ESRCH; }));
    // The clock is shared by the whole process, so the earlier one is put back for the tests that
    // follow.
    setWaitClock(previous);
}
