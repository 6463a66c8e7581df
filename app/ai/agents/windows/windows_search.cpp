/*
 * Finds programs by name across the folders where Windows and the agents' installers put them.
 * searchFolders gathers the registry's PATH, the process's PATH and the known install folders into
 * one ordered list without duplicates, and findProgramOnPath walks it through
 * firstExistingCandidate. Registry entries may contain %NAME% references, which are expanded
 * before use. Order is precedence throughout: the first match wins, so moving a folder can change
 * which copy of a program is started.
 */
#include "app/ai/agents/windows/windows_search.h"

#include <QRegularExpression>
#include <QSet>

namespace quorvel::windows {

namespace {

const QString machineEnvironmentKey =
    QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
const QString userEnvironmentKey = QStringLiteral("Environment");
// Ends the recursion for a variable that refers to itself: with A set to "%A%;x", the text "%A%"
// becomes "%A%;x;x;x;x" and stops there.
constexpr int expandedLevels = 3;

std::optional<QString> referenceValue(const WindowsSystem &system, const QString &name)
{
    if (auto value = system.registryText(RegistryRoot::currentUser, userEnvironmentKey, name))
        return value;
    if (auto value = system.registryText(RegistryRoot::localMachine, machineEnvironmentKey, name))
        return value;
    return system.environment(name);
}

QString expandAtLevel(const WindowsSystem &system, const QString &text, int level)
{
    // A name may not contain ";", so a stray "%" in one PATH entry cannot pair with a "%" in the
    // next.
    static const QRegularExpression reference(QStringLiteral("%([^%;]+)%"));
    QString expanded;
    // Marks the end of the input already copied; the text between matches is taken from here, and
    // the tail after the loop.
    qsizetype done = 0;
    for (auto match = reference.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        expanded += text.mid(done, found.capturedStart() - done);
        done = found.capturedEnd();
        std::optional<QString> value = referenceValue(system, found.captured(1));
        if (!value) {
            // Put back with its percent signs, which lets registryPathFolders recognise an entry
            // that could not be resolved.
            expanded += found.captured(0);
            continue;
        }
        // The level belongs to the text being read, so a value found at level 3 is still expanded,
        // while one found at level 4 goes in unread.
        expanded += level <= expandedLevels ? expandAtLevel(system, *value, level + 1) : *value;
    }
    return expanded + text.mid(done);
}

// Fixed install places, searched after both PATH sources. The folders are not tested for
// existence; a missing one simply yields no match later.
QStringList knownProgramFolders(const WindowsSystem &system)
{
    const QString profile = system.environment(QStringLiteral("USERPROFILE")).value_or(QString());
    const auto under = [](const QString &root, std::initializer_list<const char *> parts) {
        QString path = root;
        for (const char *part : parts)
            path = joinPath(path, QString::fromLatin1(part));
        return path;
    };
    QStringList folders = {under(profile, {".local", "bin"}),
                           under(profile, {".codex", "bin"}),
                           under(profile, {".codex", "packages", "standalone", "current", "bin"}),
                           under(profile, {".claude", "local"}),
                           under(profile, {".opencode", "bin"}),
                           under(profile, {"scoop", "shims"})};
    if (const auto appData = system.environment(QStringLiteral("APPDATA")))
        folders << under(*appData, {"npm"});
    if (const auto local = system.environment(QStringLiteral("LOCALAPPDATA")))
        folders << under(*local, {"Programs", "OpenAI", "Codex", "bin"})
                << under(*local, {"Microsoft", "WinGet", "Links"}) << under(*local, {"Microsoft", "WindowsApps"});
    if (const auto programs = system.environment(QStringLiteral("ProgramFiles")))
        folders << under(*programs, {"nodejs"});
    // These variables name the program folder itself, so nothing is joined to them.
    for (const char *variable : {"NVM_SYMLINK", "PNPM_HOME"})
        if (const auto value = system.environment(QString::fromLatin1(variable)))
            folders << *value;
    const auto volta = system.environment(QStringLiteral("VOLTA_HOME"));
    // VOLTA_HOME names the parent of bin; without it the folder in the user's profile is used.
    folders << (volta ? under(*volta, {"bin"}) : under(profile, {".volta", "bin"}));
    folders << under(profile, {".bun", "bin"});
    return folders;
}

} // namespace

QString expandEnvReferences(const WindowsSystem &system, const QString &text)
{
    return expandAtLevel(system, text, 1);
}

QStringList registryPathFolders(const WindowsSystem &system)
{
    QStringList folders;
    // Machine entries come before the user's, the order in which Windows itself builds a new
    // process's PATH.
    for (const auto &[root, key] : {std::pair{RegistryRoot::localMachine, machineEnvironmentKey},
                                    std::pair{RegistryRoot::currentUser, userEnvironmentKey}}) {
        const auto value = system.registryText(root, key, QStringLiteral("Path"));
        if (!value)
            continue;
        for (const QString &part : value->split(QLatin1Char(';'))) {
            const QString folder = expandEnvReferences(system, part.trimmed());
            // A "%" left after expansion marks an unknown variable: "%NOPE%\\bin" is dropped
            // rather than searched as a literal folder.
            if (!folder.isEmpty() && !folder.contains(QLatin1Char('%')))
                folders << folder;
        }
    }
    return folders;
}

QString appAliasFolder(const WindowsSystem &system)
{
    const auto local = system.environment(QStringLiteral("LOCALAPPDATA"));
    return local ? joinPath(joinPath(*local, QStringLiteral("Microsoft")), QStringLiteral("WindowsApps")) : QString();
}

QStringList searchFolders(const WindowsSystem &system, bool includeAliasFolder)
{
    QStringList candidates = registryPathFolders(system);
    if (const auto path = system.environment(QStringLiteral("PATH")))
        candidates << path->split(QLatin1Char(';'));
    candidates << knownProgramFolders(system);
    // Empty without LOCALAPPDATA, and then no folder is left out as the alias folder.
    const QString aliases = appAliasFolder(system);
    QStringList folders;
    QSet<QString> seen;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString folder = candidate.trimmed();
        if (folder.isEmpty())
            continue;
        // Compared by identity, so the alias folder is left out whichever source named it and in
        // whatever letter case.
        if (!includeAliasFolder && !aliases.isEmpty() && isSamePath(folder, aliases))
            continue;
        // "C:\\Tools\\" and "c:/tools" share one identity, so the later one is dropped and the
        // earlier keeps its place and spelling.
        const QString identity = pathIdentity(folder);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        folders << folder;
    }
    return folders;
}

std::optional<QString> firstExistingCandidate(const WindowsSystem &system, const QStringList &folders,
                                              const QString &name, const QStringList &extensions)
{
    // Folders are the outer loop, so a later extension in an earlier folder beats an earlier
    // extension in a later folder. The extension is added to the name as given.
    for (const QString &folder : folders)
        for (const QString &extension : extensions)
            if (const QString path = joinPath(folder, name + extension); system.isFile(path))
                return path;
    return std::nullopt;
}

std::optional<QString> findProgramOnPath(const WindowsSystem &system, const QString &name, bool includeAliasFolder,
                                         bool trueExecutablesOnly)
{
    const QStringList folders = searchFolders(system, includeAliasFolder);
    // Two passes, not one list of four extensions: an .exe in the last folder is preferred to a
    // .cmd in the first, which would otherwise win and need its text followed.
    if (auto found = firstExistingCandidate(system, folders, name, {QStringLiteral(".exe"), QStringLiteral(".com")}))
        return found;
    if (trueExecutablesOnly)
        return std::nullopt;
    return firstExistingCandidate(system, folders, name, {QStringLiteral(".cmd"), QStringLiteral(".bat")});
}

} // namespace quorvel::windows
