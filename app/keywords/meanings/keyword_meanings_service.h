#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <vector>

namespace quorvel {

// The meanings of an app's keywords: which still need one in the settings' meaning
// language, and the writing of a batch, announced once for the app.
class KeywordMeaningsUseCase
{
public:
    KeywordMeaningsUseCase(KeywordsStore &store, const SettingsStore *settings) : m_store(store), m_settings(settings)
    {}

    // None while no meaning language is set.
    QCoro::Task<std::vector<TrackedKeyword>> keywordsNeedingMeaning(QString appId) const;
    QCoro::Task<void> writeMeanings(QString appId, QHash<QString, QString> meaningsByUid, QString language) const;

private:
    KeywordsStore &m_store;
    const SettingsStore *m_settings;
};

// Fills the meanings' row in the seeds.
void addKeywordMeaningsRow(ServiceSeeds &seeds);

} // namespace quorvel
