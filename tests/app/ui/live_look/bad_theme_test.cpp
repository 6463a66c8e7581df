// A theme setting off the menus, read from the settings file at start or held while the
// app runs, leaves the default look in force, and its texts read.
#include "app/core/controllers/settings_controller.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_json.h"
#include "app/ui/root/root_theme.h"
#include "app/ui/root/root_view.h"
#include "tests/app/ui/live_look/live_root.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The settings text of a light glass record with the theme's fields changed by `edit`.
QByteArray lightGlassWith(const std::function<void(Json &)> &edit)
{
    AppSettings settings = defaultSettings();
    settings.themeMode = EThemeMode::light;
    settings.look = ELook::glass;
    Json json = settingsToJson(settings);
    edit(json);
    return QByteArray::fromStdString(json.dump(2));
}

} // namespace

TEST(LiveBadTheme, ASettingOffTheMenusKeepsTheDefaultLook)
{
    const AppTheme byDefault =
        buildAppTheme(defaultSettings().themeMode != EThemeMode::light, defaultSettings().look == ELook::glass);
    const struct
    {
        const char *name;
        QByteArray text;
        AppTheme theme;
    } cases[] = {
        // The record as the settings write it: its own theme, so the others tell a fault.
        {"as written", lightGlassWith([](Json &) {}), buildAppTheme(false, true)},
        {"an unknown name", lightGlassWith([](Json &j) { j["themeMode"] = "sepia"; }), byDefault},
        {"an empty name", lightGlassWith([](Json &j) { j["themeMode"] = ""; }), byDefault},
        {"a number", lightGlassWith([](Json &j) { j["themeMode"] = 2; }), byDefault},
        {"no name", lightGlassWith([](Json &j) { j["themeMode"] = nullptr; }), byDefault},
        {"a name in capitals", lightGlassWith([](Json &j) { j["themeMode"] = "LIGHT"; }), byDefault},
        {"an unknown look", lightGlassWith([](Json &j) { j["look"] = "frosted"; }), byDefault},
        {"a look as a truth", lightGlassWith([](Json &j) { j["look"] = true; }), byDefault},
        {"a file cut short", lightGlassWith([](Json &) {}).left(40), byDefault},
        {"an empty file", QByteArray(), byDefault},
        {"not an object", QByteArray("[\"light\", \"glass\"]"), byDefault},
        {"bytes", QByteArray("\xff\xfe\x00\x01theme", 9), byDefault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QFile file(QDir(home.path()).filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.text), c.text.size());
        file.close();
        auto preferences = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(QDir(home.path()).filePath(QString::fromLatin1(PreferenceStore::fileName)))));
        NoticeService notices;
        SettingsStore store(preferences, &notices, nullptr,
                            [](std::optional<QString>) -> QCoro::Task<void> { co_return; });
        SettingsController controller(SettingsAndPreferences(store, *preferences));

        LiveRoot live(&controller.themeMode(), &controller.glassLook());
        ASSERT_TRUE(live.show());
        auto *text = new QLabel(QStringLiteral("Keywords"), live.page());
        text->setGeometry(40, 30, 200, 24);
        text->show();
        live.finishSwitch();
        EXPECT_EQ(live.root()->theme().target(), c.theme);
        const Palette other = buildAppTheme(!c.theme.dark, false).palette;
        const QStringList faults = faultsOf(live, {{text, TextSize::body, PaletteRole::text, {}}}, other);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// While the app runs, a mode that is none of the menu's (a value the settings never write)
// lands on the dark theme, the default, from any other.
TEST(LiveBadTheme, AModeOffTheMenuWhileRunningLandsOnTheDefaultLook)
{
    for (const bool glass : {false, true}) {
        SCOPED_TRACE(glass ? "glass" : "plain");
        LiveRoot live(EThemeMode::light, glass);
        ASSERT_TRUE(live.show());
        auto *text = new QLabel(QStringLiteral("Keywords"), live.page());
        text->setGeometry(40, 30, 200, 24);
        text->show();
        live.finishSwitch();
        const Palette before = live.palette();
        live.pick(static_cast<EThemeMode>(7), glass);
        EXPECT_EQ(live.root()->theme().target(), buildAppTheme(true, glass));
        const QStringList faults = faultsOf(live, {{text, TextSize::body, PaletteRole::text, {}}}, before);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}
