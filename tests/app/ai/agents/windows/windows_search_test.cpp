// The Windows search folders read from an in-memory computer: registry PATHs,
// %NAME% references, the agents' install folders and the program search.

#include "app/ai/agents/windows/windows_search.h"
#include "tests/app/ai/agents/windows/memory_windows_system.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using windows::RegistryRoot;

namespace {

// The two registry keys that hold the user's and the machine's variables, each with a "Path" value
// among them.
const QString userKey = QStringLiteral("Environment");
const QString machineKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");

// A computer whose variables refer to each other, shared by the two tests below. SHARED exists
// under both roots with different values to show which one is read first.
MemoryWindowsSystem referencesComputer()
{
    MemoryWindowsSystem system;
    system.setEnvironment("USERPROFILE", "C:\\Users\\ann");
    system.setRegistry(RegistryRoot::currentUser, userKey, "TOOLS", "%USERPROFILE%\\tools");
    system.setRegistry(RegistryRoot::currentUser, userKey, "SHARED", "U:\\user");
    system.setRegistry(RegistryRoot::localMachine, machineKey, "SHARED", "M:\\machine");
    system.setRegistry(RegistryRoot::localMachine, machineKey, "MACHINEVAR", "M:\\m");
    // A to D: the fourth value is put in as it stands.
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, const char *>>{{"A", "%B%"},
                                                                                                  {"B", "%C%"},
                                                                                                  {"C", "%D%"},
                                                                                                  {"D", "D:\\plain"},
                                                                                                  {"A2", "%B2%"},
                                                                                                  {"B2", "%C2%"},
                                                                                                  {"C2", "%D2%"},
                                                                                                  {"D2", "%E2%\\x"},
                                                                                                  {"E2", "E:\\e"}})
        system.setRegistry(RegistryRoot::currentUser, userKey, name, value);
    return system;
}

} // namespace

