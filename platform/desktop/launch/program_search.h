#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <variant>

namespace quorvel::launch {

// What a command becomes before anything starts: the program to run, the
// arguments that go before the caller's, and variables added to the child's
// environment.
struct ProgramLaunch
{
    QString program;
    QStringList leadingArguments;
    std::map<QString, QString> extraEnvironment;
    bool operator==(const ProgramLaunch &) const = default;
};

enum class LaunchFailureKind { notProgram, commandFile, broken, noNode, tooLong, notFound };

// Why a command could not be turned into a launch.
struct LaunchFailure
{
    LaunchFailureKind kind = LaunchFailureKind::notFound;
    QString file; // the program, script or command file concerned
    QString detail; // broken: the missing file it starts
    qint64 limit = 0; // tooLong: the largest length the system accepts
    bool operator==(const LaunchFailure &) const = default;
};

using LaunchResult = std::variant<ProgramLaunch, LaunchFailure>;

// The folders searched for a bare name: PATH split at ":", then the caller's
// install places, then the system's program folders, without repeats.
QStringList searchFolders(const QString &pathVariable, const QStringList &installPlaces = {});
// A regular file (links followed) with execute permission, or nothing.
std::optional<QString> findOnPath(const QString &name, const QStringList &folders);
// "python3" tries python3 then python, "python" the reverse; others themselves.
QStringList pythonCandidates(const QString &name);
// A command's first element as a program. A text holding "/" is taken from
// the base folder (the module's folder); any other is searched. "#!" scripts
// are followed to their interpreter; command files never run.
LaunchResult resolveLaunch(const QString &command, const QString &baseFolder, const QStringList &folders);
// Each argument under 131,072 bytes, and arguments with the environment
// under the system's ARG_MAX.
bool commandLineFits(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
// The largest single argument the system takes.
inline constexpr qint64 maxArgumentBytes = 131072;
qint64 systemArgumentLimit();

// The newest of the version folders named by a date and an optional time
// ("2024.5.31-ab12", "2024.05.31-10-20-30-ab12"), or nothing.
std::optional<QString> newestDatedVersion(const QStringList &names);

} // namespace quorvel::launch
