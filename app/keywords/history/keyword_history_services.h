#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/history/keyword_history_reader.h"

#include <memory>

namespace quorvel {

// The keyword history of an app over the 30 days up to today (by the settings'
// day boundary), kept for the last five apps read.
class KeywordHistoryUseCase
{
public:
    // `servicesDisposed` (the container's flag, or none) is asked after each wait.
    KeywordHistoryUseCase(AppsRepository &apps, KeywordsStore &keywords, LocalDatabase &database,
                          const SettingsStore *settings, std::shared_ptr<KeywordHistoryCache> cache,
                          std::shared_ptr<const bool> servicesDisposed = nullptr);

    // An app that is not tracked fails with the "no longer in the list" text.
    QCoro::Task<KeywordHistory> read(QString appId);
    std::optional<KeywordHistory> cached(const QString &appId) const;
    // Keeps a history read elsewhere (the agent's overview) for the pages.
    void remember(const QString &appId, KeywordHistory history);

private:
    void stopIfServicesDisposed() const;

    AppsRepository &m_apps;
    KeywordsStore &m_keywords;
    LocalDatabase &m_database;
    const SettingsStore *m_settings;
    std::shared_ptr<KeywordHistoryCache> m_cache;
    std::shared_ptr<const bool> m_servicesDisposed;
};

// Fills the keyword history's row in the seeds.
void addKeywordHistoryRows(ServiceSeeds &seeds);

} // namespace quorvel
