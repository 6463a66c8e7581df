#pragma once

#include "app/sources/calls/stop_signal.h"
#include "app/sources/modules/module_manifest.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

inline constexpr qint64 maxModuleAnswerBytes = 8 * 1024 * 1024;

// One run of a command module: the request on its standard input, the answer
// on its standard output, its error lines to the module's log.
struct CommandModuleRun
{
    QString moduleName;
    QStringList command;
    std::chrono::microseconds answerLimit{30'000'000};
    QString folder; // the module's folder, also the working folder
    QStringList searchFolders; // where a bare program name is looked for
    QProcessEnvironment environment; // moduleProgramEnvironment already applied
    QStringList secrets; // masked out of every logged line
    std::function<void(const QString &)> log;
};

// Gives the decoded answer (a failure envelope included), or throws
// SourceError, or SourceStopped when the stop came first. Nothing the run
// started is left running when it returns.
QCoro::Task<nlohmann::ordered_json> callCommandModule(CommandModuleRun run, nlohmann::ordered_json request,
                                                      StopSignalPtr stop = nullptr);

} // namespace quorvel
