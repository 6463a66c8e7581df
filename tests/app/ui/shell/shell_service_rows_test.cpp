// The shell's rows of the container: each at its place, over the one store of each
// kind, and a shell rebuilt over the same home brings back what the user left.

#include "app/core/controllers/chat_controller.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/registration_list.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_service_rows.h"
#include "app/ui/shell/shell_use_cases.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedApp appAt(const QString &id, qint64 order)
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("com.") + id;
    a.name = QStringLiteral("App ") + id;
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100);
    a.order = order;
    return a;
}

std::shared_ptr<ServiceContainer> startServices()
{
    ServiceSeeds seeds;
    addShellRows(seeds);
    return awaitTask(registerServices(seeds));
}

} // namespace

TEST(ShellServiceRows, EachRowIsFilledAtItsPlace)
{
    ServiceSeeds seeds;
    addShellRows(seeds);
    const int rows[] = {18,  26,  28,  32,  34,  35,  101, 173, 174, 175, 176,
                        177, 178, 185, 186, 187, 188, 189, 204, 240, 294, 303};
    EXPECT_EQ(seeds.areaRows.size(), std::size(rows));
    for (const int row : rows) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        const auto &list = registrationList();
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        ASSERT_NE(entry, list.end());
        EXPECT_TRUE(entry->waitsFor) << row;
    }

    ScopedHome home;
    auto container = startServices();
    EXPECT_EQ(container->kindOf<ScreenContextHolder>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<FoldersRepository>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<ShellController>(), ServiceKind::factory);
    EXPECT_EQ(container->kindOf<ChatController>(), ServiceKind::factory);
    // Each frame gets its own shell, over the one store of each kind.
    const auto first = container->make<ShellController>();
    const auto second = container->make<ShellController>();
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->services().folders, &container->resolve<FoldersRepository>());
    EXPECT_EQ(&container->make<RemoveFolderUseCase>()->apps, &container->resolve<AppsRepository>());
    ASSERT_TRUE(spinUntil([&] { return !first->loading.value() && !second->loading.value(); }));
    first->dispose();
    second->dispose();
    awaitTask(container->disposeAll());
}

TEST(ShellServiceRows, RebuiltOverTheSameHomeTheShellBringsBackWhatWasLeft)
{
    ScopedHome home;
    {
        auto container = startServices();
        awaitTask((*container->make<UpdateAppUseCase>()).apps.addApp(appAt("a", 0)));
        awaitTask(container->resolve<AppsRepository>().addApp(appAt("b", 1)));
        const auto folder = awaitTask((*container->make<CreateFolderUseCase>())(QStringLiteral("Work")));
        auto shell = container->make<ShellController>();
        auto chat = container->make<ChatController>();
        ASSERT_TRUE(spinUntil([&] { return !shell->loading.value(); }));
        EXPECT_EQ(shell->openAppId.value(), QStringLiteral("a"));
        shell->openTrackedApp(QStringLiteral("b"));
        EXPECT_EQ(container->resolve<ScreenContextHolder>().context().value().appName, QStringLiteral("App b"));
        EXPECT_EQ(chat->screenContext.value().appName, QStringLiteral("App b"));
        shell->setSidebarFolded(true);
        shell->setSidebarWidth(301.0);
        chat->setChatPanelOpen(true);
        chat->setChatPanelWidth(420.0);
        EXPECT_EQ(container->make<SidebarWidthPreference>()->read(), 301.0);
        shell->dispose();
        chat->dispose();
        EXPECT_EQ(awaitTask((*container->make<LoadFoldersUseCase>())()).front(), folder);
        awaitTask(container->disposeAll());
    }
    auto container = startServices();
    auto shell = container->make<ShellController>();
    auto chat = container->make<ChatController>();
    EXPECT_EQ(shell->openAppId.value(), QStringLiteral("b"));
    EXPECT_TRUE(shell->sidebarFolded.value());
    EXPECT_EQ(shell->sidebarWidth.value(), 301.0);
    EXPECT_TRUE(chat->panelOpen.value());
    EXPECT_EQ(chat->panelWidth.value(), 420.0);
    ASSERT_TRUE(spinUntil([&] { return !shell->loading.value(); }));
    EXPECT_EQ(shell->openAppId.value(), QStringLiteral("b"));
    EXPECT_EQ(shell->folders.value().size(), 1u);
    EXPECT_EQ(*container->make<OpenAppPreference>()->read(), QStringLiteral("b"));
    shell->dispose();
    chat->dispose();
    awaitTask(container->disposeAll());
}
