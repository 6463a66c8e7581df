/*
 * Checks how a command becomes a program to start, or a failure of a certain kind, using small
 * files in a temporary folder. The ProgramFolder fixture writes the files; the tests pass its
 * folders to the search and compare whole results. Other tests cover the size limits of a command
 * line and the choice of the newest dated version name, which need no files. The last test changes
 * PATH for the whole test process and puts it back at its end.
 */
#include "platform/desktop/launch/process_runner.h"
#include "platform/desktop/launch/program_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorvel::launch;

namespace {

// A folder of small files that look like programs, scripts and mistakes.
class ProgramFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folders are made before the files, because opening a file for writing does not
        // create its parents.
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath("bin");
        QDir(m_root.path()).mkpath("other");
        QDir(m_root.path()).mkpath("module/tools");
        // Folders usually have the execute bit as well, so a search that looked at the bit alone
        // would take this one for a program.
        QDir(m_root.path()).mkpath("bin/folder-named-tool");
        write("bin/tool", "#!/bin/sh\necho hi\n", true);
        write("other/tool", "#!/bin/sh\necho other\n", true);
        write("bin/plain", "not a program\n", false);
        // There is no python3 in these folders, so a request for python3 has to fall back to this
        // file.
        write("bin/python", "#!/bin/sh\n", true);
        write("bin/nodejs-script", "#!/usr/bin/env node\nconsole.log(1)\n", true);
        // Both this file and the next are executable but name an interpreter that is not there,
        // one by its path and one through env.
        write("bin/lost-interpreter", "#!/opt/nowhere/bin/interp\n", true);
        write("bin/env-missing", "#!/usr/bin/env no-such-interpreter-xyz\n", true);
        write("module/tools/run.sh", "#!/bin/sh\n", true);
        // Executable on purpose: the refusal of .cmd and .ps1 must come from the kind of file, not
        // from a missing permission.
        write("module/setup.cmd", "@node x.js %*\n", true);
        write("module/run.ps1", "Write-Host 1\n", true);
        QFile::link(m_root.filePath("bin/nothing-here"), m_root.filePath("bin/dangling"));
    }

    // Writes one file and then sets its permissions outright, for the owner alone. A failed ASSERT
    // leaves only this function, but the failure is fatal, so the test body does not run after
    // SetUp.
    void write(const QString &relative, const QByteArray &content, bool executable)
    {
        QFile file(m_root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
    }

    // Cleaned, so that it compares equal to the paths the search gives back.
    QString path(const QString &relative) const { return QDir::cleanPath(m_root.filePath(relative)); }
    QStringList folders() const { return {path("bin"), path("other")}; }

    QTemporaryDir m_root;
};

TEST_F(ProgramFolder, SearchFoldersKeepOrderWithoutRepeats)
{
    // The empty entry and the repeats vanish and the first place of each folder counts: /a, /b,
    // then /c. The system folders follow even though nobody asked for them.
    const QStringList found = searchFolders("/a:/b::/a", {"/c", "/b"});
    EXPECT_EQ(found.mid(0, 3), (QStringList{"/a", "/b", "/c"}));
    EXPECT_TRUE(found.contains("/usr/bin"));
    EXPECT_EQ(found.count("/usr/bin"), 1);
    EXPECT_EQ(findOnPath("tool", folders()), path("bin/tool"));
    // The same name in the other order finds the other file, so the order of the folders decides.
    EXPECT_EQ(findOnPath("tool", {path("other"), path("bin")}), path("other/tool"));
    EXPECT_EQ(findOnPath("plain", folders()), std::nullopt);
    EXPECT_EQ(findOnPath("folder-named-tool", folders()), std::nullopt);
}

