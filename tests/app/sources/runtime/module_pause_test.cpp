/*
 * Checks how the pause between operations is picked from a mode, the settings chosen and the
 * manifest's settings. One mode and one manifest are built first, then a table varies the chosen
 * value and whether the setting has a default.
 */
#include "app/sources/runtime/module_source.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

// A mode whose pause depends on the plan setting: 5 s for free, 1 s for paid, 2 s
// otherwise.
TEST(ModulePause, ThePlanChosenElseTheSettingsDefaultElseTheModesPause)
{
    ModuleMode mode;
    mode.pauses.every = 2s;
    mode.choiceSettingKey = QStringLiteral("plan");
    mode.pausesByChoice[QStringLiteral("free")].every = 5s;
    mode.pausesByChoice[QStringLiteral("paid")].every = 1s;
    ModuleManifest manifest;
    ManifestSetting plan;
    plan.key = QStringLiteral("plan");
    plan.type = SettingType::choice;
    plan.defaultValue = ModuleSettingValue(QStringLiteral("free"));
    manifest.settings = {plan};

    struct Case
    {
        const char *name;
        std::optional<ModuleSettingValue> chosen;
        bool hasDefault;
        Micros pause;
    };
    // A chosen value hides the default even when it fits no entry: gold gives the mode's 2 s, not
    // the 5 s of the default free.
    const Case cases[] = {
        {"paid chosen", ModuleSettingValue(QStringLiteral("paid")), true, 1s},
        {"nothing chosen, default free", std::nullopt, true, 5s},
        {"a value without an entry", ModuleSettingValue(QStringLiteral("gold")), true, 2s},
        {"a value of another type", ModuleSettingValue(3.0), true, 2s},
        {"nothing chosen, no default", std::nullopt, false, 2s},
    };
    for (const auto &c : cases) {
        ModuleSettingsMap plain;
        if (c.chosen)
            plain.set(QStringLiteral("plan"), *c.chosen);
        // Each case edits its own copy, so a removed default does not carry over.
        ModuleManifest shown = manifest;
        if (!c.hasDefault)
            shown.settings.front().defaultValue.reset();
        EXPECT_EQ(ModuleSource::operationPause(mode, plain, shown).every, c.pause) << c.name;
    }
    // Compared by address: the lookup must point into the manifest given.
    EXPECT_EQ(findModuleSetting(manifest, QStringLiteral("plan")), &manifest.settings.front());
    EXPECT_EQ(findModuleSetting(manifest, QStringLiteral("other")), nullptr);
}
