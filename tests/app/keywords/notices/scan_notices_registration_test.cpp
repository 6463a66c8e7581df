/*
 * Checks what addScanNoticeRows puts into the service container in two setups: with a desktop
 * shell in place, and with a fake task list and no shell. Both tests wait for the container, look
 * services up by type and dispose of it at the end. The shell is reached through a global pointer,
 * so each test sets that pointer before it adds the rows.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/run_end_ports.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/notices/scan_notices_controller.h"
#include "app/keywords/notices/scan_notices_registration.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "platform/engine/engine.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ScanNoticeRows, TheWatcherAndBothControllersAreThereFromTheStart)
{
    ScopedHome home;
    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner(engine);
    engine::EngineHost *host = startHost(engine);
    DesktopShell shell(host->messenger());
    setDesktopShell(&shell);

    ServiceSeeds seeds;
    addScanNoticeRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container->find<RankChangeWatcher>(), nullptr);
    EXPECT_EQ(container->kindOf<RankChangeFeed>(), ServiceKind::factory);
    EXPECT_NE(container->find<PendingRankNotices>(), nullptr);
    EXPECT_EQ(container->kindOf<ScanNoticeController>(), ServiceKind::lazySingleton);
    EXPECT_EQ(container->kindOf<TrayMenuController>(), ServiceKind::lazySingleton);
    // No line above asks for either controller, so a lazy singleton that already exists here was
    // built during registration.
    EXPECT_TRUE(container->isCreated<ScanNoticeController>());
    EXPECT_TRUE(container->isCreated<TrayMenuController>());
    // The tray controller sent its first menu by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner.count("setMenu") == 1; }, 10000));

    // The container goes first, while the shell is still alive. The global pointer is then cleared
    // before `shell` leaves scope, so later tests never see a dangling one.
    awaitTask(container->disposeAll());
    setDesktopShell(nullptr);
}

TEST(ScanNoticeRows, AStandInQueueLeavesTheRowsEmpty)
{
    ScopedHome home;
    setDesktopShell(nullptr);
    ServiceSeeds seeds;
    seeds.tasks = std::make_shared<FakeTaskList>();
    addScanNoticeRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    EXPECT_EQ(container->find<RankChangeWatcher>(), nullptr);
    EXPECT_EQ(container->find<ScanNoticeController>(), nullptr);
    EXPECT_EQ(container->find<TrayMenuController>(), nullptr);
    awaitTask(container->disposeAll());
}
