// Agents' configuration files in a temporary $HOME: what is read, what is written, and
// that nothing of the user's is lost or widened (python3 reads every file back).
#include "app/ai/agent_setup/agent_config.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Runs the readers and writers of the agents' configuration against real files under a temporary
// $HOME. The two row-driven suites put a row's starting bytes, copy them, take the status, write,
// and then judge the result by the program's own reader, by python3 and by the bytes. The single
// tests cover modes, links, failed writes, hostile paths and the exact layout. Paths are derived
// from the process environment, so the fixture's SetUp has to run before a test asks for one.
const QString toolPath = QStringLiteral("/opt/Quorvel/bin/quorvel");

// gtest builds a new object of this fixture for each test, so both folders and the copy counter
// start fresh. Copies go to scratch, so they never stand among the files under test.
class AgentHome : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so nothing is written when the
        // temporary folder could not be made.
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("HOME");
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Claude Desktop's path prefers this variable to $HOME/.config, so an inherited value
        // would lead the tests into the caller's real settings.
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        qputenv("HOME", previousHome);
        if (!previousConfig.isEmpty())
            qputenv("XDG_CONFIG_HOME", previousConfig);
    }

    static void put(const QString &path, const QByteArray &bytes)
    {
        // An agent's folder does not exist yet in a fresh home, so the parents are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncating matters when a test puts the same path twice: a shorter second text must
        // leave no tail of the first. A failed assertion ends this helper, not the test that
        // called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty one, so it is the
    // comparison with non-empty text that proves the file is there.
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static mode_t modeOf(const QString &path)
    {
        // The word struct is needed because a function has the same name. The zeros stay when stat
        // fails, so a missing file shows as mode 0.
        struct stat status
        {};
        ::stat(QFile::encodeName(path).constData(), &status);
        // Drops the file type and keeps the permission bits: a regular file's 0100600 gives 0600.
        // As stat follows links, a link shows the mode of its target.
        return status.st_mode & 07777;
    }
    // python3 reads the file as the agent would; empty when all holds.
    QString readBack(const QString &form, const QString &before, const QString &after, const QString &serversKey,
                     const QString &tool = toolPath)
    {
        QProcess python;
        // The script gets the form, the copy from before the write ("-" for none), the written
        // file, the key of the servers member and the tool path to expect.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral(CHECK_CONFIG_SCRIPT), form, before, after, serversKey, tool});
        // A python3 that could not be started ends here too, since waitForFinished gives false for
        // it as well.
        if (!python.waitForFinished(60000))
            return QStringLiteral("python3 did not end");
        // The exit code is the verdict. Callers compare with an empty string, so the script's
        // error output lands in the test's failure message.
        return python.exitCode() == 0 ? QString() : QString::fromUtf8(python.readAllStandardError());
    }
    QString savedCopy(const QString &path)
    {
        // QFile::copy does not overwrite, so each copy gets its own number: before-1, then
        // before-2.
        const QString copy = scratch.filePath(QStringLiteral("before-%1").arg(++copies));
        if (!QFileInfo::exists(path))
            return QStringLiteral("-");
        // The copy takes the permissions along, which the later comparison of modes relies on.
        QFile::copy(path, copy);
        return copy;
    }

    // Deleted with the fixture object, after TearDown, so HOME no longer points here by then.
    QTemporaryDir home;
    QTemporaryDir scratch;
    QByteArray previousHome;
    QByteArray previousConfig;
    int copies = 0;
};

struct JsonRow
{
    const char *name;
    AgentKind kind;
    std::optional<QByteArray> before; // none: no file
    // When false, the status must carry the note and the writer must throw. Such a row needs a
    // before, because the test dereferences it without a check.
    bool readable = true;
    // The status expected before the write. The right path alone is not enough: the rows with a
    // second argument or with MCP in capitals stay false.
    bool connectedBefore = false;
};

QByteArray manyServers()
{
    QByteArray text = "{\"theme\": \"dark\", \"mcpServers\": {";
    // Gives s0 to s4999, with a comma ahead of every server but the first.
    for (int index = 0; index < 5000; ++index)
        text += (index ? "," : "") + QByteArray("\"s") + QByteArray::number(index) + "\": {\"command\": \"x\"}";
    return text + "}}";
}

