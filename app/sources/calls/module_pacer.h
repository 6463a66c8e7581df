#pragma once

#include "app/core/settings/app_settings.h"
#include "app/sources/calls/stop_signal.h"
#include "app/sources/modules/module_manifest.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>

namespace quorvel {

// The pace of one module mode: calls queue one pause apart, the pauses
// stretch after the source turns requests away and shrink after steady success.
class ModulePacer
{
public:
    static constexpr double step = 1.4;
    static constexpr double most = 6.0;
    static constexpr qint64 coolOffMicros = 15'000'000;
    static constexpr int successesToRecover = 100;

    explicit ModulePacer(ModulePauses pauses) : m_pauses(std::move(pauses)) {}

    // Books the call's slot at once, then waits for it on the wait clock.
    // Gives the time waited; throws SourceStopped when the stop comes first.
    QCoro::Task<std::chrono::microseconds> waitForSlot(std::optional<DataKind> kind, StopSignalPtr stop = nullptr);
    // How long a call of the kind would wait now for its slot: zero when it is free.
    std::chrono::microseconds timeUntilNextRequest(std::optional<DataKind> kind) const;
    void slowDown();
    void speedUp();
    std::chrono::microseconds scaledPause(std::chrono::microseconds pause) const;
    double factor() const { return m_factor; }

private:
    ModulePauses m_pauses;
    double m_factor = 1.0;
    int m_successes = 0;
    qint64 m_lastSlowDown = std::numeric_limits<qint64>::min() / 2;
    qint64 m_nextFree = 0;
    std::map<DataKind, qint64> m_nextFreeByKind;
};

} // namespace quorvel