TEST_F(ProgramFolder, CommandsResolveOrFailByKind)
{
    struct Case
    {
        QString command;
        LaunchResult expected;
    };
    const QString module = path("module");
    // A name without a slash is looked up in the folders, one with a slash is taken from the
    // module folder. A failure names what was found: bare "setup.cmd" stays as it was given,
    // "./setup.cmd" gives the full path. nodejs-script fails with noNode even on a machine that
    // has node, because only the bin and other folders are searched and neither holds it.
    const Case cases[] = {
        {"tool", ProgramLaunch{path("bin/tool"), {}, {}}},
        {"python3", ProgramLaunch{path("bin/python"), {}, {}}},
        {"tools/run.sh", ProgramLaunch{path("module/tools/run.sh"), {}, {}}},
        {"./tools/run.sh", ProgramLaunch{path("module/tools/run.sh"), {}, {}}},
        {"tools/none.sh", LaunchFailure{LaunchFailureKind::notFound, path("module/tools/none.sh"), {}, 0}},
        {"setup.cmd", LaunchFailure{LaunchFailureKind::commandFile, "setup.cmd", {}, 0}},
        {"./setup.cmd", LaunchFailure{LaunchFailureKind::commandFile, path("module/setup.cmd"), {}, 0}},
        {"./run.ps1", LaunchFailure{LaunchFailureKind::commandFile, path("module/run.ps1"), {}, 0}},
        {"plain", LaunchFailure{LaunchFailureKind::notProgram, path("bin/plain"), {}, 0}},
        {"folder-named-tool", LaunchFailure{LaunchFailureKind::notProgram, path("bin/folder-named-tool"), {}, 0}},
        {"dangling", LaunchFailure{LaunchFailureKind::notProgram, path("bin/dangling"), {}, 0}},
        {"nodejs-script", LaunchFailure{LaunchFailureKind::noNode, path("bin/nodejs-script"), "node", 0}},
        {"lost-interpreter",
         LaunchFailure{LaunchFailureKind::broken, path("bin/lost-interpreter"), "/opt/nowhere/bin/interp", 0}},
        {"env-missing",
         LaunchFailure{LaunchFailureKind::broken, path("bin/env-missing"), "no-such-interpreter-xyz", 0}},
        {"no-such-program", LaunchFailure{LaunchFailureKind::notFound, "no-such-program", {}, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolveLaunch(c.command, module, folders()), c.expected) << c.command.toStdString();
    // python finds python3 when only that one is there.
    const QStringList system = searchFolders("/usr/bin:/bin");
    // Uses the Python of the machine. Its file may go by either name, so only the word python is
    // checked.
    auto python = resolveLaunch("python", module, system);
    ASSERT_TRUE(std::holds_alternative<ProgramLaunch>(python));
    EXPECT_TRUE(std::get<ProgramLaunch>(python).program.contains("python"));
    EXPECT_EQ(pythonCandidates("python"), (QStringList{"python", "python3"}));
    EXPECT_EQ(pythonCandidates("node"), (QStringList{"node"}));
}

TEST(CommandLine, ArgumentsAndEnvironmentFitTheSystemLimits)
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/home/x");
    // One byte below maxArgumentBytes is the longest that fits, which leaves room for the zero
    // byte that ends the argument.
    EXPECT_TRUE(commandLineFits("/bin/true", {QString(maxArgumentBytes - 1, 'a')}, environment));
    EXPECT_FALSE(commandLineFits("/bin/true", {QString(maxArgumentBytes, 'a')}, environment));
    // Many arguments that each fit still may not fit together.
    const qint64 count = systemArgumentLimit() / 100000 + 2;
    QStringList many;
    for (qint64 i = 0; i < count; ++i)
        many << QString(100000, 'b');
    EXPECT_FALSE(commandLineFits("/bin/true", many, environment));
    // So may the environment, which shares the room.
    QProcessEnvironment large = environment;
    // The value alone is as long as the whole limit, so not even a command without arguments fits.
    large.insert("LARGE", QString(systemArgumentLimit(), 'e'));
    EXPECT_TRUE(commandLineFits("/bin/true", {}, environment));
    EXPECT_FALSE(commandLineFits("/bin/true", {}, large));
    // Multi-byte characters count by their bytes.
    EXPECT_FALSE(commandLineFits("/bin/true", {QString(maxArgumentBytes / 2, QChar(0x00e9))}, environment));
    // An argument of one byte under the limit fits and one byte more does not, whatever
    // its characters take in UTF-8 (a lone surrogate is sent as "?").
    struct Width
    {
        const char *label;
        QString character;
        int bytes;
    };
    const std::vector<Width> widths = {{"two bytes", QString(QChar(0x00e9)), 2},
                                       {"three bytes", QString(QChar(0x20ac)), 3},
                                       {"a surrogate pair", QString::fromUtf8("\xF0\x9F\x98\x80"), 4},
                                       {"a lone surrogate", QString(QChar(0xd800)), 1}};
    for (const Width &width : widths) {
        SCOPED_TRACE(width.label);
        // Fills the argument to exactly one byte under the limit. If that were 10 bytes, a
        // three-byte character would go in 3 times and one "a" would fill the rest.
        const qint64 count = (maxArgumentBytes - 1) / width.bytes;
        const QString under =
            width.character.repeated(count) + QString((maxArgumentBytes - 1) - count * width.bytes, 'a');
        // Makes sure that the byte widths in the table match what Qt really encodes before the
        // limit is judged by them.
        ASSERT_EQ(under.toUtf8().size(), maxArgumentBytes - 1);
        EXPECT_TRUE(commandLineFits("/bin/true", {under}, environment));
        EXPECT_FALSE(commandLineFits("/bin/true", {under + 'a'}, environment));
    }
}

TEST(VersionFolders, NewestByDateThenTime)
{
    struct Case
    {
        QStringList names;
        std::optional<QString> newest;
    };
    // The parts of a date compare as numbers, so 2024.5.31 and 2024.05.31 are the same day. In the
    // first case the name with a time then wins; in the second nothing decides and the one listed
    // first is the result. A name without a date, or with capital letters after it, does not
    // count.
    const Case cases[] = {
        {{"2024.5.31-ab12", "2024.05.31-00-00-01-ff", "2023.12.31-1"}, "2024.05.31-00-00-01-ff"},
        {{"2024.5.31-ab12", "2024.05.31-ab13"}, "2024.5.31-ab12"},
        {{"latest", "2024.1.1-AB"}, std::nullopt},
        {{}, std::nullopt},
        {{"word", "2022.1.2-0"}, "2022.1.2-0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(newestDatedVersion(c.names), c.newest) << c.names.join(",").toStdString();
}

} // namespace

// The runner reads PATH at each question: a tool that appears in a folder
// added to PATH after the runner was made is found, and the install places
// come after PATH.
TEST_F(ProgramFolder, RunnerFollowsThePathOfTheMoment)
{
    // PATH belongs to the whole process, so the old value is kept for the last line.
    const QByteArray previous = qgetenv("PATH");
    qputenv("PATH", "/usr/bin:/bin");
    // Built once and used for both questions, so a new answer can come only from the changed PATH.
    const ProcessRunner runner({path("other")});
    const auto before = runner.resolve("tool", path("module"));
    ASSERT_TRUE(std::holds_alternative<ProgramLaunch>(before));
    EXPECT_EQ(std::get<ProgramLaunch>(before).program, path("other/tool")) << "found in the install place";

    // Now both places offer the tool, so the answer also shows which of them is asked first.
    qputenv("PATH", (path("bin") + ":/usr/bin").toLocal8Bit());
    const auto after = runner.resolve("tool", path("module"));
    ASSERT_TRUE(std::holds_alternative<ProgramLaunch>(after));
    EXPECT_EQ(std::get<ProgramLaunch>(after).program, path("bin/tool")) << "PATH comes before the install places";
    EXPECT_EQ(runner.searchFolders().indexOf(path("bin")), 0);
    qputenv("PATH", previous);
}