// "numbers and texts" holds values that a parse and a new dump could change: 9007199254740993 is
// 2^53 + 1, which a double rounds to 9007199254740992. "opencode by its array" counts as connected
// although it says remote and not enabled, as its command array matches. The outer object is one
// level itself, so 63 arrays inside it make 64 levels, still read, and 64 arrays make 65, refused.
const JsonRow jsonRows[] = {
    {"no file", AgentKind::cursor, std::nullopt},
    {"empty", AgentKind::cursor, QByteArray("")},
    {"blank", AgentKind::gemini, QByteArray(" \n\t\n")},
    {"other members and servers", AgentKind::claudeCode,
     QByteArray(
         R"({"z": 1, "mcpServers": {"a": {"command": "a"}, "quorvel": {"command": "/old/quorvel", "args": ["mcp"]}, "b": {}}, "a": [1, 2]})")},
    {"already connected", AgentKind::windsurf,
     QByteArray(R"({"mcpServers": {"quorvel": {"command": "/opt/Quorvel/bin/quorvel", "args": ["mcp"]}}})"), true,
     true},
    {"two args", AgentKind::cursor,
     QByteArray(R"({"mcpServers": {"quorvel": {"command": "/opt/Quorvel/bin/quorvel", "args": ["mcp", "x"]}}})")},
    {"MCP in capitals", AgentKind::cursor,
     QByteArray(R"({"mcpServers": {"quorvel": {"command": "/opt/Quorvel/bin/quorvel", "args": ["MCP"]}}})")},
    {"opencode by its array", AgentKind::openCode,
     QByteArray(
         R"({"$schema": "x", "mcp": {"quorvel": {"type": "remote", "command": ["/opt/Quorvel/bin/quorvel", "mcp"], "enabled": false}}})"),
     true, true},
    {"servers null", AgentKind::claudeDesktop, QByteArray(R"({"mcpServers": null, "k": "v"})")},
    {"numbers and texts", AgentKind::claudeCode,
     QByteArray("{\"e\": \"\\u00e9\", \"emoji\": \"\xf0\x9f\x98\x80\", \"big\": 1e300, \"zero\": -0, \"exact\": "
                "9007199254740993, \"esc\": \"a\\/b\\n\\\"\", \"nested\": {\"l\": [{}, [], null, true]}}")},
    {"5,000 other servers", AgentKind::claudeCode, manyServers()},
    {"an array", AgentKind::cursor, QByteArray("[1, 2]"), false},
    {"servers a text", AgentKind::cursor, QByteArray(R"({"mcpServers": "x"})"), false},
    {"servers a list", AgentKind::gemini, QByteArray(R"({"mcpServers": []})"), false},
    {"not JSON", AgentKind::cursor, QByteArray("{\"a\": "), false},
    {"comments", AgentKind::cursor, QByteArray("{// mine\n\"a\": 1}"), false},
    {"beyond 64 bits", AgentKind::claudeCode, QByteArray("{\"n\": 123456789012345678901234567890}"), false},
    {"no UTF-8", AgentKind::cursor, QByteArray("{\"a\": \"\xff\xfe\"}"), false},
    // As deep as the bounded reader goes, one level past it, and far past it.
    {"nested 64 deep", AgentKind::claudeCode, "{\"a\": " + test::nestedArrays(63) + "}"},
    {"nested 65 deep", AgentKind::cursor, "{\"a\": " + test::nestedArrays(64) + "}", false},
    {"nested 200,000 deep", AgentKind::claudeCode, "{\"a\": " + test::nestedObjects(199999) + "}", false},
};

} // namespace

// AgentHome is a plain testing::Test, so the parameter interface is mixed in here to give
// GetParam.
class AgentJsonConfigTest : public AgentHome, public testing::WithParamInterface<JsonRow>
{};

