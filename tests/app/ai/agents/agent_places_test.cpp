// Where agent programs are looked for, and the command line shown to the user.

#include "app/ai/agents/agent_command_line.h"
#include "app/ai/agents/agent_places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;

namespace {

// Checks the ordered list of folders searched for agent programs and the command line shown for a
// program that was found. Both depend on the PATH: its folders come first in the search, and a
// program is shown by its bare name only if the PATH leads to that same file. The environment is a
// function over a map, so variables of the test machine play no part.
EnvironmentValue environmentOf(std::map<QString, QString> values)
{
    // The map is captured by copy because the returned function outlives the parameter.
    return [values](const QString &name) -> std::optional<QString> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
    };
}

} // namespace

TEST(AgentPlaces, FollowThePathWithTheInstallersPlacesEachFolderOnce)
{
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    // The folder has to exist, or the link could not be resolved to it and the repeat would go
    // unnoticed.
    QDir().mkpath(real);
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(real, link));

    struct Case
    {
        const char *label;
        QString path;
        std::map<QString, QString> environment;
        QStringList expected;
    };
    const QString h = QStringLiteral("/home/u");
    // On a merged-/usr system /bin is /usr/bin and appears once.
    const bool binIsUsrBin = QFileInfo(QStringLiteral("/bin")).canonicalFilePath() == QStringLiteral("/usr/bin");
    const QStringList fixedTail =
        binIsUsrBin ? QStringList{"/usr/local/bin", "/usr/bin"} : QStringList{"/usr/local/bin", "/usr/bin", "/bin"};
    // These follow the PATH folders in each case, whatever the variables say. They are expected
    // although nothing creates them, so folders are listed without having to exist.
    const QStringList homePlaces = {h + "/.local/bin", h + "/.codex/bin", h + "/.codex/packages/standalone/current/bin",
                                    h + "/.claude/local", h + "/.opencode/bin"};
    // PNPM_HOME and NVM_BIN add a folder only when set, and their values are used as they are,
    // after trimming. VOLTA_HOME gets "/bin" added and replaces the default under the home folder.
    // In the last case the empty entry is dropped, the link counts as the folder it leads to, and
    // "/usr/bin/" equals "/usr/bin". The first place wins, so /usr/bin stays near the front and is
    // missing from the tail.
    const std::vector<Case> cases = {
        {"plain",
         "/opt/x",
         {},
         QStringList{"/opt/x"} + homePlaces + QStringList{h + "/.volta/bin", h + "/.bun/bin", h + "/.npm-global/bin"} +
             fixedTail},
        {"variables",
         "",
         {{"PNPM_HOME", " /p "}, {"VOLTA_HOME", "/v"}, {"NVM_BIN", "/n/bin"}},
         homePlaces + QStringList{"/p", "/v/bin", h + "/.bun/bin", "/n/bin", h + "/.npm-global/bin"} + fixedTail},
        {"blanks, repeats and a link to a folder already there",
         " " + real + " ::" + link + ":/usr/bin:/usr/bin/",
         {},
         QStringList{real, "/usr/bin"} + homePlaces +
             QStringList{h + "/.volta/bin", h + "/.bun/bin", h + "/.npm-global/bin", "/usr/local/bin"} +
             (binIsUsrBin ? QStringList() : QStringList{"/bin"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(agentSearchFolders(c.path, h, environmentOf(c.environment)), c.expected);
    }
}

TEST(AgentCommandLine, BareNameOnlyWhenThePathFindsThatProgram)
{
    QTemporaryDir root;
    const auto program = [&root](const QString &folder, const QString &name) {
        QDir().mkpath(root.filePath(folder));
        const QString path = root.filePath(folder + "/" + name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    const QString onPath = program("bin", "claude");
    // Has the same name as the program on the PATH but is another file, so the bare name would
    // start the wrong one.
    const QString shadowed = program("other dir", "claude");
    const QString odd = program("it's here", "codex");
    const QStringList path = {root.filePath("bin")};
    EXPECT_EQ(agentCommandLine(onPath, {"login"}, path), QStringLiteral("claude login"));
    // The full path needs quotes because of the blank in "other dir"; "login" needs none.
    EXPECT_EQ(agentCommandLine(shadowed, {"login"}, path), "'" + shadowed + "' login");
    // A single quote cannot stand inside single quotes in a shell, so the text is closed, an
    // escaped quote added, and the text opened again: it's becomes it'\''s. Each argument is
    // quoted on its own, so "--device auth" stays one argument.
    EXPECT_EQ(agentCommandLine(odd, {"login", "--device auth"}, path),
              "'" + root.filePath("it'\\''s here/codex") + "' login '--device auth'");
    // Without the quotes an empty argument would vanish from the command line.
    EXPECT_EQ(shellQuoted(QString()), QStringLiteral("''"));
}
