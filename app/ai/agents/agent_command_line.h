#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// A text that a POSIX shell reads back as the one word given.
QString shellQuoted(const QString &word);
// What the user types in a terminal to run the program with the arguments: its
// bare name when the PATH finds this very program under it, else its full path quoted.
QString agentCommandLine(const QString &program, const QStringList &arguments, const QStringList &pathFolders);
// The same against this process's PATH: what a terminal finds by name, not the agents'
// places that the app searches besides.
QString agentCommandLine(const QString &program, const QStringList &arguments);

} // namespace quorvel
