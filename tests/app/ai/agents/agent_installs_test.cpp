// Version order, the newest version folder, and where agents are found beyond the PATH.

#include "app/ai/agents/agent_installs.h"
#include "app/ai/agents/agent_versions.h"
#include "tests/app/ai/agents/fake_agent.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Checks how version names are ranked and how that ranking picks a program when several versions
// are installed. Real files and folders are made in temporary directories, because the lookups
// tell files from folders on disk. The environment is passed in as a function for
// findAgentInstalls, while resolveAgentExecutable is steered through variables set on the fake.
// The later tests build on the earlier ones: comparing names, then picking a folder, then finding
// claude's own versions, then resolving a path.
void makeFile(const QString &path, bool executable = true)
{
    // QFile creates no missing folders, so the parents have to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Answers every name with nothing, so variables of the test machine such as XDG_DATA_HOME cannot
// change the result.
EnvironmentValue noVariables()
{
    return [](const QString &) { return std::optional<QString>(); };
}

} // namespace

TEST(AgentVersions, OrderPartByPartNumbersAsNumbers)
{
    struct Case
    {
        QString left;
        QString right;
        int order;
    };
    // Parts are split at dots, "-" and "+". When one name runs out first, the longer one is
    // higher, so "1.0.0-beta" beats "1.0.0", unlike in semantic versioning. Leading zeros do not
    // count: "05" equals "5", and then 31 beats 30. The twenty-digit parts exceed 64 bits, so
    // converting them to integers would lose the difference between ...99 and ...98.
    const std::vector<Case> cases = {
        {"2.0.10", "2.0.9", 1},
        {"1.0", "1.0.1", -1},
        {"1.0.0-beta", "1.0.0", 1},
        {"1.0.0", "1.0.0", 0},
        {"1.0.0-beta", "1.0.0-alpha", 1},
        {"1.0+build.2", "1.0+build.10", -1},
        {"1.10", "1.9a", -1}, // "9a" is no number: "10" and "9a" compare by character codes
        {"007", "7", 0},
        {"99999999999999999999.1", "99999999999999999998.9", 1},
        {"2024.05.31", "2024.5.30", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.left + " against " + c.right).toStdString());
        EXPECT_EQ(compareVersionNames(c.left, c.right), c.order);
        // Swapping the sides must flip the sign, and equal names stay 0.
        EXPECT_EQ(compareVersionNames(c.right, c.left), -c.order);
    }
    // "v2.0" is passed over although it contains digits; compared by character codes, its "v2"
    // would have beaten "1".
    EXPECT_EQ(highestVersionName({"1.0.9", "latest", "1.0.10", "", "v2.0"}), QStringLiteral("1.0.10"));
    EXPECT_EQ(highestVersionName({"latest", "beta"}), std::nullopt);
}

TEST(AgentVersions, NewestFolderIgnoresFilesAndNamesWithoutADigit)
{
    QTemporaryDir root;
    for (const char *name : {"1.0.9", "1.0.10", "latest"})
        QDir(root.path()).mkpath(name);
    makeFile(root.filePath("9.9.9")); // a file, not a folder
    // 9.9.9 would win by number but is a file, so 1.0.10 is the answer. An empty folder and a
    // missing one both give nothing, as the next two checks show.
    EXPECT_EQ(newestVersionFolder(root.path()), root.filePath("1.0.10"));
    EXPECT_EQ(newestVersionFolder(root.filePath("latest")), std::nullopt);
    EXPECT_EQ(newestVersionFolder(root.filePath("missing")), std::nullopt);
}

TEST(AgentInstalls, ClaudeIsFoundAmongItsOwnVersionsWhenNotOnThePath)
{
    QTemporaryDir home;
    const QString versions = home.filePath(".local/share/claude/versions");
    for (const char *name : {"2.1.9", "2.1.10", "latest"})
        makeFile(QDir(versions).filePath(name));
    QDir(versions).mkpath("3.0.0"); // a folder is no program
    // Here each version is an executable file named after its number, and only the highest is
    // returned, not every one found.
    EXPECT_EQ(findAgentInstalls("claude", home.path(), noVariables()), QStringList{versions + "/2.1.10"});

    QTemporaryDir data;
    makeFile(data.filePath("claude/versions/1.0.0"));
    // XDG_DATA_HOME takes the place of .local/share under the home folder: 1.0.0 is returned
    // although the home folder still holds 2.1.10.
    const EnvironmentValue withDataHome = [&](const QString &name) {
        return name == "XDG_DATA_HOME" ? std::optional<QString>(data.path()) : std::nullopt;
    };
    EXPECT_EQ(findAgentInstalls("claude", home.path(), withDataHome),
              QStringList{data.filePath("claude/versions/1.0.0")});
    // The other agents install into folders that are searched already.
    for (const char *program : {"codex", "opencode", "cursor-agent"})
        EXPECT_TRUE(findAgentInstalls(program, home.path(), noVariables()).isEmpty()) << program;
}

TEST(AgentInstalls, AnExplicitPathDecidesAlone)
{
    FakeAgent onPath(QStringLiteral("claude"));
    onPath.set("PATH", onPath.folder().toUtf8());
    // HOME leads into the fake's temporary folder, so the versions made further down are the ones
    // found, not those of the user running the test.
    onPath.set("HOME", onPath.tempPath().toUtf8());
    onPath.set("XDG_DATA_HOME", std::nullopt);
    QTemporaryDir other;
    const QString quoted = other.filePath("my agent/claude");
    makeFile(quoted);
    struct Case
    {
        const char *label;
        QString explicitPath;
        std::optional<QString> found;
    };
    // Blanks alone count as no path. A pair of quotes is removed after trimming, but a lone quote
    // is kept and read as a path. A given path that leads to no program yields nothing; there is
    // no fall back to the claude on the PATH.
    const std::vector<Case> cases = {
        {"none: by name on the PATH", "  ", onPath.program()},
        {"a path that does not exist, though one is on the PATH", other.filePath("gone"), std::nullopt},
        {"in double quotes with blanks around", "  \"" + quoted + "\" ", quoted},
        {"a folder is no program", other.path(), std::nullopt},
        {"a lone quote stays", "\"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(resolveAgentExecutable("claude", c.explicitPath), c.found);
    }

    // Off the PATH: the newest of claude's own versions.
    onPath.set("PATH", other.filePath("empty").toUtf8());
    // The fake itself must go too, so that only claude's version folder can supply the program.
    QFile::remove(onPath.program());
    const QString installed = onPath.tempPath() + "/.local/share/claude/versions/2.1.10";
    makeFile(installed);
    makeFile(onPath.tempPath() + "/.local/share/claude/versions/2.1.9");
    EXPECT_EQ(resolveAgentExecutable("claude"), installed);
    EXPECT_EQ(resolveAgentExecutable("codex"), std::nullopt);
}
