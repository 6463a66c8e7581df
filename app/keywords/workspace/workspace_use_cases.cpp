#include "app/keywords/workspace/workspace_use_cases.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/rivals_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"

#include <exception>

namespace quorvel {

QCoro::Task<std::vector<DBRivalItem>> RivalsOfAppUseCase::operator()(QString appId) const
{
    return store->rivalsOfApp(std::move(appId));
}

QCoro::Task<void> AddRivalUseCase::operator()(DBRivalItem rival) const
{
    return store->saveRival(std::move(rival));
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
    settings->filtersOpen().set(open);
    return true;
}

} // namespace quorvel
