#pragma once

#include "app/core/services/service_container.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"
#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcoroasyncgenerator.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// One step of a module check: the store tool it belongs to (none for the module as a
// whole and its numbers and ideas), how it went, and its text in the current language.
struct CheckStep
{
    std::optional<DataKind> tool;
    ESourceTrialOutcome outcome = ESourceTrialOutcome::answered;
    QString text;
    // A request made of the module (a store tool, its numbers, its ideas), not a line of
    // its log or of its start.
    bool request = false;

    bool operator==(const CheckStep &) const = default;
};

// Asks one module, for one store, each operation it does once with a sample, and gives
// a step for each (and one for each line the module logs meanwhile). The stream asks the
// next operation only once its consumer takes the step before; dropping the stream stops
// the check there. Texts and log lines are masked over the module's secret settings.
// The check reloads the module first. Errors that are no step end the stream. A fired
// stop ends the request under way (a module's process is killed) and the stream with
// SourceStopped.
QCoro::AsyncGenerator<CheckStep> checkModule(std::shared_ptr<ServiceContainer> services, QString moduleId, EStore store,
                                             StopSignalPtr stop = nullptr);

} // namespace quorvel
