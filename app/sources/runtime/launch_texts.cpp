/*
 * Words the failures of starting and running module programs, and builds the environment those
 * programs get. moduleLaunchMessage gives a reason that moduleStartFailure can wrap with the
 * module's name, while commandModuleFailure covers a program that did run and ended with an error
 * code. moduleProgramEnvironment filters the app's variables by name and then sets the search
 * path.
 */
#include "app/sources/runtime/launch_texts.h"

#include "app/sources/calls/module_texts.h"

namespace quorvel {

QString moduleLaunchMessage(const launch::LaunchFailure &failure, const QString &command)
{
    using launch::LaunchFailureKind;
    switch (failure.kind) {
    case LaunchFailureKind::notProgram:
        return moduleText("errors.modules.notProgram", {{"path", failure.file}});
    case LaunchFailureKind::commandFile:
        return moduleText("errors.modules.commandFile", {{"command", command}});
    case LaunchFailureKind::broken:
        return moduleText("errors.modules.broken", {{"path", failure.file}, {"file", failure.detail}});
    case LaunchFailureKind::noNode:
        return moduleText("errors.modules.noNode", {{"command", command}});
    case LaunchFailureKind::tooLong:
        return moduleText("errors.modules.tooLong", {{"limit", failure.limit}});
    case LaunchFailureKind::notFound:
        break;
    }
    // Reached for notFound, and for a kind the switch does not list.
    return moduleText("errors.modules.notInstalled", {{"command", command}});
}

SourceError moduleStartFailure(const QString &moduleName, const QString &reason)
{
    return SourceError(StoreFailure::unusable,
                       moduleText("errors.modules.cannotStart", {{"name", moduleName}, {"error", reason}}));
}

SourceError commandModuleFailure(const QString &moduleName, int exitCode, const QString &errorText)
{
    QStringList lines;
    for (const QString &line : errorText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    // Keeps the last three non-blank lines: with five lines, mid(2) drops the first two.
    if (lines.size() > 3)
        lines = lines.mid(lines.size() - 3);
    const QString details = lines.join(QStringLiteral(" \u00b7 "));
    // Exit code 2 is the program's way to report a limit. Its own error lines then become the
    // message, and the general text is used only when it wrote none.
    if (exitCode == 2) {
        if (details.isEmpty())
            return SourceError(StoreFailure::limited, moduleText("errors.modules.limited", {{"name", moduleName}}));
        return SourceError(StoreFailure::limited, moduleName + QStringLiteral(": ") + details);
    }
    return SourceError(StoreFailure::failed,
                       moduleText("errors.modules.exitCode",
                                  {{"name", moduleName},
                                   {"code", exitCode},
                                   {"output", details.isEmpty() ? QStringLiteral("\u2014") : details}}));
}

QProcessEnvironment moduleProgramEnvironment(const QProcessEnvironment &base, const QStringList &folders)
{
    static const char *secretWords[] = {"KEY", "TOKEN", "SECRET", "PASSWORD", "PASSWD", "CREDENTIAL"};
    QProcessEnvironment environment;
    // The search path keeps the spelling the app's environment gives it.
    QString pathName;
    for (const QString &name : base.keys()) {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("PATH") && pathName.isEmpty())
            pathName = name;
        bool dropped = upper.startsWith(QLatin1String("QUORVEL_"));
        // Matches anywhere in the upper-cased name, so both api_key and KEYBOARD_LAYOUT are left
        // out.
        for (const char *word : secretWords)
            dropped = dropped || upper.contains(QLatin1String(word));
        if (!dropped)
            environment.insert(name, base.value(name));
    }
    // Replaces the path copied in the loop, so the program sees the search folders and not the
    // app's own path.
    environment.insert(pathName.isEmpty() ? QStringLiteral("PATH") : pathName, folders.join(QLatin1Char(':')));
    return environment;
}

} // namespace quorvel
