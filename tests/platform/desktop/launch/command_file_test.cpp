/*
 * Checks how Windows command files are read as text, without running them, to find the program
 * they would start. readCommandFile picks out command lines and variables, expandCommandText fills
 * in the variables, and commandFileCandidates gives the argument lists that result. The remaining
 * tests cover NODE_PATH, PowerShell arguments and path folding. The text, the path of the command
 * file and the environment lookup are all handed in by the tests.
 */
#include "platform/desktop/launch/command_file.h"

#include <gtest/gtest.h>

using namespace quorvel::launch;

namespace {

// The path that %~dp0, %~f0 and %~n0 are worked out from. Its name part is agent.cmd, and %~dp0
// gives its folder including the closing backslash.
const QString npmShim = QStringLiteral("C:\\Users\\ann\\AppData\\Roaming\\npm\\agent.cmd");

// The lookup holds its own copy of the map, so it outlives this call. A name that is not in the
// map gives nullopt, which is different from a variable set to an empty text.
EnvironmentLookup environmentOf(std::map<QString, QString> values)
{
    return [values](const QString &name) -> std::optional<QString> {
        auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
    };
}

TEST(CommandFile, LinesCommentsAndSetStatements)
{
    // Both kinds of line end are mixed on purpose. Of the set lines only three count: arithmetic
    // with /a, an empty name, a name that starts with a digit and an opening quote before the name
    // that never closes are all passed over.
    const QString text = QStringLiteral("@ECHO off\r\n"
                                        ":: a comment\n"
                                        "REM another\n"
                                        "rem\n"
                                        "REMARK=1 %*\n"
                                        "SET \"quoted=a b\" trailing\n"
                                        "IF EXIST x (set inBlock=x y)\n"
                                        "set /a count=1\n"
                                        "set =nothing\n"
                                        "set 9bad=1\n"
                                        "set open=\"unclosed\n"
                                        "set \"unclosed=1\n"
                                        "setlocal\n"
                                        "@\"%~dp0\\node.exe\" \"%~dp0\\x.js\" %* & echo %*\n");
    const CommandFileContent content = readCommandFile(text);
    // The leading @ is gone and the space before %* stays. Lines without %*, such as setlocal, are
    // no command lines.
    EXPECT_EQ(content.commandLines, (QStringList{"REMARK=1 ", "\"%~dp0\\node.exe\" \"%~dp0\\x.js\" "}))
        << "REMARK is no comment; only the text before the first %* counts";
    // Names are stored in upper case. A quoted statement ends at its closing quote, so "trailing"
    // is lost, and the parenthesis that closes the block is not part of "x y".
    const std::map<QString, QStringList> variables{{"QUOTED", {"a b"}}, {"INBLOCK", {"x y"}}, {"OPEN", {"\"unclosed"}}};
    EXPECT_EQ(content.variables, variables);
}

TEST(CommandFile, ExpansionsOfVariablesTokensAndArguments)
{
    // Two values for PROG give two expansions, and the second holds %~dp0, so values are expanded
    // in their turn. SELF refers to itself and must end without a result instead of looping.
    const std::map<QString, QStringList> variables{
        {"PROG", {"node", "%~dp0node.exe"}}, {"SELF", {"%SELF%"}}, {"EMPTY", {""}}};
    const EnvironmentLookup environment = environmentOf({{"APPDATA", "C:\\Data"}});
    struct Case
    {
        QString text;
        QStringList expansions;
    };
    // An empty list means that the text cannot be resolved, as with an argument, an unset variable
    // or a doubled percent sign. That differs from EMPTY, which is known and adds nothing:
    // "[%EMPTY%]" gives "[]".
    const Case cases[] = {
        {"plain", {"plain"}},
        {"%PROG% -v", {"node -v", "C:\\Users\\ann\\AppData\\Roaming\\npm\\node.exe -v"}},
        {"%prog%", {"node", "C:\\Users\\ann\\AppData\\Roaming\\npm\\node.exe"}},
        {"%APPDATA%\\x", {"C:\\Data\\x"}},
        {"%~f0", {npmShim}},
        {"%~nx0", {"agent.cmd"}},
        {"%~n0", {"agent"}},
        {"%~dpn0", {}},
        {"%1", {}},
        {"100%%", {}},
        {"%UNSET%", {}},
        {"%SELF%", {}},
        {"[%EMPTY%]", {"[]"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expandCommandText(c.text, npmShim, variables, environment), c.expansions) << c.text.toStdString();
}

TEST(CommandFile, CandidatesOfNpmShims)
{
    const EnvironmentLookup environment = environmentOf({});
    struct Case
    {
        const char *name;
        QString text;
        QList<QStringList> candidates;
    };
    // %~dp0 already ends in a backslash and the files add another, so the paths are folded:
    // npm\\..\lib\.\node_modules becomes lib\node_modules beside npm. In the second case only the
    // piece after the last unquoted & is the command, and the two values of _prog give one
    // candidate each.
    const Case cases[] = {
        {"node beside the shim",
         "@\"%~dp0\\node.exe\"  \"%~dp0\\..\\lib\\.\\node_modules\\agent\\cli.js\" %*\r\n",
         {{"C:\\Users\\ann\\AppData\\Roaming\\npm\\node.exe",
           "C:\\Users\\ann\\AppData\\Roaming\\lib\\node_modules\\agent\\cli.js"}}},
        {"two branches, in file order",
         "@IF EXIST \"%~dp0\\node.exe\" (\n  SET \"_prog=%~dp0\\node.exe\"\n) ELSE (\n  SET \"_prog=node\"\n)\n"
         "endLocal & goto #_undefined_# 2>NUL || title %COMSPEC% & \"%_prog%\"  \"%~dp0\\x.js\" %*\n",
         {{"C:\\Users\\ann\\AppData\\Roaming\\npm\\node.exe", "C:\\Users\\ann\\AppData\\Roaming\\npm\\x.js"},
          {"node", "C:\\Users\\ann\\AppData\\Roaming\\npm\\x.js"}}},
        {"an ampersand in quotes does not split", "call \"a&b.exe\" -x %*", {{"a&b.exe", "-x"}}},
        {"an argument removes the line", "node %1 %*", {}},
        {"nothing before %*", "%*", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(commandFileCandidates(c.text, npmShim, environment), c.candidates) << c.name;

    // Four variables of two values each give 16 lines; a fifth would give 32.
    QString many;
    // Adds two set lines for each name, so A can be 1 or 2, and so can the others.
    for (const char *name : {"A", "B", "C", "D", "E"})
        many += QStringLiteral("set %1=1\nset %1=2\n").arg(QLatin1String(name));
    many += QStringLiteral("%A%%B% %C% %D% %E% %*\n");
    const QList<QStringList> kept = commandFileCandidates(many, npmShim, environment);
    ASSERT_EQ(kept.size(), 16);
    // The first values of all five come first. %A% and %B% touch, so their values join into "11";
    // here %% closes one name and opens the next.
    EXPECT_EQ(kept.first(), (QStringList{"11", "1", "1", "1"}));
}

TEST(CommandFile, NodePathAndPowerShellScripts)
{
    // The first NODE_PATH line wins. The user's own value, if there is one, follows it after a
    // semicolon.
    const QString text = QStringLiteral("set NODE_PATH=%~dp0lib\nset NODE_PATH=ignored\nnode x %*\n");
    EXPECT_EQ(commandFileNodePath(text, npmShim, environmentOf({})),
              QStringLiteral("C:\\Users\\ann\\AppData\\Roaming\\npm\\lib"));
    EXPECT_EQ(commandFileNodePath(text, npmShim, environmentOf({{"NODE_PATH", "D:\\own"}})),
              QStringLiteral("C:\\Users\\ann\\AppData\\Roaming\\npm\\lib;D:\\own"));
    EXPECT_EQ(commandFileNodePath("node x %*", npmShim, environmentOf({})), std::nullopt);
    EXPECT_EQ(commandFileNodePath("set NODE_PATH=%1\n", npmShim, environmentOf({})), std::nullopt);

    // The word after -File, in any case, is the script even with a space in it, and the later
    // x.ps1 is ignored. Without -File an argument that ends in .ps1 is taken.
    EXPECT_EQ(powerShellScriptOf({"-NoProfile", "-FILE", "run it.ps1", "x.ps1"}), QStringLiteral("run it.ps1"));
    EXPECT_EQ(powerShellScriptOf({"-NoProfile", "C:\\a\\Agent.PS1"}), QStringLiteral("C:\\a\\Agent.PS1"));
    EXPECT_EQ(powerShellScriptOf({"-Command", "echo"}), std::nullopt);
}

TEST(CommandFile, WindowsPathsAreFolded)
{
    // Slashes become backslashes, "." is dropped and ".." removes the b before it.
    EXPECT_EQ(normalisedWindowsPath("C:/a/./b/../c"), "C:\\a\\c");
    EXPECT_EQ(normalisedWindowsPath("C:\\..\\..\\x"), "C:\\x") << "never above the drive";
    EXPECT_EQ(normalisedWindowsPath("\\\\server\\share\\.\\x"), "\\\\server\\share\\x");
    // A path without a root comes back as it was, slashes included.
    EXPECT_EQ(normalisedWindowsPath("relative/../x"), "relative/../x");
}

} // namespace
