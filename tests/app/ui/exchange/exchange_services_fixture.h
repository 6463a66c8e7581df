#pragma once
// The services the backup rows need, as the app registers them, over a real database file
// holding two keywords, with real settings and the given file chooser.
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/exchange/exchange_service_rows.h"
#include "app/ui/settings_page/file_chooser_service.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

#include <memory>

namespace quorvel::test {

// Hands the services an object the fixture owns.
template <typename T>
std::shared_ptr<T> unowned(T &object)
{
    return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

template <typename Chooser>
struct ExchangeServicesFixture : RowServicesFixture
{
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(db.home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    SettingsStore settings{preferences, &notices};
    Chooser chooser;
    ServiceContainer services;

    ExchangeServicesFixture()
    {
        db.seed({storedKeyword("k1", "a", "us", "budget"), storedKeyword("k2", "a", "de", "haushalt")});
        services.add(unowned(db.db));
        services.add(unowned(settings));
        services.add<FileChooserService>(unowned(chooser));
        services.add(unowned(notices));
        ServiceSeeds seeds;
        addExchangeRows(seeds);
        for (const int row : {145, 217, 218, 219, 220, 259, 260, 281})
            seeds.areaRows.at(row)(services);
    }
};

} // namespace quorvel::test
