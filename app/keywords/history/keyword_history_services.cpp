/*
 * Serves an app's keyword history in two ways: a read loads the app, then its searched keywords,
 * then their history, and leaves the result in a shared cache; a cached lookup answers from that
 * cache without touching the database. The read is a coroutine, so after its waits on the two
 * stores it asks the disposed flag before it goes on to the next one.
 */
#include "app/keywords/history/keyword_history_services.h"

#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

QString appGoneText()
{
    // The English sentence stands in when the current translations hold no text under the key.
    const auto entry = texts::currentTranslations().translationByKey(QStringView(u"errors.appGone"));
    return entry.isText() ? entry.text() : QStringLiteral("This app is no longer in the list.");
}

} // namespace

KeywordHistoryUseCase::KeywordHistoryUseCase(AppsRepository &apps, KeywordsStore &keywords, LocalDatabase &database,
                                             const SettingsStore *settings, std::shared_ptr<KeywordHistoryCache> cache,
                                             std::shared_ptr<const bool> servicesDisposed)
    : m_apps(apps)
    , m_keywords(keywords)
    , m_database(database)
    , m_settings(settings)
    , m_cache(std::move(cache))
    , m_servicesDisposed(std::move(servicesDisposed))
{}

void KeywordHistoryUseCase::stopIfServicesDisposed() const
{
    // Without a flag there is nothing to watch, and the check passes.
    if (m_servicesDisposed && *m_servicesDisposed)
        throw DatabaseError(QStringLiteral("The database is closed"));
}

QCoro::Task<KeywordHistory> KeywordHistoryUseCase::read(QString appId)
{
    auto finding = m_apps.findAppById(appId);
    const std::optional<TrackedApp> app = co_await finding;
    // The services (the stores, the database) may have gone while it waited.
    stopIfServicesDisposed();
    if (!app)
        throw OperationError(EActionFailure::notFound, appGoneText());
    // Without a settings store the default day boundary counts. The same `today` sets the days
    // asked for here and goes to the reader below, so both work from one day even if midnight
    // passes during a wait.
    const QString today = dayKey(m_settings ? m_settings->current() : defaultSettings(), appClock().now());
    // Only keywords searched in the window have a history to read.
    auto loading = m_keywords.loadSearchedAppKeywords(appId, historyDayKeys(today));
    std::vector<TrackedKeyword> keywords = co_await loading;
    stopIfServicesDisposed();
    auto reading = readKeywordHistory(m_database, *app, std::move(keywords), today);
    KeywordHistory history = co_await reading;
    // Stored as a copy, since the same history is still returned.
    cacheKeywordHistory(*m_cache, appId, history);
    co_return history;
}

std::optional<KeywordHistory> KeywordHistoryUseCase::cached(const QString &appId) const
{
    return m_cache->find(appId);
}

void KeywordHistoryUseCase::remember(const QString &appId, KeywordHistory history)
{
    cacheKeywordHistory(*m_cache, appId, std::move(history));
}

void addKeywordHistoryRows(ServiceSeeds &seeds)
{
    // One cache for the life of the process, shared by every use case handed out.
    auto cache = std::make_shared<KeywordHistoryCache>();
    // Both lambdas hold the shared pointer by value, so the cache outlives this function.
    seeds.areaRows[238] = [cache](ServiceContainer &c) {
        c.registerFactory<KeywordHistoryUseCase>([cache](ServiceContainer &c) {
            return std::make_shared<KeywordHistoryUseCase>(c.resolve<AppsRepository>(), c.resolve<KeywordsStore>(),
                                                           c.resolve<LocalDatabase>(), c.find<SettingsStore>(), cache,
                                                           c.disposedFlag());
        });
    };
}

} // namespace quorvel
