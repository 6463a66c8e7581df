// The root as the app builds it, over a real container, database and preferences file: the
// translation provider sits between the container and the app frame, and a change of
// language makes the shell anew in the new language without losing what the user typed.
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/root_view.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_panel.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

// The order also sets the start time, 100 + order seconds after the epoch, so a2 comes one second
// after a1 and the two keep a fixed order.
TrackedApp appNamed(const QString &id, const QString &name, const QString &developer, int order)
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("com.example.") + id;
    a.name = name;
    a.developer = developer;
    a.kind = EAppKind::mine;
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100 + order);
    a.order = order;
    return a;
}

// A fresh home with two apps, and a container holding what the shell needs. Members go in reverse
// order of declaration, so the root and the fixture's hold on the container leave before the
// repositories and the database, which the shell controller reaches by pointer.
class ShellLanguage : public testing::Test
{
protected:
    ShellLanguage()
    {
        // The language is one setting for the whole process, so a test that ran before could have
        // left another one behind; the destructor resets it for the next.
        texts::TranslationSettings::instance().reset();
        await(apps.addApp(appNamed(QStringLiteral("a1"), QStringLiteral("Tally"), QStringLiteral("ABC Games"), 0)));
        await(apps.addApp(appNamed(QStringLiteral("a2"), QStringLiteral("Pebble"), QStringLiteral("Stone Ltd"), 1)));
        auto store = std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName))));
        container->add<PreferencesAccess>(std::make_shared<PreferencesAccess>(store));
        container->add<NoticeService>(std::make_shared<NoticeService>());
        container->add<KeywordFocusHolder>(std::make_shared<KeywordFocusHolder>());
        container->add<ScreenContextHolder>(std::make_shared<ScreenContextHolder>());
        // Preferences and holders are added ready made, while the two controllers are registered
        // as factories that resolve them. This lambda points into the fixture, so a controller
        // made by it must not be used after the fixture is gone.
        container->registerFactory<ShellController>([this](ServiceContainer &c) {
            return std::make_shared<ShellController>(ShellServices{
                &apps, &folders, &queue, &c.resolve<PreferencesAccess>(), &c.resolve<KeywordFocusHolder>(),
                &c.resolve<ScreenContextHolder>(), &c.resolve<NoticeService>()});
        });
        container->registerFactory<ChatController>([](ServiceContainer &c) {
            return std::make_shared<ChatController>(
                ChatController::Services{&c.resolve<PreferencesAccess>(), &c.resolve<ScreenContextHolder>(), {}});
        });
    }

    ~ShellLanguage() override
    {
        // The root goes first so that no page can start further work. The two loads and then 20 ms
        // of running events let reads already begun come to an end while the database still
        // exists.
        root.reset();
        await(apps.loadAllApps());
        await(folders.loadFolders());
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
        texts::TranslationSettings::instance().reset();
    }

    void makeRoot()
    {
        RootParts parts;
        parts.container = container;
        parts.notices = container->find<NoticeService>();
        parts.makePage = makeShellRoute(*container);
        root = std::make_unique<RootView>(parts);
        root->resize(1400, 900);
        root->show();
    }

    // Looked up anew at each call, because a change of language deletes the page; a pointer kept
    // across it would dangle.
    ShellPage *page() const { return root->findChild<ShellPage *>(); }
    SidebarPanel *panel() const { return qobject_cast<SidebarPanel *>(page()->sidebarPiece()); }

    bool loaded() const
    {
        return spinUntil([this] {
            // While the page is being replaced page() can be null, so it is tested first. panel()
            // goes through the page and is null unless the sidebar shows the full panel.
            return page() && !page()->shell().loading.value() && !page()->shell().reloadPending() && panel();
        });
    }

    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{db};
    FoldersRepository folders{db};
    TaskQueue queue;
    std::shared_ptr<ServiceContainer> container = std::make_shared<ServiceContainer>();
    std::unique_ptr<RootView> root;
};

TEST_F(ShellLanguage, TheProviderStandsBetweenTheContainerAndTheAppFrame)
{
    makeRoot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ASSERT_TRUE(loaded());
    texts::TranslationProvider *provider = root->textsProvider();
    ASSERT_NE(provider, nullptr);
    // Outside in: the container's scope at the root, the provider, the frame, the page.
    ASSERT_NE(ServiceScope::nearest(provider), nullptr);
    EXPECT_EQ(ServiceScope::nearest(provider)->container(), container);
    EXPECT_EQ(root->frame()->parentWidget(), provider);
    EXPECT_EQ(page()->parentWidget(), root->frame());
    // One provider only: none between the frame and the shell.
    EXPECT_EQ(root->findChildren<texts::TranslationProvider *>().size(), 1);
    // A lookup from deep inside the page must reach the same container instance, not an equal one.
    EXPECT_EQ(&serviceContainerOf(panel()), container.get());
    EXPECT_EQ(root->frame()->geometry(), QRect(0, 0, 1400, 900));
}

TEST_F(ShellLanguage, SwitchingToRussianAndBackKeepsTheTypedSearchAndTheControllers)
{
    makeRoot();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    ASSERT_TRUE(loaded());
    ShellController *shell = &page()->shell();
    // The text abc matches the developer ABC Games without regard to case, and neither the name
    // nor the developer of Pebble, so one app is left under its group row.
    QTest::keyClicks(panel()->searchField(), QStringLiteral("abc"));
    const QStringList found{QStringLiteral("group mine"), QStringLiteral("app a1")};
    ASSERT_TRUE(spinUntil([&] { return panel()->shownKeys() == found; }))
        << panel()->shownKeys().join(',').toStdString();
    EXPECT_EQ(panel()->searchField()->placeholderText(), QStringLiteral("Search"));
    // A QPointer turns null when its page is deleted, which the check after the loop uses.
    const QPointer<ShellPage> before = page();

    struct SwitchCase
    {
        texts::AppLocale language;
        const char *hint;
    };
    const SwitchCase switches[] = {{texts::AppLocale::ru, "Поиск"}, {texts::AppLocale::en, "Search"}};
    for (const SwitchCase &c : switches) {
        SCOPED_TRACE(c.hint);
        // Runs the event loop until the change is done. The new page still has to load, hence the
        // wait that follows.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.language));
        ASSERT_TRUE(loaded());
        EXPECT_EQ(root->textsProvider()->language(), c.language);
        EXPECT_EQ(panel()->searchField()->placeholderText(), QString::fromUtf8(c.hint));
        // The field shows the text as typed, the list stays filtered, the same live controller.
        EXPECT_EQ(panel()->searchField()->text(), QStringLiteral("abc"));
        EXPECT_EQ(panel()->shownKeys(), found);
        // The controllers outlive the page: the address taken before the first switch still
        // matches, and the open app is unchanged.
        EXPECT_EQ(&page()->shell(), shell);
        EXPECT_FALSE(shell->isDisposed());
        EXPECT_FALSE(page()->chat().isDisposed());
        EXPECT_EQ(shell->openAppId.value(), QStringLiteral("a1"));
    }
    EXPECT_TRUE(before.isNull()); // the page itself was made anew
    // Typing goes on in the new page.
    QTest::keyClick(panel()->searchField(), Qt::Key_Backspace);
    QTest::keyClick(panel()->searchField(), Qt::Key_Backspace);
    QTest::keyClick(panel()->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(shell->searchText.value(), QString());
    EXPECT_EQ(panel()->shownKeys(),
              (QStringList{QStringLiteral("group mine"), QStringLiteral("app a1"), QStringLiteral("app a2")}));
}

} // namespace
} // namespace quorvel
