/*
 * Builds the service container from the scan rows alone, behind a fake engine host and a desktop
 * shell, and checks what it hands out. One DailyScan object has to answer under three further
 * types, and with no modules registered it must report the day's scan as both not needed and
 * complete. The rivals store is then proved with a write and a read through the same container.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/services/service_registration.h"
#include "app/core/db/rivals_store.h"
#include "app/keywords/scans/daily_scan.h"
#include "app/keywords/scans/scan_services.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ScanServices, TheEngineTakesItsPlaceAndAnswersForTheDailyScan)
{
    ScopedHome home;
    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner(engine);
    engine::EngineHost *host = startHost(engine);
    DesktopShell shell(host->messenger());
    setDesktopShell(&shell);

    ServiceSeeds seeds;
    addScanRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->find<ScanEngine>(), nullptr);
    auto *daily = container->find<DailyScan>();
    ASSERT_NE(daily, nullptr);
    // The cast goes to the base type before comparing, because a base subobject may sit at another
    // address than the whole object. Equal pointers mean one shared instance, not three that could
    // disagree.
    EXPECT_EQ(container->find<DailyScanCheck>(), static_cast<DailyScanCheck *>(daily));
    EXPECT_EQ(container->find<DailyScanCompletion>(), static_cast<DailyScanCompletion *>(daily));
    EXPECT_EQ(container->find<ScanEngineHandle>(), static_cast<ScanEngineHandle *>(daily));
    // No modules are registered yet: no store has a source, so no app is due.
    EXPECT_FALSE(awaitTask(daily->isDailyScanNeeded()));
    EXPECT_TRUE(awaitTask(daily->isDailyScanComplete()));
    // The rivals store works over the app's database.
    auto *rivals = container->find<RivalsStore>();
    ASSERT_NE(rivals, nullptr);
    DBRivalItem rival;
    rival.forAppId = "a1";
    rival.appId = "r1";
    rival.name = "Rival & Co 🚀";
    awaitTask(rivals->saveRival(rival));
    const auto stored = awaitTask(rivals->rivalsOfApp("a1"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, rival.name);

    // The services go first, while the shell is still set; the global pointer is then cleared
    // because the shell is a local of this test.
    awaitTask(container->disposeAll());
    setDesktopShell(nullptr);
}
