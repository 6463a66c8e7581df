#include "app/core/desktop/desktop_shell.h"
#include "app/core/desktop/idle_quit_watcher.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/services/service_registration.h"
#include "tests/support/await_task.h"
#include "tests/app/core/desktop/fake_runner.h"
#include "tests/app/core/desktop/port_doubles.h"
#include "tests/support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ServiceRegistration, HoldsThePreferencesTheShellTheWatcherAndWhatOthersBring)
{
    ScopedHome home;
    {
        PreferenceStore earlier(home.filePath(QString::fromLatin1(PreferenceStore::fileName)));
        ASSERT_TRUE(earlier.setBool(QStringLiteral("sidebarFolded"), true));
    }
    engine::Engine engine {engine::EngineProject {}};
    FakeRunner runner(engine);
    engine::EngineHost *host = startHost(engine);
    DesktopShell shell(host->messenger());
    setDesktopShell(&shell);

    ServiceSeeds seeds;
    seeds.tasks = std::make_shared<FakeTaskList>();
    seeds.dailyScan = std::make_shared<FakeDailyScanCheck>(true);
    auto timer = std::make_shared<ManualTimerState>();
    seeds.makeIdleTimer = [timer] { return std::make_unique<ManualIdleTimer>(timer); };

    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->resolve<PreferenceStore>().boolValue(QStringLiteral("sidebarFolded")), true);
    EXPECT_EQ(container->find<DesktopShell>(), &shell);
    EXPECT_EQ(container->find<TaskListSource>(), seeds.tasks.get());
    EXPECT_EQ(container->find<DailyScanCheck>(), seeds.dailyScan.get());
    EXPECT_EQ(container->find<ActionServerHandle>(), nullptr);
    EXPECT_EQ(container->find<RootViewFactory>(), nullptr);
    ASSERT_NE(container->find<IdleQuitWatcher>(), nullptr);

    // Disposal stops the watcher and leaves the shell to the process.
    awaitTask(container->disposeAll());
    EXPECT_EQ(desktopShell(), &shell);
    setDesktopShell(nullptr);
}

TEST(ServiceRegistration, AnUnreadablePreferencesFileStopsTheBuild)
{
    ScopedHome home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromLatin1(PreferenceStore::fileName)));
    EXPECT_THROW(awaitTask(registerServices({})), PreferenceError);
}

TEST(ServiceRegistration, WithoutAShellNothingIsWatched)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    auto container = awaitTask(registerServices({}));
    EXPECT_EQ(container->find<DesktopShell>(), nullptr);
    ASSERT_NE(container->find<IdleQuitWatcher>(), nullptr);
    EXPECT_FALSE(container->find<IdleQuitWatcher>()->isWatching());
    EXPECT_FALSE(QFile::exists(home.filePath(QString::fromLatin1(PreferenceStore::fileName))))
        << "building the services writes no preferences";
}
