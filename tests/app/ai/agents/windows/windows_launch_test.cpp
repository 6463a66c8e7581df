// What Windows would start for an agent's program path: true programs, npm's
// command files, nested ones and cursor-agent's PowerShell shim, read from an
// in-memory computer.

#include "app/ai/agents/windows/windows_launch.h"
#include "tests/app/ai/agents/windows/memory_windows_system.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::test;
using launch::LaunchFailure;
using launch::LaunchFailureKind;
using launch::LaunchResult;
using launch::ProgramLaunch;

namespace {

const QString npm = QStringLiteral("C:\\Users\\ann\\AppData\\Roaming\\npm");
// What "%dp0%\node_modules\agent\cli.js" in the shim below has to resolve to when the shim lies in
// the npm folder.
const QString cli = npm + QStringLiteral("\\node_modules\\agent\\cli.js");

// The command file npm writes for a package's program.
QString npmShim(const QString &script)
{
    // The program is named twice, as node.exe beside the shim and as plain "node", and the last
    // line runs whichever applies through %_prog%. A reader therefore has to take both assignments
    // into account and find the command behind the "goto ... || title ... &" in front of it. The
    // script is put in as given, with its own %dp0% still unexpanded.
    return QStringLiteral("@ECHO off\r\nGOTO start\r\n:find_dp0\r\nSET dp0=%~dp0\r\nEXIT /b\r\n:start\r\n"
                          "SETLOCAL\r\nCALL :find_dp0\r\n\r\nIF EXIST \"%dp0%\\node.exe\" (\r\n"
                          "  SET \"_prog=%dp0%\\node.exe\"\r\n) ELSE (\r\n  SET \"_prog=node\"\r\n"
                          "  SET PATHEXT=%PATHEXT:;.JS;=;%\r\n)\r\n\r\n"
                          "endLocal & goto #_undefined_# 2>NUL || title %COMSPEC% & \"%_prog%\"  \"%1\" %*\r\n")
        .replace(QLatin1String("%1"), script);
}

// The computer each row starts from has its variables set but holds no files. A bare "node" is
// found in C:\Program Files\nodejs once a row adds node.exe there. LOCALAPPDATA is left unset,
// which the last check of the cursor-agent test relies on.
MemoryWindowsSystem computer()
{
    MemoryWindowsSystem system;
    system.setEnvironment("PATH", "C:\\Program Files\\nodejs;" + npm);
    system.setEnvironment("USERPROFILE", "C:\\Users\\ann");
    return system;
}

struct Case
{
    const char *label;
    // Adds the files and variables of the row to a computer made for that row alone.
    std::function<void(MemoryWindowsSystem &)> setUp;
    QString path;
    LaunchResult expected;
};

// Resolves each row on a fresh computer, so no file or variable carries over from one row to the
// next.
void runCases(const std::vector<Case> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        MemoryWindowsSystem system = computer();
        c.setUp(system);
        const LaunchResult result = windows::resolveLaunch(system, c.path);
        // Both branches make the same comparison. They differ in what is printed on a mismatch, as
        // a failure and a launch have different members to show.
        if (const auto *failure = std::get_if<LaunchFailure>(&result))
            EXPECT_EQ(result, c.expected) << "failure " << int(failure->kind) << " " << failure->file.toStdString()
                                          << " / " << failure->detail.toStdString();
        else
            EXPECT_EQ(result, c.expected) << std::get<ProgramLaunch>(result).program.toStdString() << " "
                                          << std::get<ProgramLaunch>(result).leadingArguments.join(' ').toStdString();
    }
}

} // namespace

