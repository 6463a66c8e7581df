/*
 * Checks that the settings controller shows the stored settings and the values derived from them,
 * and that each one announces a change only when it differs. The fixture builds the preferences,
 * the settings store and the use cases the controller is made from. Changes go through the
 * settings store, never the controller, and need the event loop to run before they can be seen.
 */
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/notice_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

class SettingsControllerTest : public ::testing::Test
{
protected:
    SettingsControllerTest()
    {
        auto store = std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))));
        preferences = std::make_shared<PreferencesAccess>(store);
    }

    // Has to be called first in each test: until then settings and useCases are null. The use
    // cases are built from references to the store and the preferences, and being declared last
    // they are destroyed before both.
    void makeStore()
    {
        settings = std::make_unique<SettingsStore>(preferences, &notices, nullptr,
                                                   [](std::optional<QString>) -> QCoro::Task<void> { co_return; });
        useCases = std::make_unique<SettingsAndPreferences>(*settings, *preferences);
    }

    void change(const SettingsPatch &patch)
    {
        // The patch is laid over the current settings, so fields it leaves unset keep their value
        // from step to step.
        awaitTask(settings->saveSettings(copySettings(settings->current(), patch)));
        // The change event comes from the event loop.
        QCoreApplication::processEvents();
        // A second pass gives events posted during the first one their turn.
        QCoreApplication::processEvents();
    }

    ScopedHome home;
    NoticeService notices;
    std::shared_ptr<PreferencesAccess> preferences;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SettingsAndPreferences> useCases;
};

struct Counts
{
    int settings = 0, theme = 0, glass = 0;
    bool operator==(const Counts &) const = default;
};

} // namespace

TEST_F(SettingsControllerTest, StartsFromTheStoreAndThePreference)
{
    makeStore();
    SettingsPatch look;
    look.look = ELook::glass;
    look.themeMode = EThemeMode::light;
    awaitTask(settings->saveSettings(copySettings(settings->current(), look)));
    {
        SettingsController controller(*useCases);
        EXPECT_EQ(controller.settings().value(), settings->current());
        EXPECT_EQ(controller.themeMode().value(), EThemeMode::light);
        EXPECT_TRUE(controller.glassLook().value());
        EXPECT_FALSE(controller.filtersOpen().value()) << "no preference saved: closed";
    }
    // The first controller is gone by now, so the new one has to read the flag from the
    // preferences when it is made.
    preferences->setBool(SettingsController::filtersOpenKey, true);
    SettingsController controller(*useCases);
    EXPECT_TRUE(controller.filtersOpen().value());
}

TEST_F(SettingsControllerTest, EachDerivedValueChangesOncePerChangeAndOnlyWhenItDiffers)
{
    makeStore();
    SettingsController controller(*useCases);
    Counts counts;
    QObject::connect(&controller.settings(), &SharedValueBase::changed, [&] { ++counts.settings; });
    QObject::connect(&controller.themeMode(), &SharedValueBase::changed, [&] { ++counts.theme; });
    QObject::connect(&controller.glassLook(), &SharedValueBase::changed, [&] { ++counts.glass; });
    EXPECT_FALSE(controller.glassLook().value()) << "no look: the automatic style is not glass";

    struct Step
    {
        const char *name;
        SettingsPatch patch;
        Counts expected; // running totals
    };
    SettingsPatch hour;
    hour.autoScanHour = 14;
    SettingsPatch glass;
    glass.look = ELook::glass;
    // Three fields change in one save, yet settings must announce once, not three times. Glass
    // goes from true to false and counts as well: {2, 0, 1} becomes {3, 1, 2}.
    SettingsPatch themeAndPlain;
    themeAndPlain.themeMode = EThemeMode::system;
    themeAndPlain.look = ELook::plain;
    themeAndPlain.cardDays = 9;
    // Removing the plain look changes the settings, but neither plain nor the automatic look is
    // glass, so that derived value stays false and its count stays at 2.
    SettingsPatch cleared;
    cleared.clearLook = true;
    const std::vector<Step> steps{
        {"scan hour only", hour, {1, 0, 0}},
        {"glass look", glass, {2, 0, 1}},
        {"theme, plain look and a number together", themeAndPlain, {3, 1, 2}},
        {"plain to automatic look", cleared, {4, 1, 2}},
    };
    for (const Step &step : steps) {
        change(step.patch);
        EXPECT_EQ(counts, step.expected) << step.name;
        EXPECT_EQ(controller.settings().value(), settings->current()) << step.name;
    }
    EXPECT_EQ(controller.themeMode().value(), EThemeMode::system);

    controller.dispose();
    change(hour);
    SettingsPatch later;
    // The theme was left at system, so dark is a real change that would raise the settings and
    // theme counts if the controller were still listening.
    later.themeMode = EThemeMode::dark;
    change(later);
    EXPECT_EQ(counts, (Counts{4, 1, 2})) << "a disposed controller follows nothing";
}
