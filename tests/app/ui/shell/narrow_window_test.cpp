// The shell page with an app's real page open, below and at 1024 pixels: in a narrow window
// the top strip starts with the drawer button, the header's title after it, and a real
// click opens the sidebar's drawer over the page; Escape and a press beside it close it.
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/workspace_area.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The shell page as the root builds it, over the world's services, which make the app's page.
struct NarrowShell
{
    NarrowShell()
    {
        currentServices().set(w.container);
        ServiceContainer &c = *w.container;
        shell = std::make_shared<ShellController>(ShellServices{
            &c.resolve<AppsRepository>(), &folders, c.find<TaskQueue>(), &c.resolve<PreferencesAccess>(),
            &c.resolve<KeywordFocusHolder>(), &c.resolve<ScreenContextHolder>(), &c.resolve<NoticeService>()});
        chat = std::make_shared<ChatController>(
            ChatController::Services{&c.resolve<PreferencesAccess>(), &c.resolve<ScreenContextHolder>(), {}});
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([this](const texts::Translations &) {
            page = ShellPage::build(ShellPageParts{shell, chat, {}, {}, {}});
            return page;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }
    ~NarrowShell()
    {
        test::spinUntil([this] { return !shell->reloadPending(); });
        delete window.widget()->findChild<texts::TranslationProvider *>(); // the pages go before the services
        currentServices().set(previous);
    }

    WorkspaceArea *area() const { return qobject_cast<WorkspaceArea *>(page->workspacePiece()); }
    WorkspaceHeader *header() const
    {
        QWidget *open = area() ? area()->activePage() : nullptr;
        auto *workspace = open ? open->findChild<WorkspacePage *>() : nullptr;
        return workspace ? workspace->header() : nullptr;
    }
    // In the window's coordinates.
    QRect boxOf(const PressableControl *control)
    {
        return control->boxRect().toAlignedRect().translated(control->mapTo(window.widget(), QPoint(0, 0)));
    }

    test::WorkspaceWorld w;
    std::shared_ptr<ServiceContainer> previous = currentServices().value();
    FoldersRepository folders{w.container->resolve<LocalDatabase>()};
    std::shared_ptr<ShellController> shell;
    std::shared_ptr<ChatController> chat;
    test::ThemedWindow window{true, false};
    ShellPage *page = nullptr;
};

TEST(NarrowWindow, TheOpenAppsStripStartsWithTheDrawerButtonBelow1024)
{
    NarrowShell s;
    s.w.addApp("a", {"us", "de"});
    s.w.track("a", "us", {"chess"});
    ASSERT_TRUE(s.window.show(QSize(1400, 700)));
    s.window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.widget()));
    ASSERT_TRUE(test::spinUntil([&] { return s.header() != nullptr; }));

    struct WidthCase
    {
        int width;
        bool narrow;
    };
    for (const WidthCase c : {WidthCase{1023, true}, WidthCase{1024, false}}) {
        SCOPED_TRACE(c.width);
        s.window.widget()->resize(c.width, 700);
        QCoreApplication::processEvents();
        ASSERT_EQ(s.page->width(), c.width);
        ASSERT_EQ(s.page->hasDrawer(), c.narrow);
        WorkspaceHeader *header = s.header();
        ASSERT_NE(header, nullptr);
        const QRect title = s.boxOf(header->titleButton());
        auto *button = qobject_cast<SquareIconButton *>(s.area()->drawerButton());
        if (!c.narrow) {
            // The sidebar stands in the row; the title starts the header.
            EXPECT_TRUE(button == nullptr || !button->isVisible());
            ASSERT_NE(s.page->sidebarPiece(), nullptr);
            EXPECT_TRUE(s.page->sidebarPiece()->isVisible());
            EXPECT_EQ(title.left(), s.area()->geometry().left() + 16 + PressableControl::haloMargin);
            continue;
        }
        // The button at the strip's start, centred in its 52; the title 10 after it.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        const QRect box = s.boxOf(button);
        EXPECT_EQ(box.left(), 12);
        EXPECT_EQ(box.width(), 32);
        EXPECT_EQ(box.center().y(), 25);
        EXPECT_EQ(title.left(), box.right() + 1 + 10);
        EXPECT_EQ(button->hint()->text(), QStringLiteral("Show the sidebar (Ctrl+B)"));
        // Nothing of the header lies under the button.
        EXPECT_EQ(s.window.widget()->childAt(box.center()), button);

        // A real click opens the drawer over the page.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(s.page->drawerOpen());
        QWidget *drawer = s.page->findChild<QWidget *>(QStringLiteral("drawer"));
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->geometry(), s.page->rect());
        const QRect panel(s.page->drawerPiece()->mapTo(s.window.widget(), QPoint(0, 0)), s.page->drawerPiece()->size());
        EXPECT_EQ(panel, QRect(0, 0, 264, 700));
        const QPoint overTheTitle = title.center();
        EXPECT_TRUE(drawer->isAncestorOf(s.window.widget()->childAt(overTheTitle)));
        test::saveShot(s.window.grab(), QStringLiteral("narrow_window_drawer_open"));

        // Escape closes it.
        QTest::keyClick(s.window.widget()->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(s.page->drawerOpen());
        EXPECT_EQ(s.window.widget()->childAt(box.center()), button);

        // So does a press beside it, over the page.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(s.page->drawerOpen());
        drawer = s.page->findChild<QWidget *>(QStringLiteral("drawer"));
        ASSERT_NE(drawer, nullptr);
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(600, 400));
        EXPECT_FALSE(s.page->drawerOpen());
    }
}

TEST(NarrowWindow, TheOpenDrawerTakesTheGroundOfANewTheme)
{
    NarrowShell s;
    s.w.addApp("a", {"us", "de"});
    s.w.track("a", "us", {"chess"});
    ASSERT_TRUE(s.window.show(QSize(900, 700)));
    ASSERT_TRUE(test::spinUntil([&] { return s.header() != nullptr && s.area()->drawerButton() != nullptr; }));
    auto *button = qobject_cast<SquareIconButton *>(s.area()->drawerButton());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(s.page->drawerOpen());

    // Low in the drawer, below its rows and above its footer: only its ground shows there.
    const QPoint ground(132, 450);
    const auto shown = [&] { return s.window.grab().pixel(ground); };
    const QRgb dark = paletteBackground(s.window.widget()).rgb();
    ASSERT_TRUE(test::nearColour(shown(), dark, 3)) << test::colourText(shown()).toStdString();
    ThemeScope::install(s.window.widget(), buildAppTheme(false, false));
    const QRgb light = paletteBackground(s.window.widget()).rgb();
    ASSERT_FALSE(test::nearColour(light, dark, 24));
    EXPECT_TRUE(test::spinUntil([&] { return test::nearColour(shown(), light, 3); }))
        << "the drawer's ground stays " << test::colourText(shown()).toStdString() << " in the light theme";
}

} // namespace
} // namespace quorvel