// Goes from paths that are judged by their extension to command files whose lines have to be read.
TEST(WindowsLaunch, ProgramsAndCommandFiles)
{
    const QString node = QStringLiteral("C:\\Program Files\\nodejs\\node.exe");
    const QString shim = npm + QStringLiteral("\\agent.cmd");
    // The first row adds no file, so an .exe path is taken as it is, in its own spelling, without
    // a look at the disk. In the failures the first path is the file at fault and the second is
    // what it was missing.
    const std::vector<Case> cases = {
        {"a program in capitals starts as it is", [](MemoryWindowsSystem &) {}, "C:\\x\\CLAUDE.EXE",
         ProgramLaunch{"C:\\x\\CLAUDE.EXE", {}, {}}},
        {"no extension is no program", [](MemoryWindowsSystem &) {}, "C:\\x\\claude",
         LaunchFailure{LaunchFailureKind::notProgram, "C:\\x\\claude", {}, 0}},
        {"a script that is not the shim is no program", [](MemoryWindowsSystem &s) { s.addFile("C:\\x\\other.ps1"); },
         "C:\\x\\other.ps1", LaunchFailure{LaunchFailureKind::notProgram, "C:\\x\\other.ps1", {}, 0}},
        {"npm's shim: node from the search folders, the script after it",
         [&](MemoryWindowsSystem &s) {
             // %dp0% stands for the shim's folder, so the script becomes the path in cli. It ends
             // up as the leading argument, ahead of what the caller passes.
             s.addFile(shim, npmShim("%dp0%\\node_modules\\agent\\cli.js"));
             s.addFile(node);
             s.addFile(cli);
         },
         shim, ProgramLaunch{node, {cli}, {}}},
        {"node beside the shim wins",
         [&](MemoryWindowsSystem &s) {
             s.addFile(shim, npmShim("%dp0%\\node_modules\\agent\\cli.js"));
             // Node is present in both places here, which shows that the copy beside the shim
             // comes before the search folders.
             s.addFile(npm + "\\node.exe");
             s.addFile(node);
             s.addFile(cli);
         },
         shim, ProgramLaunch{npm + "\\node.exe", {cli}, {}}},
        {"no node anywhere",
         [&](MemoryWindowsSystem &s) {
             // Node gets a failure kind of its own. Another bare name that is not found, such as
             // "bun" below, counts as a broken command file.
             s.addFile(shim, npmShim("%dp0%\\node_modules\\agent\\cli.js"));
             s.addFile(cli);
         },
         shim, LaunchFailure{LaunchFailureKind::noNode, shim, "node", 0}},
        {"a missing node.exe by its full path is not remembered",
         [&](MemoryWindowsSystem &s) { s.addFile(shim, "\"C:\\gone\\node.exe\" \"" + cli + "\" %*"); }, shim,
         LaunchFailure{LaunchFailureKind::commandFile, shim, {}, 0}},
        {"a program that exists with its script missing",
         [&](MemoryWindowsSystem &s) {
             // Node is found and the script is not, so the failure names the script as the missing
             // piece.
             s.addFile(shim, npmShim("%dp0%\\node_modules\\agent\\cli.js"));
             s.addFile(node);
         },
         shim, LaunchFailure{LaunchFailureKind::broken, shim, cli, 0}},
        {"a later line that resolves wins over a missing script",
         [&](MemoryWindowsSystem &s) {
             // The first line fails on its missing script, and the search goes on to the second,
             // which resolves. The "-x" after the script is kept as a leading argument, while %*
             // leaves nothing behind.
             s.addFile(shim, "\"" + node + "\" \"C:\\gone\\cli.js\" %*\r\n\"" + node + "\" \"" + cli + "\" -x %*\r\n");
             s.addFile(node);
             s.addFile(cli);
         },
         shim, ProgramLaunch{node, {cli, "-x"}, {}}},
        {"a missing program by its full path is broken",
         [&](MemoryWindowsSystem &s) { s.addFile(shim, "\"C:\\gone\\agent.exe\" %*"); }, shim,
         LaunchFailure{LaunchFailureKind::broken, shim, "C:\\gone\\agent.exe", 0}},
        {"a bare name that is not found", [&](MemoryWindowsSystem &s) { s.addFile(shim, "bun x %*"); }, shim,
         LaunchFailure{LaunchFailureKind::broken, shim, "bun", 0}},
        {"a file that cannot be read",
         [&](MemoryWindowsSystem &s) {
             // The file exists but its text cannot be read, so the shim is named both as the file
             // at fault and as what is missing.
             s.addFile(shim, "x");
             s.makeUnreadable(shim);
         },
         shim, LaunchFailure{LaunchFailureKind::broken, shim, shim, 0}},
        {"no line runs anything", [&](MemoryWindowsSystem &s) { s.addFile(shim, "@echo off\r\nrem nothing\r\n"); },
         shim, LaunchFailure{LaunchFailureKind::commandFile, shim, {}, 0}},
        {"NODE_PATH as the file sets it",
         [&](MemoryWindowsSystem &s) {
             // %~dp0 already ends in a backslash, so "%~dp0lib" gives the lib folder inside the
             // npm folder. The assignment is returned with the launch as a variable to set.
             s.addFile(shim, "@SET NODE_PATH=%~dp0lib\r\n\"" + node + "\" \"" + cli + "\" %*\r\n");
             s.addFile(node);
             s.addFile(cli);
         },
         shim, ProgramLaunch{node, {cli}, {{"NODE_PATH", npm + "\\lib"}}}},
    };
    runCases(cases);
}

