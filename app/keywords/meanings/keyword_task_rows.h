#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/meanings/bring_keywords_queue.h"

#include <memory>

namespace quorvel {

// Queues a find for the markets no active find of the app covers yet.
class StartFindKeywordsTaskUseCase
{
public:
    StartFindKeywordsTaskUseCase(TaskQueue &queue, std::shared_ptr<KeywordFinder> finder)
        : m_queue(queue)
        , m_finder(std::move(finder))
    {}

    std::optional<TaskRecord> operator()(const TrackedApp &app, const QStringList &markets,
                                         FindKeywordsOptions options) const;

private:
    TaskQueue &m_queue;
    std::shared_ptr<KeywordFinder> m_finder;
};

// Queues a bring of a market's keywords, or of picked keywords, into the targets no
// active bring of the same kind covers yet.
class StartBringKeywordsTaskUseCase
{
public:
    StartBringKeywordsTaskUseCase(TaskQueue &queue, std::shared_ptr<BringRunner> runner)
        : m_queue(queue)
        , m_runner(std::move(runner))
    {}

    std::optional<TaskRecord> fromMarket(const TrackedApp &app, const QString &market, const QStringList &targets,
                                         std::optional<EActionOrigin> origin = std::nullopt) const;
    std::optional<TaskRecord> ofKeywords(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                         const QStringList &targets,
                                         std::optional<EActionOrigin> origin = std::nullopt) const;

private:
    TaskQueue &m_queue;
    std::shared_ptr<BringRunner> m_runner;
};

// Fills the rows of the two in the seeds. The finder and the bring job are the
// services' singletons of `KeywordFinder` and `BringRunner`: making a use case before
// its job is registered fails with the container's "no service" error.
void addKeywordTaskRows(ServiceSeeds &seeds);

} // namespace quorvel
