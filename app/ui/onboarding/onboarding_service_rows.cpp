/*
 * Registers the onboarding's services bundle and its controller with the container. The bundle is
 * a set of functions over services taken from the container, plus the AI link. The controller's
 * factory makes a bundle, builds the controller from it and, when there is an AI link, has the
 * link's progress listener refresh the controller. Optional services that are not there leave
 * their functions or the link empty.
 */
#include "app/ui/onboarding/onboarding_service_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/settings/ai_use_cases.h"
#include "app/core/db/apps_repository.h"
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/lifecycle/desktop_use_cases.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/onboarding/onboarding_ai_link.h"

namespace quorvel {

namespace {

using Container = ServiceContainer;

// Keys into areaRows; another row set under the same number would replace the one here.
enum Row {
    onboardingServicesRow = 211,
    onboardingControllerRow = 247,
};

OnboardingServices onboardingServicesOf(Container &c)
{
    OnboardingServices services;
    // The functions keep plain pointers to the container's services, so the bundle must not be
    // used after those are gone.
    PreferencesAccess *preferences = &c.resolve<PreferencesAccess>();
    services.readBool = [preferences](const QString &key) { return preferences->boolValue(key); };
    services.writeBool = [preferences](const QString &key, bool value) { preferences->setBool(key, value); };
    SettingsStore *settings = &c.resolve<SettingsStore>();
    services.currentSettings = [settings] { return settings->current(); };
    services.saveSettings = [settings](AppSettings next) { return settings->saveSettings(std::move(next)); };
    services.watchSettings = [settings](QObject *context, std::function<void(const AppSettings &)> changed) {
        QObject::connect(settings, &SettingsStore::settingsChanged, context, std::move(changed));
    };
    // find() may give null. Without a repository both functions stay empty, and a caller has to
    // test them before a call.
    if (AppsRepository *apps = c.find<AppsRepository>()) {
        services.allTrackedApps = [apps] { return apps->loadAllApps(); };
        services.watchApps = [apps](QObject *context, std::function<void()> changed) {
            QObject::connect(apps, &AppsRepository::changed, context, [changed](const AppChangeEvent &) { changed(); });
        };
    }
    if (c.kindOf<DailyScanJobSync>()) {
        DailyScanJobSync *job = &c.resolve<DailyScanJobSync>();
        services.scanJobRefusal = scanJobRefusalText(job);
        services.watchScanJob = scanJobOutcomeWatch(job);
    }
    services.readNoticePermission = [] { return NoticePermissionRead{}.read(); };
    services.requestNoticePermission = [] { return NoticePermissionAsk{}.ask(); };
    NoticeService *notices = &c.resolve<NoticeService>();
    if (AiGateway *gateway = c.find<AiGateway>()) {
        // Shared with the detect function below, which keeps it alive. It stays null when no such
        // use case is registered, and detection then gives an empty list.
        std::shared_ptr<DetectLocalAiUseCase> detect;
        if (c.kindOf<DetectLocalAiUseCase>())
            detect = c.make<DetectLocalAiUseCase>();
        services.ai = std::make_shared<OnboardingAiLink>(
            *gateway, *settings,
            [detect]() -> QCoro::Task<std::vector<EAiService>> {
                if (!detect)
                    co_return std::vector<EAiService>{};
                co_return co_await (*detect)();
            },
            [notices](const QString &text) { notices->showErrorNotice(text); });
    }
    return services;
}

} // namespace

void addOnboardingRows(ServiceSeeds &seeds)
{
    seeds.areaRows[onboardingServicesRow] = [](Container &c) {
        c.registerFactory<OnboardingServices>(
            [](Container &c) { return std::make_shared<OnboardingServices>(onboardingServicesOf(c)); });
    };
    seeds.areaRows[onboardingControllerRow] = [](Container &c) {
        c.registerLazySingleton<OnboardingController>(
            [](Container &c) {
                auto controller =
                    std::make_shared<OnboardingController>(*c.make<OnboardingServices>(), &c.resolve<NoticeService>());
                if (auto *link = onboardingAiLinkOf(*controller)) {
                    QPointer<OnboardingController> live(controller.get());
                    // The link is made before the controller, so its listener can be set only
                    // here. The QPointer does not keep the controller alive and is null once it is
                    // gone.
                    link->setProgressListener([live] {
                        if (live)
                            live->refreshOnboardingProgress();
                    });
                }
                return controller;
            },
            [](OnboardingController &controller) -> QCoro::Task<void> {
                controller.dispose();
                // dispose() is a plain call with nothing to wait for; co_return makes this a
                // coroutine, as the Task result needs.
                co_return;
            });
    };
}

} // namespace quorvel