// Takes the status on the user's bytes and again on the writer's, so the reader is checked on
// both. Unreadable rows return early, once the file is shown to be untouched.
TEST_P(AgentJsonConfigTest, WritingKeepsEverythingOfTheUsersOrLeavesTheFileAlone)
{
    const JsonRow &row = GetParam();
    const QString path = agentConfigPath(row.kind);
    // Without a before not even the agent's folder exists, and the writer has to make both.
    if (row.before)
        put(path, *row.before);
    const QString before = savedCopy(path);
    const AgentStatus status = readAgentStatus(row.kind, toolPath);
    EXPECT_EQ(status.connected, row.connectedBefore);
    if (!row.readable) {
        EXPECT_EQ(status.note, unreadableNote(path));
        EXPECT_THROW(writeAgentConfig(row.kind, toolPath), AgentConfigUnreadable);
        EXPECT_EQ(bytesOf(path), *row.before);
        // The name the writer uses for its new file before that takes the old one's place; a
        // refusal must not leave it behind.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".quorvel-new")));
        return;
    }
    // A file that merely lacks the entry is no error: not connected, but without a note.
    EXPECT_EQ(status.note, std::nullopt);
    writeAgentConfig(row.kind, toolPath);
    EXPECT_EQ(readAgentStatus(row.kind, toolPath), (AgentStatus{row.kind, true, std::nullopt}));
    // The script has to look in the member that this kind uses for its servers.
    const QString key = row.kind == AgentKind::openCode ? QStringLiteral("mcp") : QStringLiteral("mcpServers");
    EXPECT_EQ(readBack(QStringLiteral("json"), before, path, key), QString());
    // The rows that hold JSON have no newline at their end, so the writer adds it.
    EXPECT_TRUE(bytesOf(path).endsWith("}\n"));
    EXPECT_EQ(modeOf(path), row.before ? modeOf(before) : mode_t(0600));
    // Once more: the same one entry.
    const QByteArray once = bytesOf(path);
    writeAgentConfig(row.kind, toolPath);
    // Equal bytes also rule out a second newline or a layout that shifts with each registration.
    EXPECT_EQ(bytesOf(path), once);
}

INSTANTIATE_TEST_SUITE_P(Rows, AgentJsonConfigTest, testing::ValuesIn(jsonRows),
                         [](const testing::TestParamInfo<JsonRow> &info) {
                             std::string name = info.param.name;
                             // gtest takes only letters, digits and underscores here, so "5,000
                             // other servers" becomes 5_000_other_servers. Names must still differ
                             // after that. The cast is needed because isalnum is undefined for
                             // negative char values.
                             for (char &c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A file of blanks counts as no configuration. The exact bytes fix the indentation of two, command
// ahead of args, and one newline at the end.
TEST_F(AgentHome, EmptyConfigurationGetsOnlyTheEntry)
{
    put(agentConfigPath(AgentKind::cursor), "  \n");
    writeAgentConfig(AgentKind::cursor, toolPath);
    EXPECT_EQ(
        bytesOf(agentConfigPath(AgentKind::cursor)),
        QByteArray("{\n  \"mcpServers\": {\n    \"quorvel\": {\n      \"command\": \"/opt/Quorvel/bin/quorvel\",\n"
                   "      \"args\": [\n        \"mcp\"\n      ]\n    }\n  }\n}\n"));
}

// Modes stay as the user set them, whatever the umask; a new file is the user's alone.
TEST_F(AgentHome, ModesAreKeptUnderAnyUmask)
{
    // 077 would cut 0640 down to 0600 if the mode were given only on creation, and 0 would leave a
    // new file open to others if the writer trusted the umask to narrow it.
    for (const mode_t umaskValue : {mode_t(0), mode_t(077)}) {
        // The umask belongs to the whole process, so the old value is kept and put back at the end
        // of the round.
        const mode_t previous = ::umask(umaskValue);
        for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
            const QString path = agentConfigPath(AgentKind::claudeCode);
            // Truncating an existing file keeps its mode from the round before, so the chmod has
            // to follow.
            put(path, "{\"a\": 1}");
            ::chmod(QFile::encodeName(path).constData(), mode);
            writeAgentConfig(AgentKind::claudeCode, toolPath);
            EXPECT_EQ(modeOf(path), mode) << umaskValue;
        }
        // From here file and folder are new, so their modes are the writer's choice: 0600 and
        // 0700. Removing takes the home itself away too, hence the mkpath.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        writeAgentConfig(AgentKind::windsurf, toolPath);
        EXPECT_EQ(modeOf(agentConfigPath(AgentKind::windsurf)), mode_t(0600)) << umaskValue;
        EXPECT_EQ(modeOf(QFileInfo(agentConfigPath(AgentKind::windsurf)).path()), mode_t(0700)) << umaskValue;
        ::umask(previous);
    }
}

// A linked ~/.claude.json stays a link; its target gets the entry and keeps its mode.
TEST_F(AgentHome, ALinkIsKeptAndItsTargetWritten)
{
    const QString target = QDir(home.path()).filePath(QStringLiteral("dotfiles/claude.json"));
    put(target, "{\"signIn\": \"token\"}");
    ::chmod(QFile::encodeName(target).constData(), 0600);
    const QString link = claudeCodeConfigPath();
    // The link's text is relative and counts from the link's own folder. A writer that resolved it
    // from the working directory would miss the target.
    ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/claude.json"), link));
    writeAgentConfig(AgentKind::claudeCode, toolPath);
    // Renaming a new file over the link would turn it into a regular file and leave the target
    // without the entry.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(bytesOf(target).contains("\"signIn\": \"token\""));
    EXPECT_TRUE(readAgentStatus(AgentKind::claudeCode, toolPath).connected);
    EXPECT_EQ(modeOf(target), mode_t(0600));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".quorvel-new")));
}

