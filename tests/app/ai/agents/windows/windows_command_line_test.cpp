// The sign-in command shown on Windows, over an in-memory registry PATH.

#include "app/ai/agents/windows/windows_command_line.h"
#include "tests/app/ai/agents/windows/memory_windows_system.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// A program is shown by its short name when the registry's PATH leads to it, and otherwise by its
// full path in PowerShell's call form.
TEST(WindowsCommandLine, ByNameOnlyWhenTheRegistryPathFindsIt)
{
    MemoryWindowsSystem system;
    // The second folder holds a reference, so the row for Claude.EXE matches only after
    // %USERPROFILE% has become C:\Users\ann.
    system.setRegistry(windows::RegistryRoot::currentUser, "Environment", "Path",
                       "C:\\Users\\ann\\AppData\\Roaming\\npm;%USERPROFILE%\\.local\\bin");
    system.setEnvironment("USERPROFILE", "C:\\Users\\ann");
    struct Case
    {
        QString executable;
        QString program;
        QString login;
        QString shown;
    };
    // In the long form the path stands in single quotes, with a quote inside it doubled, as for
    // o'neil. The login text loses its leading program name: "codex login" leaves "login", and
    // "claude" leaves nothing. "login now" does not start with "agent", so it is added whole.
    const std::vector<Case> cases = {
        {"C:\\Users\\ann\\AppData\\Roaming\\npm\\codex.cmd", "codex", "codex login", "codex login"},
        {"c:/users/ANN/.local/bin/Claude.EXE", "claude", "claude", "claude"},
        {"C:\\Users\\ann\\AppData\\Local\\cursor-agent\\cursor-agent.cmd", "cursor-agent", "cursor-agent login",
         "& 'C:\\Users\\ann\\AppData\\Local\\cursor-agent\\cursor-agent.cmd' login"},
        {"C:\\Users\\o'neil\\claude.exe", "claude", "claude", "& 'C:\\Users\\o''neil\\claude.exe'"},
        {"C:\\tools\\opencode.exe", "opencode", "opencode auth login", "& 'C:\\tools\\opencode.exe' auth login"},
        // In a PATH folder, but under another name, or not a program Windows starts by name.
        {"C:\\Users\\ann\\AppData\\Roaming\\npm\\codex-cli.exe", "codex", "codex login",
         "& 'C:\\Users\\ann\\AppData\\Roaming\\npm\\codex-cli.exe' login"},
        {"C:\\Users\\ann\\AppData\\Roaming\\npm\\codex.ps1", "codex", "codex login",
         "& 'C:\\Users\\ann\\AppData\\Roaming\\npm\\codex.ps1' login"},
        {"C:\\x\\agent.exe", "agent", "login now", "& 'C:\\x\\agent.exe' login now"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windows::agentCommandLine(system, c.executable, c.program, c.login), c.shown)
            << c.executable.toStdString();
}
