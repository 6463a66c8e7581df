#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace quorvel::launch {

// Readers of npm-style command files (".cmd", ".bat") and PowerShell command
// lines. They read text only: nothing is handed to a shell, and every
// expansion the file could make is listed so the caller can check each path
// before anything runs. Paths are in the Windows style the files are written in.

struct CommandFileContent
{
    // For each line that passes the caller's arguments on ("%*"), the text
    // before its first "%*", in file order.
    QStringList commandLines;
    // Each variable (upper case) with every value "set" gives it, in file order.
    std::map<QString, QStringList> variables;
    bool operator==(const CommandFileContent &) const = default;
};

// A variable of the app's own environment, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<QString>(const QString &name)>;

CommandFileContent readCommandFile(const QString &text);
// The expansions of a text: variables of the file (each of their values),
// else of the environment, and the file's own tokens (~dp0, ~f0, ~nx0, ~n0).
// Anything else with "%" (an argument, "%%") expands to nothing.
QStringList expandCommandText(const QString &text, const QString &filePath,
                              const std::map<QString, QStringList> &variables, const EnvironmentLookup &environment,
                              int depth = 0);
// The command lines the file could run, each as tokens with the program
// first; at most 16 per line.
QList<QStringList> commandFileCandidates(const QString &text, const QString &filePath,
                                         const EnvironmentLookup &environment);
// The NODE_PATH the file sets, joined with the app's own by ";".
std::optional<QString> commandFileNodePath(const QString &text, const QString &filePath,
                                           const EnvironmentLookup &environment);
// The script a PowerShell program is told to run: after "-File", else the
// first ".ps1" token.
std::optional<QString> powerShellScriptOf(const QStringList &tokens);
// "C:/a/./b/../c" as "C:\a\c"; only absolute Windows paths change.
QString normalisedWindowsPath(const QString &path);

} // namespace quorvel::launch