// Files that must not be replaced: a folder in its place, a file the user made read-only.
TEST_F(AgentHome, FilesThatMustNotBeReplacedAreLeftAlone)
{
    const QString folderInPlace = agentConfigPath(AgentKind::cursor);
    // Makes the configuration path itself a folder, so there is no text to read; it is reported
    // just like broken JSON.
    QDir().mkpath(folderInPlace);
    EXPECT_EQ(readAgentStatus(AgentKind::cursor, toolPath).note, unreadableNote(folderInPlace));
    EXPECT_THROW(writeAgentConfig(AgentKind::cursor, toolPath), AgentConfigUnreadable);
    EXPECT_TRUE(QFileInfo(folderInPlace).isDir());

    const QString readOnly = agentConfigPath(AgentKind::gemini);
    put(readOnly, "{\"a\": 1}");
    ::chmod(QFile::encodeName(readOnly).constData(), 0400);
    // A rename needs write permission on the folder only, which the test has, so the refusal has
    // to come from the file's own mode. The file is readable, hence the other exception type.
    EXPECT_THROW(writeAgentConfig(AgentKind::gemini, toolPath), AgentFileWriteError);
    EXPECT_EQ(bytesOf(readOnly), QByteArray("{\"a\": 1}"));
    EXPECT_EQ(modeOf(readOnly), mode_t(0400));
}

// A leftover of an interrupted write is replaced; a full disk or a folder that cannot be
// written fails with the system's text and leaves the old file whole.
TEST_F(AgentHome, FailedWritesLeaveTheOldFile)
{
    const QString path = agentConfigPath(AgentKind::claudeDesktop);
    // A writer that insisted on creating this name anew would fail from the first interruption on.
    put(path + QStringLiteral(".quorvel-new"), "half");
    writeAgentConfig(AgentKind::claudeDesktop, toolPath);
    EXPECT_TRUE(readAgentStatus(AgentKind::claudeDesktop, toolPath).connected);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".quorvel-new")));

    const QByteArray old = bytesOf(path);
    int calls = 0;
    // Takes the place of write: the first call stores at most 10 bytes, a short write that the
    // writer must follow up, and the second fails. The new file is therefore cut off part-way when
    // the error comes.
    const FileWriteCall fullDisk = [&calls](int fd, const void *data, size_t size) -> ssize_t {
        if (++calls > 1) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, std::min<size_t>(size, 10));
    };
    try {
        // Another tool path than the one in the file, so a write that went through would change
        // the bytes compared below.
        writeAgentConfig(AgentKind::claudeDesktop, QStringLiteral("/elsewhere/quorvel"), fullDisk);
        // Reached only when nothing was thrown. The catch is written out because the message is
        // looked at.
        FAIL();
    } catch (const AgentFileWriteError &error) {
        EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << error.message().toStdString();
    }
    EXPECT_EQ(bytesOf(path), old);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".quorvel-new")));

    if (::geteuid() == 0)
        return; // the superuser writes into any folder
    // Mode 0500 lets the old file be found and read, but no new name be made beside it.
    const QString folder = QFileInfo(path).path();
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    EXPECT_THROW(writeAgentConfig(AgentKind::claudeDesktop, QStringLiteral("/elsewhere/quorvel")), AgentFileWriteError);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The folder has its write bit back by now, which deleting the temporary home needs.
    EXPECT_EQ(bytesOf(path), old);
}

