#include "app/ui/settings/scans_actions.h"

#include "app/core/db/app_cards_repository.h"
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/desktop_use_cases.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/store_widgets/store_market_picker.h"

#include <exception>

namespace quorvel {

QCoro::Task<void> clearCardCache(ServiceContainer &services)
{
    NoticeService &notices = services.resolve<NoticeService>();
    try {
        co_await services.resolve<AppCardsRepository>().deleteAllAppCards();
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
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
    store.applySettingsChange([countries = *picked](const AppSettings &settings) {
        AppSettings next = settings;
        next.starterMarkets = countries;
        return next;
    });
}

QCoro::Task<void> openTaskScheduler(ServiceContainer &services)
{
    NoticeService &notices = services.resolve<NoticeService>();
    DailyScanJobSync *job = services.kindOf<DailyScanJobSync>() ? &services.resolve<DailyScanJobSync>() : nullptr;
    try {
        co_await TaskSchedulerOpener{}.open();
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
        co_return;
    }
    if (job && !services.isDisposed())
        job->syncAgain();
}

} // namespace quorvel
