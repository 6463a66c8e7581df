#pragma once

#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/ideas/idea_linking.h"
#include "app/keywords/ideas/idea_making.h"
#include "app/keywords/ideas/idea_merging.h"
#include "app/keywords/ideas/idea_shaping.h"

namespace quorvel {

// Makes an idea with the settings' starter markets in force.
class CreateIdeaUseCase
{
public:
    CreateIdeaUseCase(IdeaStores stores, SettingsStore &settings) : m_stores(stores), m_settings(settings) {}
    QCoro::Task<TrackedApp> operator()(IdeaDraft draft) const;

private:
    IdeaStores m_stores;
    SettingsStore &m_settings;
};

// Links an idea to its store app; its card and listings are read through the sources
// routed now, as a found app's are.
class LinkIdeaToStoreAppUseCase
{
public:
    explicit LinkIdeaToStoreAppUseCase(IdeaLinkServices services) : m_services(std::move(services)) {}
    QCoro::Task<std::optional<LinkedIdea>> operator()(TrackedApp idea, AppCard card, QString marketCode,
                                                      EAppKind kind = EAppKind::mine) const;

private:
    IdeaLinkServices m_services;
};

// Merges an idea into an app; the idea's active tasks are stopped before it goes.
class MergeIdeaIntoAppUseCase
{
public:
    MergeIdeaIntoAppUseCase(AppsRepository &apps, KeywordsStore &keywords, TaskQueue &queue)
        : m_apps(apps)
        , m_keywords(keywords)
        , m_queue(queue)
    {}
    QCoro::Task<IdeaMerge> operator()(TrackedApp idea, TrackedApp app) const;

private:
    AppsRepository &m_apps;
    KeywordsStore &m_keywords;
    TaskQueue &m_queue;
};

// Queues the AI's naming of an idea. Whether the AI serves the smart role is the
// caller's to say (it knows the settings in force): nothing is queued while it does not.
class StartShapeIdeaTaskUseCase
{
public:
    StartShapeIdeaTaskUseCase(TaskQueue &queue, AppsRepository &apps, AskAiJson askAi)
        : m_queue(queue)
        , m_apps(apps)
        , m_askAi(std::move(askAi))
    {}
    std::optional<TaskRecord> operator()(const TrackedApp &idea, IdeaShapeRequest request, bool aiReady,
                                         ShapeIdeaOptions options = {}) const;

private:
    TaskQueue &m_queue;
    AppsRepository &m_apps;
    AskAiJson m_askAi;
};

// The way to the AI over the container's services. The AI's area makes it (the ideas
// know no AI client); the composition of the app hands it over.
using AskAiJsonOver = std::function<AskAiJson(ServiceContainer &)>;

// Fills the rows of the idea operations in the seeds. The rivals store comes with the
// scans' rows; the shaping row is filled only when the way to the AI is given.
void addIdeaOperationRows(ServiceSeeds &seeds, AskAiJsonOver askAi = {});

} // namespace quorvel
