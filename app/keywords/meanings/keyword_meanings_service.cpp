/*
 * Finds which keywords of an app lack a meaning in the language of the settings, and stores a
 * batch of meanings, then signals the change once. Both are coroutines that take their arguments
 * by value, so these outlive each suspension.
 */
#include "app/keywords/meanings/keyword_meanings_service.h"

#include "app/keywords/meanings/phrase_languages.h"

namespace quorvel {

QCoro::Task<std::vector<TrackedKeyword>> KeywordMeaningsUseCase::keywordsNeedingMeaning(QString appId) const
{
    // The settings may be null; that reads as no language, and the store is not asked.
    const QString language = m_settings ? m_settings->current().meaningLanguage : QString();
    if (language.trimmed().isEmpty())
        co_return {};
    std::vector<TrackedKeyword> keywords = co_await m_store.loadAppKeywords(appId);
    // Qualified, because the member of the same name hides the free function.
    co_return quorvel::keywordsNeedingMeaning(keywords, language);
}

QCoro::Task<void> KeywordMeaningsUseCase::writeMeanings(QString appId, QHash<QString, QString> meaningsByUid,
                                                        QString language) const
{
    if (meaningsByUid.isEmpty())
        co_return;
    // Bound before the wait, so the emit after it does not go through `this`.
    KeywordsStore &store = m_store;
    co_await store.writeKeywordMeanings(std::move(meaningsByUid), std::move(language));
    // A meaning is a mark of the row, not a change of the app's phrases.
    emit store.keywordsChanged(appId, false);
}

void addKeywordMeaningsRow(ServiceSeeds &seeds)
{
    seeds.areaRows[179] = [](ServiceContainer &c) {
        c.registerFactory<KeywordMeaningsUseCase>([](ServiceContainer &c) {
            return std::make_shared<KeywordMeaningsUseCase>(c.resolve<KeywordsStore>(), c.find<SettingsStore>());
        });
    };
}

} // namespace quorvel
