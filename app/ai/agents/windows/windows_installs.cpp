/*
 * Lists the places where agents may be installed outside the search folders, as paths for the
 * caller to try in order. findAgentInstalls chooses a list by program name, and the lists are
 * built from environment variables that may be unset, in which case their places are left out. The
 * executables themselves are not checked for existence here; folders are listed just to find
 * Claude packages and version folders.
 */
#include "app/ai/agents/windows/windows_installs.h"

#include "app/ai/agents/agent_versions.h"

namespace quorvel::windows {

namespace {

QString under(QString root, std::initializer_list<const char *> parts)
{
    for (const char *part : parts)
        root = joinPath(root, QString::fromLatin1(part));
    return root;
}

QStringList claudeInstalls(const WindowsSystem &system)
{
    QStringList roots;
    if (const auto appData = system.environment(QStringLiteral("APPDATA")))
        roots << under(*appData, {"Claude", "claude-code"});
    if (const auto local = system.environment(QStringLiteral("LOCALAPPDATA")))
        for (const QString &package : claudePackageFolders(system, *local))
            roots << under(package, {"LocalCache", "Roaming", "Claude", "claude-code"});
    QStringList candidates;
    // Each root gives at most one candidate, from its newest version folder; a root without one is
    // passed over. The APPDATA root comes before those of the Store packages.
    for (const QString &root : std::as_const(roots))
        if (const auto newest = newestVersionFolder(system, root))
            candidates << joinPath(*newest, QStringLiteral("claude.exe"));
    return candidates;
}

QStringList codexInstalls(const WindowsSystem &system)
{
    const auto local = system.environment(QStringLiteral("LOCALAPPDATA"));
    if (!local)
        return {};
    QStringList candidates;
    // Three apps with five inner folders each give 15 paths, and the places of one app all come
    // before the next app's. The first ends in
    // Programs\\ChatGPT\\resources\\codex-cli\\bin\\codex.exe; the empty entry stands for the
    // app's own folder.
    for (const QString &app : {QStringLiteral("ChatGPT"), QStringLiteral("Codex"), QStringLiteral("OpenAI\\Codex")})
        for (const QString &inside : {QStringLiteral("resources\\codex-cli\\bin"), QStringLiteral("resources"),
                                      QStringLiteral("app\\resources"), QStringLiteral("app"), QString()}) {
            QString folder = joinPath(joinPath(*local, QStringLiteral("Programs")), app);
            if (!inside.isEmpty())
                folder = joinPath(folder, inside);
            candidates << joinPath(folder, QStringLiteral("codex.exe"));
        }
    return candidates;
}

} // namespace

QStringList claudePackageFolders(const WindowsSystem &system, const QString &localAppData)
{
    const QString packages = joinPath(localAppData, QStringLiteral("Packages"));
    QStringList folders;
    // A Packages folder that gives no listing counts as empty. The underscore is part of the first
    // prefix, so "ClaudeTools" does not match while "AnthropicTools" does.
    for (const QString &name : system.subFolders(packages).value_or(QStringList{}))
        if (name.startsWith(QLatin1String("Claude_"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String("Anthropic"), Qt::CaseInsensitive))
            folders << joinPath(packages, name);
    return folders;
}

std::optional<QString> newestVersionFolder(const WindowsSystem &system, const QString &folder)
{
    // No listing and a listing without a version name both end as nothing, so callers need not
    // tell them apart.
    const auto names = system.subFolders(folder);
    if (!names)
        return std::nullopt;
    const auto newest = highestVersionName(*names);
    return newest ? std::optional<QString>(joinPath(folder, *newest)) : std::nullopt;
}

QStringList findAgentInstalls(const WindowsSystem &system, const QString &programName)
{
    if (programName == QLatin1String("claude"))
        return claudeInstalls(system);
    if (programName == QLatin1String("codex"))
        return codexInstalls(system);
    // Without LOCALAPPDATA this falls through to the empty list, the same result as for an unknown
    // name.
    if (programName == QLatin1String("cursor-agent"))
        if (const auto local = system.environment(QStringLiteral("LOCALAPPDATA")))
            return {under(*local, {"cursor-agent", "cursor-agent.cmd"})};
    return {};
}

} // namespace quorvel::windows
