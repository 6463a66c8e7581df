/*
 * Builds the ordered list of folders in which agent programs are looked up. The PATH comes first,
 * then the places installers use, then the system's folders, and of two equal folders the earlier
 * stays, so the order is the search priority. The environment comes in as a function; the overload
 * without arguments binds it to the variables of this process.
 */
#include "app/ai/agents/agent_places.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <set>
#include <sys/stat.h>

namespace quorvel {

QStringList agentInstallPlaces(const QString &home, const EnvironmentValue &environment)
{
    const QDir homeDir(home);
    // A variable that is unset and one that holds only blanks both give an empty string, so one
    // isEmpty test covers both.
    const auto variable = [&environment](const char *name) {
        const auto value = environment(QString::fromLatin1(name));
        return value ? value->trimmed() : QString();
    };
    QStringList places = {
        homeDir.filePath(QStringLiteral(".local/bin")), homeDir.filePath(QStringLiteral(".codex/bin")),
        homeDir.filePath(QStringLiteral(".codex/packages/standalone/current/bin")),
        homeDir.filePath(QStringLiteral(".claude/local")), homeDir.filePath(QStringLiteral(".opencode/bin"))};
    if (const QString pnpm = variable("PNPM_HOME"); !pnpm.isEmpty())
        places << pnpm;
    const QString volta = variable("VOLTA_HOME");
    // VOLTA_HOME names the parent folder, so "/opt/volta" gives "/opt/volta/bin", and without it
    // the default under the home folder is used. PNPM_HOME and NVM_BIN are taken as they stand and
    // have no default here.
    places << (volta.isEmpty() ? homeDir.filePath(QStringLiteral(".volta/bin")) : QDir(volta).filePath("bin"));
    places << homeDir.filePath(QStringLiteral(".bun/bin"));
    if (const QString nvm = variable("NVM_BIN"); !nvm.isEmpty())
        places << nvm;
    places << homeDir.filePath(QStringLiteral(".npm-global/bin"));
    return places;
}

QStringList agentSearchFolders(const QString &pathVariable, const QString &home, const EnvironmentValue &environment)
{
    QStringList candidates = pathVariable.split(QLatin1Char(':'));
    candidates << agentInstallPlaces(home, environment);
    candidates << QStringLiteral("/usr/local/bin") << QStringLiteral("/usr/bin") << QStringLiteral("/bin");
    // Two spellings are one folder when their device and inode agree (links, repeated
    // separators): one stat each, where the canonical path takes a readlink for each
    // part of the path. A folder that does not exist yet keeps its own spelling: it
    // may appear later.
    QStringList folders;
    QSet<QString> seenSpellings;
    std::set<std::pair<dev_t, ino_t>> seenFolders;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString folder = candidate.trimmed();
        if (folder.isEmpty())
            continue;
        // The spelling is compared first: "/usr/bin/" after "/usr/bin" cleans to the same text and
        // costs no stat.
        const QString spelling = QDir::cleanPath(folder);
        if (seenSpellings.contains(spelling))
            continue;
        seenSpellings.insert(spelling);
        struct stat info = {};
        // stat follows links, so where /bin links to /usr/bin only the earlier of the two stays.
        // The second member is false when the pair was already in the set.
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 &&
            !seenFolders.insert({info.st_dev, info.st_ino}).second)
            continue;
        folders << folder;
    }
    return folders;
}

QStringList agentSearchFolders()
{
    return agentSearchFolders(qEnvironmentVariable("PATH"), QDir::homePath(), [](const QString &name) {
        return qEnvironmentVariableIsSet(name.toLatin1().constData())
            ? std::optional<QString>(qEnvironmentVariable(name.toLatin1().constData()))
            : std::nullopt;
    });
}

} // namespace quorvel
