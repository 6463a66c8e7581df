/*
 * Carries out the scans section's actions as coroutines over the service container: clearing
 * cards, storing starter countries and market languages, opening the task scheduler.
 * chooseMarketLanguages only asks and hands the answer to saveMarketLanguages, which does the
 * work. After a dialog closes, the container is tested with isDisposed before anything more is
 * done, because it can be disposed while the dialog is open.
 */
#include "app/ui/settings/scans_actions.h"

#include "app/core/db/app_cards_repository.h"
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/desktop_use_cases.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/store_widgets/market_language_dialog.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/core/db/apps_repository.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/sources/markets/market_tables.h"

#include <exception>

namespace quorvel {

QCoro::Task<void> clearCardCache(ServiceContainer &services)
{
    NoticeService &notices = services.resolve<NoticeService>();
    try {
        co_await services.resolve<AppCardsRepository>().deleteAllAppCards();
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
        // Leaves here so that a failure is not followed by the success notice.
        co_return;
    }
    notices.showSuccessNotice(texts::currentTranslations().settings().scans().cacheCleared());
}

QCoro::Task<void> pickStarterCountries(QWidget *context, ServiceContainer &services)
{
    SettingsStore &store = services.resolve<SettingsStore>();
    const QStringList current = store.current().starterMarkets;
    const QString title = texts::currentTranslations().settings().scans().newAppCountriesTitle();
    const std::optional<QStringList> picked = co_await pickStoreMarkets(context, current, title, EStore::appStore);
    if (!picked || services.isDisposed())
        co_return;
    // The countries are put into the settings the store hands in, not into those read before the
    // dialog, so this does not write back an older copy.
    store.applySettingsChange([countries = *picked](const AppSettings &settings) {
        AppSettings next = settings;
        next.starterMarkets = countries;
        return next;
    });
}

// Takes chosen by value, so the coroutine keeps its own copy across the waits.
QCoro::Task<void> saveMarketLanguages(ServiceContainer &services, EStore store, QHash<QString, QString> chosen)
{
    NoticeService &notices = services.resolve<NoticeService>();
    SettingsStore &settings = services.resolve<SettingsStore>();
    const AppSettings current = settings.current();
    AppSettings next = current;
    QStringList changed;
    for (const Market &market : marketsOfStore(store)) {
        // Erased first, so a market absent from chosen ends with no entry. Only this store's codes
        // are visited.
        next.marketLanguages.erase(market.code);
        if (chosen.contains(market.code))
            next.marketLanguages[market.code] = chosen.value(market.code);
        const auto was = current.marketLanguages.find(market.code);
        const QString before = was == current.marketLanguages.end() ? QString() : was->second;
        // No entry counts as an empty string on both sides: "fr" before and nothing chosen is a
        // change, nothing before and nothing chosen is not.
        if (before != chosen.value(market.code))
            changed.append(market.code);
    }
    try {
        // The order matters: a failed save throws before any card is deleted, and listings are
        // fetched only once the cards are gone.
        co_await settings.saveSettings(next);
        co_await services.resolve<AppCardsRepository>().deleteAppCardsOfMarkets(changed);
        if (changed.isEmpty() || !services.kindOf<FetchMissingListingsUseCase>())
            co_return;
        const std::shared_ptr<FetchMissingListingsUseCase> fetch = services.make<FetchMissingListingsUseCase>();
        for (const TrackedApp &app : co_await services.resolve<AppsRepository>().loadAllApps()) {
            // Only the changed markets this app is in: with us, ca and fr in the app and ca and ch
            // changed, ca alone is fetched.
            QStringList markets;
            for (const QString &code : app.markets)
                if (changed.contains(code))
                    markets.append(code);
            if (!markets.isEmpty())
                co_await (*fetch)(app, markets);
        }
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> chooseMarketLanguages(QWidget *context, ServiceContainer &services, EStore store)
{
    const std::optional<QHash<QString, QString>> chosen = co_await showMarketLanguageDialog(context, store);
    if (!chosen || services.isDisposed())
        co_return;
    co_await saveMarketLanguages(services, store, *chosen);
}

QCoro::Task<void> openTaskScheduler(ServiceContainer &services)
{
    NoticeService &notices = services.resolve<NoticeService>();
    // Looked up before the wait; null when the container has no such service, and then nothing is
    // synced.
    DailyScanJobSync *job = services.kindOf<DailyScanJobSync>() ? &services.resolve<DailyScanJobSync>() : nullptr;
    try {
        TaskSchedulerOpener opener;
        co_await opener.open();
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
        co_return;
    }
    if (job && !services.isDisposed())
        job->syncAgain();
}

} // namespace quorvel
