/*
 * Carries out the workspace's actions on rivals and on the filters strip over stores handed in as
 * plain pointers. Adding a rival saves it first and only then may queue a charts reading, so a
 * full queue cannot lose the rival.
 */
#include "app/keywords/workspace/workspace_use_cases.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/rivals_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/failures.h"

#include <exception>

namespace quorvel {

QCoro::Task<std::vector<DBRivalItem>> RivalsOfAppUseCase::operator()(QString appId) const
{
    return store->rivalsOfApp(std::move(appId));
}

QCoro::Task<void> AddRivalUseCase::operator()(DBRivalItem rival) const
{
    // Copied before the first wait: the frame keeps them.
    const QString appId = rival.forAppId;
    AppsRepository *appsOf = apps;
    const std::shared_ptr<ChartsService> chartsOf = charts;
    auto saving = store->saveRival(std::move(rival));
    co_await std::move(saving);
    if (!chartsOf || !appsOf)
        co_return;
    auto finding = appsOf->findAppById(appId);
    const std::optional<TrackedApp> app = co_await std::move(finding);
    // An unset readsCharts counts as no source for charts.
    if (!app || app->kind == EAppKind::idea || !chartsOf->readsCharts || !chartsOf->readsCharts(app->store))
        co_return;
    try {
        chartsOf->queueCharts(*app);
    } catch (const TaskQueueFullError &) {
        // The rival is kept; its places come with the next reading of the charts.
    }
}

QCoro::Task<void> RemoveRivalUseCase::operator()(QString forAppId, QString rivalAppId) const
{
    return store->removeRival(std::move(forAppId), std::move(rivalAppId));
}

bool SaveFiltersOpenUseCase::operator()(bool open) const
{
    try {
        preferences->setBool(SettingsController::filtersOpenKey, open);
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
        return false;
    }
    // Reached only when the write went through, so after a failure the shared setting keeps its
    // former value and the caller gets false.
    settings->filtersOpen().set(open);
    return true;
}

} // namespace quorvel
