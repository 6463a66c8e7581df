// Where agents sit on Windows outside the search folders, on an in-memory computer.

#include "app/ai/agents/windows/windows_installs.h"
#include "tests/app/ai/agents/windows/memory_windows_system.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString roaming = QStringLiteral("C:\\Users\\ann\\AppData\\Roaming");
const QString local = QStringLiteral("C:\\Users\\ann\\AppData\\Local");

} // namespace

// Covers the desktop app's own folder, then the copies inside store packages, then folders that
// cannot be listed.
TEST(WindowsInstalls, ClaudeInsideTheDesktopAppAndItsStorePackages)
{
    MemoryWindowsSystem system;
    system.setEnvironment("APPDATA", roaming);
    system.setEnvironment("LOCALAPPDATA", local);
    // Versions compare by number: 1.0.10 is newer than 1.0.9, though text order says the opposite.
    // "latest" is no version and is passed over.
    for (const char *version : {"1.0.9", "1.0.10", "latest"})
        system.addFolder(roaming + "\\Claude\\claude-code\\" + version);
    const QString packages = local + "\\Packages";
    // Each package gets the same inner folders, so the package's name alone decides. "MyClaude_x"
    // contains the word and still does not count.
    for (const char *package : {"anthropic.claude_abc", "Claude_pzs8sxrjxfjjc", "MyClaude_x", "Other"}) {
        system.addFolder(packages + "\\" + package + "\\LocalCache\\Roaming\\Claude\\claude-code\\2.1.0");
    }
    EXPECT_EQ(windows::claudePackageFolders(system, local),
              (QStringList{packages + "\\anthropic.claude_abc", packages + "\\Claude_pzs8sxrjxfjjc"}));
    // No claude.exe was added to this computer: the result lists where the program would be, and
    // its existence is not checked here.
    EXPECT_EQ(windows::findAgentInstalls(system, "claude"),
              (QStringList{
                  roaming + "\\Claude\\claude-code\\1.0.10\\claude.exe",
                  packages + "\\anthropic.claude_abc\\LocalCache\\Roaming\\Claude\\claude-code\\2.1.0\\claude.exe",
                  packages + "\\Claude_pzs8sxrjxfjjc\\LocalCache\\Roaming\\Claude\\claude-code\\2.1.0\\claude.exe"}));

    // Folders that cannot be listed give nothing.
    system.makeUnreadable(packages);
    EXPECT_TRUE(windows::claudePackageFolders(system, local).isEmpty());
    EXPECT_EQ(windows::newestVersionFolder(system, roaming + "\\Claude\\missing"), std::nullopt);
    EXPECT_TRUE(windows::findAgentInstalls(MemoryWindowsSystem(), "claude").isEmpty());
}

// With nothing but LOCALAPPDATA set, the places for codex are still listed, as candidates in a
// fixed order.
TEST(WindowsInstalls, CodexInTheAppsAndCursorAgentInItsFolder)
{
    MemoryWindowsSystem system;
    system.setEnvironment("LOCALAPPDATA", local);
    const QStringList codex = windows::findAgentInstalls(system, "codex");
    // Has to stop the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(codex.size(), 15);
    EXPECT_EQ(codex.first(), local + "\\Programs\\ChatGPT\\resources\\codex-cli\\bin\\codex.exe");
    EXPECT_EQ(codex[4], local + "\\Programs\\ChatGPT\\codex.exe");
    EXPECT_EQ(codex[7], local + "\\Programs\\Codex\\app\\resources\\codex.exe");
    EXPECT_EQ(codex.last(), local + "\\Programs\\OpenAI\\Codex\\codex.exe");
    EXPECT_EQ(windows::findAgentInstalls(system, "cursor-agent"),
              QStringList{local + "\\cursor-agent\\cursor-agent.cmd"});
    // An agent without such places gives an empty list, and so does codex when LOCALAPPDATA is
    // missing.
    EXPECT_TRUE(windows::findAgentInstalls(system, "opencode").isEmpty());
    EXPECT_TRUE(windows::findAgentInstalls(MemoryWindowsSystem(), "codex").isEmpty());
}