// Sets the limit on command files that start each other, and shows how a failure inside one of
// them is passed up.
TEST(WindowsLaunch, CommandFilesNestFourDeepAndNoMore)
{
    const QString tool = QStringLiteral("C:\\bin\\tool.exe");
    // level0.cmd starts level1.cmd ... the last one starts the program.
    const auto chain = [&](int files) {
        // Copies what it uses, because the count is a parameter of the outer lambda and is gone by
        // the time a row runs its set-up.
        return [=](MemoryWindowsSystem &s) {
            for (int level = 0; level < files; ++level) {
                // With four files, level0 to level2 each start the next one and level3 starts the
                // tool.
                const QString next = level + 1 < files ? QStringLiteral("\"C:\\chain\\level%1.cmd\" %*").arg(level + 1)
                                                       : "\"" + tool + "\" %*";
                s.addFile(QStringLiteral("C:\\chain\\level%1.cmd").arg(level), next);
            }
            s.addFile(tool);
        };
    };
    // With five files, the line in level3.cmd that starts level4.cmd is passed over. No other line
    // is left in that file, so the failure names level3.cmd as a command file that runs nothing,
    // although the tool exists at the end of the chain.
    const std::vector<Case> cases = {
        {"four files", chain(4), "C:\\chain\\level0.cmd", ProgramLaunch{tool, {}, {}}},
        {"a fifth is skipped", chain(5), "C:\\chain\\level0.cmd",
         LaunchFailure{LaunchFailureKind::commandFile, "C:\\chain\\level3.cmd", {}, 0}},
        {"a nested problem ends it all",
         [](MemoryWindowsSystem &s) {
             // The second line would start a program that exists, but the failure from the nested
             // file ends the search before it is reached. The failure names inner.cmd, where the
             // missing program is written, and not the file that was asked for.
             s.addFile("C:\\chain\\outer.cmd", "\"C:\\chain\\inner.cmd\" %*\r\n\"C:\\bin\\tool.exe\" %*");
             s.addFile("C:\\chain\\inner.cmd", "\"C:\\gone.exe\" %*");
             s.addFile("C:\\bin\\tool.exe");
         },
         "C:\\chain\\outer.cmd", LaunchFailure{LaunchFailureKind::broken, "C:\\chain\\inner.cmd", "C:\\gone.exe", 0}},
    };
    runCases(cases);
}

