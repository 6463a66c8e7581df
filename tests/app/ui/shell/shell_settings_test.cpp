// The settings entry of the sidebar and of the folded rail opens the settings page over the
// window; Escape closes it and the shell is as it was.
#include "app/core/controllers/settings_controller.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_footer.h"
#include "app/ui/shell/sidebar_panel.h"
#include "tests/app/ui/shell/shell_page_session.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Clicks the settings entry in a real window, once in the open sidebar and once in the folded
// rail, and follows the page from opening to Escape. Each pass builds its own home, session and
// service container, and installs the container on the window before the click, because the page
// takes its services from there. The opened page is then found as the top modal layer of the
// window's AppOverlay, where its section and geometry are checked.
TEST(ShellSettings, TheSettingsEntriesOpenThePageOverTheWindow)
{
    for (const bool folded : {false, true}) {
        SCOPED_TRACE(folded ? "the rail" : "the sidebar");
        ShellHomeFiles home;
        ShellPageSession session(home, true, false);
        // The page's services: the settings over the session's preferences.
        auto container = std::make_shared<ServiceContainer>();
        // Built over the session's own store, so the settings and the shell page share one set of
        // preferences.
        auto preferences = std::make_shared<PreferencesAccess>(session.store);
        SettingsStore &settings =
            container->add<SettingsStore>(std::make_shared<SettingsStore>(preferences, &session.notices));
        container->add<SettingsController>(
            std::make_shared<SettingsController>(SettingsAndPreferences(settings, *preferences)));
        // A factory, so each opened page gets its own controller. The lambda holds the session by
        // reference and may run only while the session lives.
        container->registerFactory<SettingsPageController>([&session](ServiceContainer &) {
            return std::make_shared<SettingsPageController>(SettingsPageController::Services{&session.notices});
        });
        ServiceScope::install(session.window.widget(), container);
        // Set through a free function and not through the session, so each pass sets it again
        // instead of relying on what ran before.
        setLastSettingsSection(ESettingsSection::general);
        ASSERT_TRUE(session.show(QSize(1400, 900)));
        // Ctrl+B folds the sidebar; the cast below confirms that the rail has taken its place.
        if (folded)
            QTest::keyClick(session.window.widget(), Qt::Key_B, Qt::ControlModifier);
        QWidget *entry = nullptr;
        if (folded) {
            auto *rail = qobject_cast<FoldedRail *>(session.page->sidebarPiece());
            ASSERT_NE(rail, nullptr);
            entry = rail->findChild<PressableControl *>(QStringLiteral("settingsButton"));
        } else {
            // The row's label, where a reader of the sidebar clicks.
            QWidget *row = session.panel()->findChild<SidebarFooter *>()->settingsButton();
            ASSERT_NE(row, nullptr);
            // Clicking the label and not the row checks that a press on the text counts as a press
            // on the row.
            entry = row->findChild<QLabel *>();
        }
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        auto *layer = qobject_cast<SettingsPageLayer *>(AppOverlay::of(session.window.widget())->topModalLayer());
        ASSERT_NE(layer, nullptr);
        // The entry asks for no particular section, so the frame falls back to the last one, set
        // to general above.
        EXPECT_EQ(layer->section(), std::nullopt);
        EXPECT_EQ(layer->frame()->currentSection(), ESettingsSection::general);
        EXPECT_TRUE(layer->frame()->headerTitle()->text().contains("General"));
        EXPECT_EQ(layer->geometry(), session.window.widget()->rect());
        // Across, (1400 - 1040) / 2 gives 180. Down, plain centring in 900 would give 70; the
        // space kept at the top moves the frame to 88.
        EXPECT_EQ(layer->frame()->geometry(), QRect(180, 88, 1040, 760)) << "centred below the 60 kept at the top";
        saveShot(session.window.grab(), "settings-page-opened");
        QTest::keyClick(layer, Qt::Key_Escape);
        // The layer may take some turns of the event loop to go, so the test waits for the overlay
        // to be empty.
        EXPECT_TRUE(spinUntil([&] { return AppOverlay::of(session.window.widget())->layers().isEmpty(); }));
        EXPECT_TRUE(session.page->isVisible());
    }
}
