/*
 * Turns an agent's program name into the file to run. The search folders are tried before the
 * installer's own places, so a copy found by name wins over a versioned install. The longer
 * findAgentInstalls takes home and environment as parameters, and the short form supplies those of
 * the process.
 */
#include "app/ai/agents/agent_installs.h"

#include "app/ai/agents/agent_versions.h"
#include "platform/desktop/launch/program_search.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

QString withoutDoubleQuotes(const QString &text)
{
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

bool isExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

std::optional<QString> processVariable(const QString &name)
{
    // Keeps an unset variable (nullopt) apart from one that is set but empty.
    const QByteArray key = name.toLatin1();
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

} // namespace

QStringList findAgentInstalls(const QString &programName, const QString &home, const EnvironmentValue &environment)
{
    if (programName != QLatin1String("claude"))
        return {};
    // A blank value counts as unset. With home /home/u and no such variable, the folder searched
    // is /home/u/.local/share/claude/versions.
    const auto dataHome = environment(QStringLiteral("XDG_DATA_HOME"));
    const QDir data(dataHome && !dataHome->trimmed().isEmpty() ? dataHome->trimmed()
                                                               : QDir(home).filePath(QStringLiteral(".local/share")));
    const QDir versions(data.filePath(QStringLiteral("claude/versions")));
    const auto newest = highestVersionName(versions.entryList(QDir::Files | QDir::NoDotAndDotDot));
    if (!newest)
        return {};
    return {versions.filePath(*newest)};
}

QStringList findAgentInstalls(const QString &programName)
{
    return findAgentInstalls(programName, QDir::homePath(), &processVariable);
}

std::optional<QString> resolveAgentExecutable(const QString &programName, const QString &explicitPath)
{
    const QString path = withoutDoubleQuotes(explicitPath.trimmed());
    // Returns even when the file is missing, so a mistyped path does not silently run some other
    // copy.
    if (!path.isEmpty())
        return isExistingFile(path) ? std::optional<QString>(path) : std::nullopt;
    if (const auto found = launch::findOnPath(programName, agentSearchFolders()))
        return found;
    for (const QString &candidate : findAgentInstalls(programName))
        if (isExistingFile(candidate))
            return candidate;
    return std::nullopt;
}

} // namespace quorvel
