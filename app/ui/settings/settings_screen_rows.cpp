/*
 * Puts the settings page's services into numbered rows of the seeds and its section builders into
 * the section registry. A row is a function that registers a maker once it is given a container,
 * so adding the rows builds no use case or controller. The makers fetch what they need from that
 * container when they run.
 */
#include "app/ui/settings/settings_screen_rows.h"

#include "app/core/controllers/settings_page_controller.h"
#include "app/core/development/test_database_actions.h"
#include "app/core/lifecycle/daily_scan_job_sync.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/settings/ai/ai_section.h"
#include "app/ui/settings/development_section.h"
#include "app/ui/settings/general_section.h"
#include "app/ui/settings/keywords_section.h"
#include "app/ui/settings/scans_section.h"
#include "app/ui/settings/settings_page_use_cases.h"
#include "app/ui/settings_numbers/numbers_section.h"
#include "app/ui/settings_sources/sources_section.h"
#include "app/ui/settings_page/file_chooser_service.h"
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

namespace {

// Rows of the list, by position.
enum Row {
    // These values index areaRows directly. Two rows with the same number would collide, and the
    // later assignment would replace the earlier registration.
    fileChooserRow = 15,
    currentSettingsRow = 22,
    setSettingByNameRow = 46,
    switchTestDatabaseRow = 48,
    testDatabaseDataRow = 49,
    readPagePreferenceRow = 50,
    writePagePreferenceRow = 51,
    pageControllerRow = 288,
};

using Container = ServiceContainer;

// Works in two stages: the stored row registers a factory, and that factory calls make for the
// object. Each lambda holds its own copy of make, so neither depends on this call's frame. make
// returns a finished T, which lets the use cases with reference members be brace-initialised
// before make_shared moves them in.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

// The notice service is required here, while the scan job and the source feed are asked for only
// when kindOf finds them. Without them the controller is still made, just without that service or
// signal.
std::shared_ptr<SettingsPageController> makePageController(Container &c)
{
    SettingsPageController::Services services;
    services.notices = &c.resolve<NoticeService>();
    if (c.kindOf<DailyScanJobSync>())
        services.scanJob = &c.resolve<DailyScanJobSync>();
    auto controller = std::make_shared<SettingsPageController>(services);
    // The sections recompute what hangs on the modules whenever these change.
    if (c.kindOf<SourceStatusFeed>())
        controller->countSourceChanges(c.make<SourceStatusFeed>()->modules, &ModuleManager::changed);
    return controller;
}

} // namespace

void addSettingsScreenRows(ServiceSeeds &seeds)
{
    seeds.areaRows[fileChooserRow] = [](Container &c) {
        // Registered under the interface type, so code that resolves FileChooserService need not
        // know about the dialog version.
        c.registerSingleton<FileChooserService>(
            [](Container &) { return std::shared_ptr<FileChooserService>(std::make_shared<DialogFileChooser>()); });
    };
    // The use case keeps a reference to the store, so it must not be used after the store is gone.
    factoryRow<CurrentSettingsUseCase>(seeds, currentSettingsRow,
                                       [](Container &c) { return CurrentSettingsUseCase{c.resolve<SettingsStore>()}; });
    factoryRow<SetSettingByNameUseCase>(
        seeds, setSettingByNameRow, [](Container &c) { return SetSettingByNameUseCase{c.resolve<SettingsStore>()}; });
    factoryRow<SwitchTestDatabaseUseCase>(seeds, switchTestDatabaseRow, [](Container &c) {
        return SwitchTestDatabaseUseCase{c.resolve<PreferencesAccess>(), c.resolve<NoticeService>()};
    });
    factoryRow<TestDatabaseDataUseCase>(seeds, testDatabaseDataRow, [](Container &c) {
        return TestDatabaseDataUseCase{c.resolve<PreferencesAccess>()};
    });
    factoryRow<ReadPagePreferenceUseCase>(seeds, readPagePreferenceRow, [](Container &c) {
        return ReadPagePreferenceUseCase{c.resolve<PreferencesAccess>()};
    });
    factoryRow<WritePagePreferenceUseCase>(seeds, writePagePreferenceRow, [](Container &c) {
        return WritePagePreferenceUseCase{c.resolve<PreferencesAccess>()};
    });
    // Does not go through factoryRow, because makePageController already returns a shared pointer
    // and the controller, a QObject, cannot be copied or moved into a new one.
    seeds.areaRows[pageControllerRow] = [](Container &c) {
        c.registerFactory<SettingsPageController>(&makePageController);
    };
    registerSettingsSections(settingsSectionRegistry());
}

// Hands over the builder functions themselves, not finished sections, since each needs a page
// context to build from.
void registerSettingsSections(SettingsSectionRegistry &registry)
{
    registry.registerSection(ESettingsSection::general, &generalSection);
    registry.registerSection(ESettingsSection::keywords, &keywordsSection);
    registry.registerSection(ESettingsSection::scans, &scansSection);
    registry.registerSection(ESettingsSection::sources, &buildSourcesSection);
    registry.registerSection(ESettingsSection::numbers, &buildNumbersSection);
    registry.registerSection(ESettingsSection::ai, &aiSettingsSection);
    registry.registerSection(ESettingsSection::development, &developmentSection);
}

} // namespace quorvel
