#pragma once

#include "app/ai/actions/keyword_finder.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_queue.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// A store app an idea is patterned on.
struct PatternApp
{
    QString storeId;
    QString marketCode;
};

// What a findKeywords task was queued with.
struct FindTaskInput
{
    TrackedApp app;
    QStringList markets;
    BrandAllowance brands;
    bool confirmedOnly = true;
    QString hint;
    QStringList moduleIds;
    std::optional<PatternApp> pattern;
};

// 4 market runs at once with a smart AI that answers from afar (its fallback too), else 1.
int findParallelism(const AppSettings &settings);
// 3 progress steps per market with a smart AI connection, else 1.
int findStepsPerMarket(const AppSettings &settings);

// The body of a findKeywords task: one market with its stages shown, or several shared
// among workers, each market counted with its own steps.
QCoro::Task<TaskOutcome> runFindKeywordsTask(FinderServices services, FindTaskInput input, TaskHandle handle);

// One market's run for a worker: whether it may use the AI, and the step it reports.
using MarketWork = std::function<QCoro::Task<MarketFindResult>(QString market, bool useAi, std::function<void()> step)>;
// Called with the steps done and the markets done.
using MarketReport = std::function<void(int doneSteps, int marketsDone)>;

// Shares the markets among at most `workers` concurrent runs. A bad key or an unusable
// source stops new markets; other failures are counted; all failing fails the task.
QCoro::Task<TaskOutcome> runMarketWorkers(int workers, QStringList markets, MarketWork work, int stepsPerMarket,
                                          MarketReport report, std::shared_ptr<CancelToken> cancel);

// The keyword finder the keywords side queues, over the services it lives in.
class ServicesKeywordFinder : public KeywordFinder
{
public:
    explicit ServicesKeywordFinder(ServiceContainer &services) : m_services(services) {}

    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp app, QStringList markets,
                                          FindKeywordsOptions options) override;

private:
    ServiceContainer &m_services;
};

} // namespace quorvel
