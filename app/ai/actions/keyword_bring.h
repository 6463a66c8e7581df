#pragma once

#include "app/ai/actions/keyword_finder.h"
#include "app/keywords/meanings/bring_keywords_queue.h"

#include <qcoro/qcorotask.h>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

// Source phrases in one AI variants request.
inline constexpr int bringBatchSize = 25;

// Which keywords a bring carries: those of a source market, or those of the uids.
using BringChoice = std::variant<QString, QSet<QString>>;
using BringProgress = std::function<void(int done, int total)>;

// Brings the chosen keywords (hidden ones left out) into each target that differs from
// a source market; gives the rows written. Without a smart AI only markets of the same
// language are paired.
QCoro::Task<int> runBringTask(FinderServices services, TrackedApp app, QStringList targets, BringChoice choice,
                              std::shared_ptr<CancelToken> cancel, BringProgress progress);

// One source market's keywords into one target: copied in the same language, else the
// AI's variants, the one the target's hints confirm best. Raises a bad key or an
// unusable hints source after the rows are written.
QCoro::Task<int> bringToMarket(FinderServices services, TrackedApp app, std::vector<TrackedKeyword> sourceKeywords,
                               std::shared_ptr<CancelToken> cancel, QString sourceMarket, QString meaningLanguage,
                               QDateTime startedAt, StopSignalPtr stop, QString targetMarket);

// The bring job the keywords side queues, over the services it lives in.
class ServicesBringRunner : public BringRunner
{
public:
    explicit ServicesBringRunner(ServiceContainer &services) : m_services(services) {}

    QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle handle, TrackedApp app, QString fromMarket,
                                             QStringList targets) override;
    QCoro::Task<TaskOutcome> bringKeywords(TaskHandle handle, TrackedApp app, QStringList keywordIds,
                                           QStringList targets) override;

private:
    QCoro::Task<TaskOutcome> run(TaskHandle handle, TrackedApp app, QStringList targets, BringChoice choice);

    ServiceContainer &m_services;
};

} // namespace quorvel