// A hostile tool path is data: written as JSON and TOML text, read back the same.
TEST_F(AgentHome, HostileToolPathsStayData)
{
    // Holds both kinds of quote, a command substitution, a newline, a DEL and a backslash. A TOML
    // basic string allows neither the raw newline nor the raw DEL, so both must be escaped.
    const QString hostile = QStringLiteral("/tmp/it's \"$(touch /tmp/owned)\"\n\x7f\\/quorvel");
    writeAgentConfig(AgentKind::cursor, hostile);
    EXPECT_TRUE(readAgentStatus(AgentKind::cursor, hostile).connected);
    EXPECT_EQ(readBack(QStringLiteral("json"), QStringLiteral("-"), agentConfigPath(AgentKind::cursor),
                       QStringLiteral("mcpServers"), hostile),
              QString());
    writeCodexMcpSection(hostile);
    EXPECT_TRUE(readAgentStatus(AgentKind::codex, hostile).connected);
    EXPECT_EQ(readBack(QStringLiteral("toml"), QStringLiteral("-"), codexConfigPath(), QStringLiteral("-"), hostile),
              QString());
    // Would exist if the substitution in the path had reached a shell.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/owned")));
}

// The paths begin at $HOME; Claude Desktop's at $XDG_CONFIG_HOME; no $HOME: the bare suffix.
TEST_F(AgentHome, PathsOfEachKind)
{
    const QString h = home.path();
    EXPECT_EQ(claudeCodeConfigPath(), h + "/.claude.json");
    EXPECT_EQ(codexConfigPath(), h + "/.codex/config.toml");
    EXPECT_EQ(agentConfigPath(AgentKind::cursor), h + "/.cursor/mcp.json");
    EXPECT_EQ(agentConfigPath(AgentKind::claudeDesktop), h + "/.config/Claude/claude_desktop_config.json");
    EXPECT_EQ(agentConfigPath(AgentKind::windsurf), h + "/.codeium/windsurf/mcp_config.json");
    EXPECT_EQ(agentConfigPath(AgentKind::openCode), h + "/.config/opencode/opencode.json");
    EXPECT_EQ(agentConfigPath(AgentKind::gemini), h + "/.gemini/settings.json");
    // Codex keeps TOML, reached by codexConfigPath, so asking for it here is a programming error
    // rather than a missing file.
    EXPECT_THROW(agentConfigPath(AgentKind::codex), std::logic_error);
    // The change takes effect at the next call, so the paths are worked out anew each time.
    qputenv("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(agentConfigPath(AgentKind::claudeDesktop), QStringLiteral("/xdg/Claude/claude_desktop_config.json"));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    EXPECT_EQ(claudeCodeConfigPath(), QStringLiteral("/.claude.json"));
    EXPECT_EQ(agentConfigPath(AgentKind::claudeDesktop), QStringLiteral("/.config/Claude/claude_desktop_config.json"));
}

namespace {

struct CodexRow
{
    const char *name;
    std::optional<QByteArray> before;
    // The whole file expected, byte for byte, not just the section.
    QByteArray after;
    bool connectedBefore = false;
};

// The exact text written for toolPath, from which the rows build their results.
const QByteArray section = "[mcp_servers.quorvel]\ncommand = \"/opt/Quorvel/bin/quorvel\"\nargs = [\"mcp\"]\n";

} // namespace

class CodexConfigTest : public AgentHome, public testing::WithParamInterface<CodexRow>
{};

TEST_P(CodexConfigTest, TheSectionIsAddedOrReplaced)
{
    const CodexRow &row = GetParam();
    if (row.before)
        put(codexConfigPath(), *row.before);
    const QString before = savedCopy(codexConfigPath());
    EXPECT_EQ(readAgentStatus(AgentKind::codex, toolPath).connected, row.connectedBefore);
    writeCodexMcpSection(toolPath);
    EXPECT_EQ(bytesOf(codexConfigPath()), row.after);
    EXPECT_TRUE(readAgentStatus(AgentKind::codex, toolPath).connected);
    // The row with an env sub-table is judged by its bytes alone.
    if (!row.after.contains("[mcp_servers.quorvel.env]"))
        EXPECT_EQ(readBack(QStringLiteral("toml"), before, codexConfigPath(), QStringLiteral("-")), QString());
}

// The section runs from its header to the next header or the end, so "# mine" goes with the old
// lines while [other] stays. One blank line parts it from its neighbours: "model" with one newline
// gets another, with two it gets none. CR LF before it becomes LF. Blanks around the command line
// still count as connected, even without args.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodexConfigTest,
    testing::Values(
        CodexRow{"missing", std::nullopt, section}, CodexRow{"empty", QByteArray(""), section},
        CodexRow{"text at the end", QByteArray("model = \"o3\"\n"), "model = \"o3\"\n\n" + section},
        CodexRow{"blank last line", QByteArray("model = \"o3\"\n\n"), "model = \"o3\"\n\n" + section},
        CodexRow{"followed by another", QByteArray("[mcp_servers.quorvel]\ncommand = \"x\"\n# mine\n[other]\nk = 1\n"),
                 section + "\n[other]\nk = 1\n"},
        CodexRow{"at the end, CR LF",
                 QByteArray("a = 1\r\n\r\n  [mcp_servers.quorvel]  \r\ncommand=\"/opt/Quorvel/bin/quorvel\"\r\n"),
                 "a = 1\n\n" + section},
        CodexRow{"connected, spaces around",
                 QByteArray("[mcp_servers.quorvel]\n  command = \"/opt/Quorvel/bin/quorvel\"  \n"), section, true},
        CodexRow{"a sub-table ends it",
                 QByteArray("[mcp_servers.quorvel]\ncommand = \"x\"\n[mcp_servers.quorvel.env]\nA = \"1\"\n"),
                 section + "\n[mcp_servers.quorvel.env]\nA = \"1\"\n"}),
    [](const testing::TestParamInfo<CodexRow> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Only the servers member is written anew: the user's other bytes stay as they were, their
// spacing and escapes included.
TEST_F(AgentHome, TheRestOfTheFileKeepsItsBytes)
{
    const QString path = agentConfigPath(AgentKind::cursor);
    // Compact spacing and an escaped slash would both change if the whole file were parsed and
    // dumped again.
    put(path, R"({"z":1,"esc":"a\/b","mcpServers":{"x":{}},"t":[1,2]})");
    writeAgentConfig(AgentKind::cursor, toolPath);
    // The servers object alone is laid out afresh, with x kept ahead of the new entry; its closing
    // brace is followed directly by the user's own ,"t".
    EXPECT_EQ(bytesOf(path),
              QByteArray(R"({"z":1,"esc":"a\/b","mcpServers":{
    "x": {},
    "quorvel": {
      "command": "/opt/Quorvel/bin/quorvel",
      "args": [
        "mcp"
      ]
    }
  },"t":[1,2]})") +
                  '\n');
    // An object without members gets the same layout as a blank file.
    put(path, "{ }");
    writeAgentConfig(AgentKind::cursor, toolPath);
    EXPECT_TRUE(bytesOf(path).startsWith("{\n  \"mcpServers\": {\n    \"quorvel\": {")) << bytesOf(path).constData();
    EXPECT_TRUE(readAgentStatus(AgentKind::cursor, toolPath).connected);
}
