#pragma once

#include "app/core/util/failures.h"
#include "platform/desktop/launch/program_search.h"

#include <QProcessEnvironment>
#include <QString>

namespace quorvel {

// The words of a launch failure for a module's user, naming the command as
// the manifest gives it.
QString moduleLaunchMessage(const launch::LaunchFailure &failure, const QString &command);
// "The module NAME does not start: ...", kind unusable.
SourceError moduleStartFailure(const QString &moduleName, const QString &reason);
// A run that ended with a code other than 0 and gave no envelope.
SourceError commandModuleFailure(const QString &moduleName, int exitCode, const QString &errorText);

// The environment a module's program gets: the app's own without anything
// that looks like a secret (names holding KEY, TOKEN, SECRET, PASSWORD,
// PASSWD or CREDENTIAL, or starting with QUORVEL_), with PATH set to the
// search folders. Secrets reach a program only inside its request.
QProcessEnvironment moduleProgramEnvironment(const QProcessEnvironment &base, const QStringList &folders);

} // namespace quorvel