// Feeds single texts through the expansion, including ones that merely look like references.
TEST(WindowsSearch, ReferencesExpandThreeLevelsDeepFromRegistryThenEnvironment)
{
    const MemoryWindowsSystem system = referencesComputer();
    struct Case
    {
        QString text;
        QString expanded;
    };
    // %A% passes through B and C and ends at D's value, "D:\plain". %A2% takes the same path to
    // D2, whose value "%E2%\x" is put in without another look, so the reference stays although E2
    // is set. Unknown names, a lone percent sign, "%%" and a name with a semicolon in it are left
    // as they were.
    const std::vector<Case> cases = {
        {"%USERPROFILE%\\bin", "C:\\Users\\ann\\bin"}, // no registry value: the process's variable
        {"%userprofile%\\bin", "C:\\Users\\ann\\bin"},
        {"%TOOLS%\\x", "C:\\Users\\ann\\tools\\x"},
        {"%SHARED%", "U:\\user"}, // the user's value before the machine's
        {"%MACHINEVAR%;%SHARED%", "M:\\m;U:\\user"},
        {"%NOPE%\\bin", "%NOPE%\\bin"},
        {"%A%", "D:\\plain"},
        {"%A2%", "%E2%\\x"},
        {"100%", "100%"},
        {"%a;b%", "%a;b%"},
        {"%%", "%%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windows::expandEnvReferences(system, c.text), c.expanded) << c.text.toStdString();
}

TEST(WindowsSearch, RegistryPathsKeepOnlyFoldersThatResolve)
{
    MemoryWindowsSystem system = referencesComputer();
    // Entries are trimmed and blank ones dropped. "%NOPE%\x" still holds a reference after
    // expansion, so it is dropped too.
    system.setRegistry(RegistryRoot::localMachine, machineKey, "Path", "C:\\Windows; %MACHINEVAR%\\bin ; ;%NOPE%\\x");
    // %A2% expands to "%E2%\x" and is dropped for the same reason, while %A% gives "D:\plain". The
    // machine's folders come before the user's in the result.
    system.setRegistry(RegistryRoot::currentUser, userKey, "Path", "%USERPROFILE%\\.local\\bin;%A2%;%A%");
    EXPECT_EQ(windows::registryPathFolders(system),
              (QStringList{"C:\\Windows", "M:\\m\\bin", "C:\\Users\\ann\\.local\\bin", "D:\\plain"}));
    EXPECT_TRUE(windows::registryPathFolders(MemoryWindowsSystem()).isEmpty());

    // A read that fails for another reason than a missing value ends the search.
    struct Case
    {
        const char *label;
        RegistryRoot root;
        QString key;
        QString value;
        qint64 code;
        quint32 hresult;
    };
    // The result code is 0x80070000 with the low 16 bits of the error: 5 gives 0x80070005, and
    // 0x1234567 keeps just 0x4567. In the second row the machine does have a MACHINEVAR, but the
    // user's key is read first and its error is not skipped.
    const std::vector<Case> cases = {
        {"the user's Path", RegistryRoot::currentUser, userKey, "Path", 5, 0x80070005u},
        {"a value a reference needs", RegistryRoot::currentUser, userKey, "MACHINEVAR", 0x1234567, 0x80074567u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Works on a copy, so the error of one row is not there in the next.
        MemoryWindowsSystem failing = system;
        failing.setRegistryError(c.root, c.key, c.value, c.code);
        try {
            windows::searchFolders(failing);
            // Reached just when the search returns normally, which would mean that the error was
            // swallowed.
            ADD_FAILURE() << "no failure";
        } catch (const windows::RegistryError &error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.hresult(), c.hresult);
        }
    }
}

// Checks the whole order: registry, then the process's PATH, then the agents' install folders.
TEST(WindowsSearch, FoldersInOrderEachPlaceOnce)
{
    MemoryWindowsSystem system;
    system.setRegistry(RegistryRoot::localMachine, machineKey, "Path", "C:\\Tools");
    // The first two entries are C:\Tools again in other spellings and are left out. The last one
    // is kept as written here, so the profile's own ".local\bin" does not appear a second time
    // further down.
    system.setEnvironment("Path", "c:\\tools\\;C:/TOOLS/.; D:\\x ;;C:\\Users\\ann\\.LOCAL\\bin");
    system.setEnvironment("USERPROFILE", "C:\\Users\\ann");
    system.setEnvironment("APPDATA", "C:\\Users\\ann\\AppData\\Roaming");
    system.setEnvironment("LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local");
    system.setEnvironment("ProgramFiles", "C:\\Program Files");
    system.setEnvironment("PNPM_HOME", "C:\\pnpm");
    EXPECT_EQ(windows::searchFolders(system),
              (QStringList{"C:\\Tools", "D:\\x", "C:\\Users\\ann\\.LOCAL\\bin", "C:\\Users\\ann\\.codex\\bin",
                           "C:\\Users\\ann\\.codex\\packages\\standalone\\current\\bin",
                           "C:\\Users\\ann\\.claude\\local", "C:\\Users\\ann\\.opencode\\bin",
                           "C:\\Users\\ann\\scoop\\shims", "C:\\Users\\ann\\AppData\\Roaming\\npm",
                           "C:\\Users\\ann\\AppData\\Local\\Programs\\OpenAI\\Codex\\bin",
                           "C:\\Users\\ann\\AppData\\Local\\Microsoft\\WinGet\\Links",
                           "C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps", "C:\\Program Files\\nodejs",
                           "C:\\pnpm", "C:\\Users\\ann\\.volta\\bin", "C:\\Users\\ann\\.bun\\bin"}));
    // With false as the second argument, the WindowsApps folder is left out.
    EXPECT_FALSE(
        windows::searchFolders(system, false).contains("C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps"));

    // No profile: its folders start at the drive's root; VOLTA_HOME moves Volta's.
    MemoryWindowsSystem bare;
    bare.setEnvironment("VOLTA_HOME", "V:\\volta");
    // Folders that hang on APPDATA, LOCALAPPDATA, ProgramFiles or PNPM_HOME are missing altogether
    // when the variable is unset, unlike those of the profile. "V:\volta\bin" takes the place that
    // ".volta\bin" had above.
    EXPECT_EQ(windows::searchFolders(bare),
              (QStringList{"\\.local\\bin", "\\.codex\\bin", "\\.codex\\packages\\standalone\\current\\bin",
                           "\\.claude\\local", "\\.opencode\\bin", "\\scoop\\shims", "V:\\volta\\bin", "\\.bun\\bin"}));
}

// The search goes through the folders for .com and .exe files first, and looks at command files
// after that.
TEST(WindowsSearch, TrueProgramsInEveryFolderBeforeCommandFiles)
{
    MemoryWindowsSystem system;
    system.setEnvironment("PATH", "C:\\first;C:\\second;C:\\last");
    system.setEnvironment("LOCALAPPDATA", "C:\\Users\\ann\\AppData\\Local");
    system.addFile("C:\\first\\claude.cmd");
    // claude.exe lies in the last folder and still wins over claude.cmd in the first.
    system.addFile("C:\\last\\claude.exe");
    system.addFile("C:\\first\\tool.com");
    // Both copies of tool are true programs, so the folder order decides and the .com file in the
    // first folder is found.
    system.addFile("C:\\second\\tool.exe");
    system.addFile("C:\\second\\only.bat");
    // This folder is not on the PATH set above; it joins the search through LOCALAPPDATA.
    system.addFile("C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps\\codex.exe");
    struct Case
    {
        const char *name;
        bool aliases;
        bool trueOnly;
        std::optional<QString> found;
    };
    // "only" exists just as a .bat file, so asking for true programs finds nothing. "codex" lies
    // just in WindowsApps and disappears when that folder is left out.
    const std::vector<Case> cases = {
        {"claude", true, false, "C:\\last\\claude.exe"},
        {"tool", true, false, "C:\\first\\tool.com"},
        {"only", true, false, "C:\\second\\only.bat"},
        {"only", true, true, std::nullopt},
        {"codex", true, false, "C:\\Users\\ann\\AppData\\Local\\Microsoft\\WindowsApps\\codex.exe"},
        {"codex", false, false, std::nullopt},
        {"missing", true, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windows::findProgramOnPath(system, c.name, c.aliases, c.trueOnly), c.found)
            << c.name << " aliases " << c.aliases << " true only " << c.trueOnly;
}
