/*
 * Builds command lines to paste into a POSIX shell, quoting just the words that need it.
 */
#include "app/ai/agents/agent_command_line.h"

#include "platform/desktop/launch/program_search.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

QString shellQuoted(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. An empty word fails the pattern
    // above and becomes ''.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString agentCommandLine(const QString &program, const QStringList &arguments, const QStringList &pathFolders)
{
    const QFileInfo info(program);
    const auto found = launch::findOnPath(info.fileName(), pathFolders);
    // Canonical paths let a link on the PATH count as the program. The check for an empty path
    // keeps two files that both fail to resolve from passing as the same one.
    const bool byName = found && QFileInfo(*found).canonicalFilePath() == info.canonicalFilePath() &&
        !info.canonicalFilePath().isEmpty();
    QStringList words = {byName ? info.fileName() : shellQuoted(program)};
    for (const QString &argument : arguments)
        words << shellQuoted(argument);
    return words.join(QLatin1Char(' '));
}

QString agentCommandLine(const QString &program, const QStringList &arguments)
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable("PATH").split(QLatin1Char(':')))
        if (!folder.isEmpty())
            folders << folder;
    return agentCommandLine(program, arguments, folders);
}

} // namespace quorvel
