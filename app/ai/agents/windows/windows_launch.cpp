/*
 * Works out which program, leading arguments and extra environment stand behind a path, so that
 * scripts can be started without their shell. resolveLaunch chooses by extension; a command file's
 * text is turned into candidate command lines, which resolveCommandFile tries in order.
 * findCandidateProgram judges the program of one candidate and calls resolveCommandFile again when
 * that is itself a command file, with a depth that bounds the chain. A PowerShell line counts just
 * for the cursor-agent shim. The answer is a LaunchResult holding either a ProgramLaunch or a
 * LaunchFailure.
 */
#include "app/ai/agents/windows/windows_launch.h"

#include "app/ai/agents/windows/windows_search.h"
#include "platform/desktop/launch/command_file.h"

namespace quorvel::windows {

namespace {

using launch::LaunchFailure;
using launch::LaunchFailureKind;
using launch::LaunchResult;
using launch::ProgramLaunch;

// Compared with the depth of the calling file: files at depths 0, 1 and 2 may open another, which
// reaches depth 3 at most. This also ends a chain of files that call one another.
constexpr int deepestNesting = 2;

LaunchFailure failure(LaunchFailureKind kind, const QString &path, const QString &detail = {})
{
    return LaunchFailure{kind, path, detail, 0};
}

bool isPowerShell(const QString &program)
{
    const QString name = fileNameOf(program).toLower();
    return name == QLatin1String("powershell.exe") || name == QLatin1String("powershell") ||
        name == QLatin1String("pwsh.exe") || name == QLatin1String("pwsh");
}

// What one candidate's program is: a launch, nothing to try (skip), or a
// problem to remember.
struct ProgramFound
{
    // At most one of the two is set, and neither means skip. The result may itself hold a failure,
    // which ends the search, while a problem lets the next candidate be tried.
    std::optional<LaunchResult> result;
    std::optional<LaunchFailure> problem;
};

ProgramFound findCandidateProgram(const WindowsSystem &system, const QString &program, int depth)
{
    if (isAbsolutePath(program)) {
        if (!system.isFile(program)) {
            // A missing node.exe beside a shim is the usual "node is elsewhere" branch.
            if (fileNameOf(program).toLower() == QLatin1String("node.exe"))
                return {};
            // The path stays empty because resolveCommandFile puts in its own file's path when it
            // reports the problem; the detail carries what was missing.
            return {std::nullopt, failure(LaunchFailureKind::broken, {}, program)};
        }
        const QString extension = lowerExtensionOf(program);
        if (extension == QLatin1String(".exe") || extension == QLatin1String(".com"))
            return {ProgramLaunch{program, {}, {}}, std::nullopt};
        if ((extension == QLatin1String(".cmd") || extension == QLatin1String(".bat")) && depth <= deepestNesting)
            return {resolveCommandFile(system, program, depth + 1), std::nullopt};
        // Other extensions, and command files nested too deep, are skipped without a remembered
        // problem.
        return {};
    }
    // A program that is not an absolute path is looked up in the search folders, including the
    // Store alias folder, and just as a true executable.
    const auto found = firstExistingCandidate(system, searchFolders(system, true), program,
                                              {QStringLiteral(".exe"), QStringLiteral(".com")});
    if (!found) {
        // A missing node gets its own kind, so that it can be told apart from a broken
        // installation.
        const bool node = program.toLower() == QLatin1String("node");
        return {std::nullopt, failure(node ? LaunchFailureKind::noNode : LaunchFailureKind::broken, {}, program)};
    }
    return {ProgramLaunch{*found, {}, {}}, std::nullopt};
}

std::optional<QString> firstMissingPath(const WindowsSystem &system, const QStringList &arguments)
{
    // Switches and relative paths are not checked, since only an absolute path can be tested
    // without knowing the working folder.
    for (const QString &argument : arguments)
        if (isAbsolutePath(argument) && !system.isFile(argument) && !system.isFolder(argument))
            return argument;
    return std::nullopt;
}

} // namespace

LaunchResult resolveLaunch(const WindowsSystem &system, const QString &path)
{
    const QString extension = lowerExtensionOf(path);
    // The path is returned without a test that the file exists.
    if (extension == QLatin1String(".exe") || extension == QLatin1String(".com"))
        return ProgramLaunch{path, {}, {}};
    if (extension == QLatin1String(".cmd") || extension == QLatin1String(".bat"))
        return resolveCommandFile(system, path, 0);
    if (extension == QLatin1String(".ps1"))
        if (auto shim = resolveCursorAgentShim(system, path, fileNameOf(path)))
            return *shim;
    return failure(LaunchFailureKind::notProgram, path);
}

LaunchResult resolveCommandFile(const WindowsSystem &system, const QString &path, int depth)
{
    const std::optional<QString> text = system.latin1Text(path);
    if (!text)
        return failure(LaunchFailureKind::broken, path, path);
    const launch::EnvironmentLookup environment = [&system](const QString &name) { return system.environment(name); };

    // Holds the latest problem, reported only if no later candidate starts: a first line with a
    // missing file does no harm when the second resolves.
    std::optional<LaunchFailure> remembered;
    for (const QStringList &candidate : launch::commandFileCandidates(*text, path, environment)) {
        // A candidate must hold at least its program, since first() needs a non-empty list.
        const QString &program = candidate.first();
        const QStringList arguments = candidate.mid(1);
        if (isPowerShell(program)) {
            const auto script = launch::powerShellScriptOf(arguments);
            if (!script)
                continue;
            // PowerShell itself is not returned as the program. A shim that is recognised but
            // incomplete returns its failure here and ends the search; any other script moves on
            // to the next line.
            if (auto shim = resolveCursorAgentShim(system, *script, fileNameOf(path)))
                return *shim;
            continue;
        }
        ProgramFound found = findCandidateProgram(system, program, depth);
        if (found.problem) {
            remembered = found.problem;
            continue;
        }
        if (!found.result)
            continue;
        // A problem further down the chain ends the whole resolution.
        if (std::holds_alternative<LaunchFailure>(*found.result))
            return *found.result;
        ProgramLaunch started = std::get<ProgramLaunch>(*found.result);
        if (const auto missing = firstMissingPath(system, arguments)) {
            remembered = failure(LaunchFailureKind::broken, {}, *missing);
            continue;
        }
        // Appended after what a nested file already supplied: if that gave node with index.js and
        // this line adds --flag, the order is node index.js --flag. The other way round, node
        // would take the flag as its own.
        started.leadingArguments += arguments;
        // Set after nesting is resolved, so this file's NODE_PATH replaces one from a nested file.
        if (const auto nodePath = launch::commandFileNodePath(*text, path, environment))
            started.extraEnvironment[QStringLiteral("NODE_PATH")] = *nodePath;
        return started;
    }
    // With no problem remembered, the file held no line that could be followed, which is a
    // different kind from a broken one.
    if (!remembered)
        return failure(LaunchFailureKind::commandFile, path);
    return failure(remembered->kind, path, remembered->detail);
}

std::optional<LaunchResult> resolveCursorAgentShim(const WindowsSystem &system, const QString &script,
                                                   const QString &invokedAs)
{
    const QString name = fileNameOf(script).toLower();
    if (name != QLatin1String("cursor-agent.ps1") && name != QLatin1String("agent.ps1"))
        return std::nullopt;
    QString folder = folderOf(script);
    // A node.exe beside the script settles the folder, even if index.js is missing there; the
    // versions folder is then not tried.
    if (!system.isFile(joinPath(folder, QStringLiteral("node.exe")))) {
        const QString versions = joinPath(folder, QStringLiteral("versions"));
        const auto names = system.subFolders(versions);
        const auto newest = names ? launch::newestDatedVersion(*names) : std::nullopt;
        if (!newest)
            return failure(LaunchFailureKind::broken, script, versions);
        folder = joinPath(versions, *newest);
    }
    const QString node = joinPath(folder, QStringLiteral("node.exe"));
    const QString index = joinPath(folder, QStringLiteral("index.js"));
    // Both files are needed, and the first one missing becomes the failure's detail.
    for (const QString &file : {node, index})
        if (!system.isFile(file))
            return failure(LaunchFailureKind::broken, script, file);
    ProgramLaunch launch{node, {index}, {{QStringLiteral("CURSOR_INVOKED_AS"), invokedAs}}};
    const auto local = system.environment(QStringLiteral("LOCALAPPDATA"));
    // A cache folder the user has already set is left alone, and without LOCALAPPDATA none is
    // chosen.
    if (local && !system.environment(QStringLiteral("NODE_COMPILE_CACHE")))
        launch.extraEnvironment[QStringLiteral("NODE_COMPILE_CACHE")] =
            joinPath(*local, QStringLiteral("cursor-compile-cache"));
    return launch;
}

} // namespace quorvel::windows
