#pragma once

#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/ideas/idea_linking.h"
#include "app/keywords/ideas/idea_making.h"
#include "app/keywords/ideas/idea_merging.h"
#include "app/keywords/ideas/idea_shaping.h"

namespace quorvel {

class AiGateway;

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

// Queues the AI's naming of an idea while the smart role is ready.
class StartShapeIdeaTaskUseCase
{
public:
    StartShapeIdeaTaskUseCase(TaskQueue &queue, AppsRepository &apps, AiGateway &gateway)
        : m_queue(queue)
        , m_apps(apps)
        , m_gateway(gateway)
    {}
    std::optional<TaskRecord> operator()(const TrackedApp &idea, IdeaShapeRequest request,
                                         ShapeIdeaOptions options = {}) const;

private:
    TaskQueue &m_queue;
    AppsRepository &m_apps;
    AiGateway &m_gateway;
};

// Fills the rows of the idea operations in the seeds. The rivals store and the AI
// gateway come with their own areas (the scans' and the AI's rows).
void addIdeaOperationRows(ServiceSeeds &seeds);

} // namespace quorvel