// Here the script is not read for its commands: the fake file is empty, and node and index.js are
// looked for around it by name.
TEST(WindowsLaunch, CursorAgentShimFindsItsNode)
{
    const QString local = QStringLiteral("C:\\Users\\ann\\AppData\\Local");
    const QString folder = local + QStringLiteral("\\cursor-agent");
    const QString script = folder + QStringLiteral("\\cursor-agent.ps1");
    const QString command = folder + QStringLiteral("\\cursor-agent.cmd");
    const QString versions = folder + QStringLiteral("\\versions");
    // Each row calls this first. It puts the script in place and sets LOCALAPPDATA, from which the
    // cache folder below is derived.
    const auto withLocal = [&](MemoryWindowsSystem &s) {
        s.setEnvironment("LOCALAPPDATA", local);
        s.addFile(script);
    };
    const std::map<QString, QString> cache = {{"NODE_COMPILE_CACHE", local + "\\cursor-compile-cache"}};
    // The variables a launch should carry. The name the shim was called by is always among them,
    // and the cache folder is left out on request.
    const auto environment = [&](const QString &invokedAs, bool withCache = true) {
        std::map<QString, QString> values = {{"CURSOR_INVOKED_AS", invokedAs}};
        if (withCache)
            values.insert(cache.begin(), cache.end());
        return values;
    };
    const std::vector<Case> cases = {
        {"node beside the script, versions not read",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             s.addFile(folder + "\\node.exe");
             s.addFile(folder + "\\index.js");
             // A dated version is present as well, so the row would fail if the versions folder
             // came before the node beside the script.
             s.addFolder(versions + "\\2025.09.01-aaaa");
         },
         script, ProgramLaunch{folder + "\\node.exe", {folder + "\\index.js"}, environment("cursor-agent.ps1")}},
        {"the newest dated version: a time part is newer than none",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             // Every folder gets both files, so the names alone decide. "2025.09.01-03-00-00-bbbb"
             // beats "2025.09.01-aaaa" on the same date through its time part. "2026.01.01-XYZ"
             // has the latest date but does not fit the pattern, and neither does "latest".
             for (const char *name :
                  {"2025.09.01-aaaa", "2025.09.01-03-00-00-bbbb", "2025.08.30-cccc", "latest", "2026.01.01-XYZ"}) {
                 s.addFile(versions + "\\" + name + "\\node.exe");
                 s.addFile(versions + "\\" + name + "\\index.js");
             }
         },
         script,
         ProgramLaunch{versions + "\\2025.09.01-03-00-00-bbbb\\node.exe",
                       {versions + "\\2025.09.01-03-00-00-bbbb\\index.js"},
                       environment("cursor-agent.ps1")}},
        {"a compile cache already set is left alone",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             // With the variable already set, the launch carries no cache entry of its own.
             s.setEnvironment("NODE_COMPILE_CACHE", "C:\\cache");
             s.addFile(folder + "\\node.exe");
             s.addFile(folder + "\\index.js");
         },
         script, ProgramLaunch{folder + "\\node.exe", {folder + "\\index.js"}, environment("cursor-agent.ps1", false)}},
        {"no version that fits",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             // The folder can be listed but holds no dated name, and the failure is the same as
             // with no versions folder at all.
             s.addFolder(versions + "\\latest");
         },
         script, LaunchFailure{LaunchFailureKind::broken, script, versions, 0}},
        {"no versions folder", withLocal, script, LaunchFailure{LaunchFailureKind::broken, script, versions, 0}},
        {"index.js missing",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             s.addFile(folder + "\\node.exe");
         },
         script, LaunchFailure{LaunchFailureKind::broken, script, folder + "\\index.js", 0}},
        {"the command file's PowerShell line, named as the command file",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             // The PowerShell line leads to the same script, yet the launch reports the name of
             // the command file, since that is what was called.
             s.addFile(command, "@powershell -NoProfile -ExecutionPolicy Bypass -File \"%~dp0cursor-agent.ps1\" %*");
             s.addFile(folder + "\\node.exe");
             s.addFile(folder + "\\index.js");
         },
         command, ProgramLaunch{folder + "\\node.exe", {folder + "\\index.js"}, environment("cursor-agent.cmd")}},
        {"a PowerShell line of another script is passed over",
         [&](MemoryWindowsSystem &s) {
             withLocal(s);
             // The first line runs a different script and the second names none, so neither counts
             // and the file is left without a usable line.
             s.addFile(command, "pwsh -File \"%~dp0other.ps1\" %*\r\npwsh -NoLogo %*");
         },
         command, LaunchFailure{LaunchFailureKind::commandFile, command, {}, 0}},
    };
    runCases(cases);

    // "agent.ps1" is the same shim under its short name; without LOCALAPPDATA there is no cache.
    MemoryWindowsSystem system = computer();
    system.addFile("D:\\cursor\\node.exe");
    system.addFile("D:\\cursor\\index.js");
    // The script itself was not added, so its name is enough here. "Agent.ps1" is accepted in
    // spite of its capital, and the invoked name is passed on as given.
    EXPECT_EQ(windows::resolveCursorAgentShim(system, "D:\\cursor\\Agent.ps1", "agent.ps1"),
              LaunchResult(ProgramLaunch{
                  "D:\\cursor\\node.exe", {"D:\\cursor\\index.js"}, {{"CURSOR_INVOKED_AS", "agent.ps1"}}}));
    // The folder holds node.exe and index.js, so it is the name that rules this script out. An
    // empty result means "not the shim", which is different from a failure.
    EXPECT_EQ(windows::resolveCursorAgentShim(system, "D:\\cursor\\install.ps1", "install.ps1"), std::nullopt);
}
