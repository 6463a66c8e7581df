/*
 * Binds the queueing functions for finding and bringing keywords to a task queue and a job, so
 * that callers pass only the app, the markets and the options. The use cases decide nothing
 * themselves: an empty result comes straight from the queueing function. The rows at the end tell
 * a service container how to build them.
 */
#include "app/keywords/meanings/keyword_task_rows.h"

namespace quorvel {

std::optional<TaskRecord> StartFindKeywordsTaskUseCase::operator()(const TrackedApp &app, const QStringList &markets,
                                                                   FindKeywordsOptions options) const
{
    return queueFindKeywords(m_queue, m_finder, app, markets, std::move(options));
}

std::optional<TaskRecord> StartBringKeywordsTaskUseCase::fromMarket(const TrackedApp &app, const QString &market,
                                                                    const QStringList &targets,
                                                                    std::optional<EActionOrigin> origin) const
{
    // The runner is copied, not moved, so one use case can queue many tasks.
    return queueBringKeywordsFromMarket(m_queue, m_runner, app, market, targets, origin);
}

std::optional<TaskRecord> StartBringKeywordsTaskUseCase::ofKeywords(const TrackedApp &app,
                                                                    const std::vector<TrackedKeyword> &keywords,
                                                                    const QStringList &targets,
                                                                    std::optional<EActionOrigin> origin) const
{
    return queueBringKeywords(m_queue, m_runner, app, keywords, targets, origin);
}

void addKeywordTaskRows(ServiceSeeds &seeds)
{
    // Filling the row only stores a function. Running it registers a factory, and the queue and
    // the job are looked up when that factory runs. The queue is held by reference and so must
    // outlive the use case, while the job is shared.
    seeds.areaRows[250] = [](ServiceContainer &c) {
        c.registerFactory<StartBringKeywordsTaskUseCase>([](ServiceContainer &c) {
            return std::make_shared<StartBringKeywordsTaskUseCase>(c.resolve<TaskQueue>(), c.make<BringRunner>());
        });
    };
    seeds.areaRows[266] = [](ServiceContainer &c) {
        c.registerFactory<StartFindKeywordsTaskUseCase>([](ServiceContainer &c) {
            return std::make_shared<StartFindKeywordsTaskUseCase>(c.resolve<TaskQueue>(), c.make<KeywordFinder>());
        });
    };
}

} // namespace quorvel
