// Each page of the workspace area holds its app's controller from the services: active
// while shown, gone with the page.
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translations.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/workspace_page_controller.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(WorkspacePageController, EachPageHoldsItsControllerActiveWhileShown)
{
    test::WorkspaceWorld w;
    const TrackedApp first = w.addApp("first", {"us"});
    const TrackedApp second = w.addApp("second", {"us", "de"});
    w.track("second", "us", {"chess"});
    const auto previous = currentServices().value();
    currentServices().set(w.container);

    test::ThemedWindow window(false, false);
    ReactiveValue<bool> loading{true}; // the empty workspace is not this test's
    ReactiveValue<std::optional<QString>> openAppId{std::nullopt};
    ReactiveValue<QStringList> recent{};
    ReactiveValue<int> appsChanged{0};
    WorkspaceArea *area = nullptr;
    auto *provider = new texts::TranslationProvider(window.widget());
    provider->setContentBuilder([&](const texts::Translations &) {
        area = new WorkspaceArea(WorkspaceSources{&loading, &openAppId, &recent,
                                                  [&](const QString &id) -> std::optional<TrackedApp> {
                                                      if (id == first.id)
                                                          return first;
                                                      if (id == second.id)
                                                          return second;
                                                      return std::nullopt;
                                                  },
                                                  &appsChanged},
                                 workspacePageMaker(), {});
        followPageActivity(*area);
        return area;
    });
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    ASSERT_TRUE(window.show(QSize(900, 600)));

    recent.set({"first"});
    openAppId.set(QStringLiteral("first"));
    loading.set(false);
    QPointer<WorkspaceController> firstController = workspaceControllerOf(area->pageOf("first"));
    ASSERT_TRUE(firstController);
    EXPECT_EQ(firstController->appId(), "first");
    EXPECT_TRUE(firstController->isWorkspaceActive());

    recent.set({"second", "first"});
    openAppId.set(QStringLiteral("second"));
    WorkspaceController *secondController = workspaceControllerOf(area->pageOf("second"));
    ASSERT_NE(secondController, nullptr);
    EXPECT_NE(secondController, firstController.data());
    EXPECT_TRUE(secondController->isWorkspaceActive());
    EXPECT_FALSE(firstController->isWorkspaceActive());
    ASSERT_TRUE(test::spinUntil([&] { return secondController->loadedKeywords.value() != nullptr; }));
    EXPECT_EQ(secondController->loadedKeywords.value()->rows.size(), 1u);
    EXPECT_TRUE(secondController->allMarkets.value());

    // The app leaves the recent list: its page goes, and its controller with it.
    recent.set({"second"});
    EXPECT_EQ(area->pageOf("first"), nullptr);
    EXPECT_FALSE(firstController);

    // Without services a page is made without a controller.
    currentServices().set(nullptr);
    recent.set({"first", "second"});
    openAppId.set(QStringLiteral("first"));
    ASSERT_NE(area->pageOf("first"), nullptr);
    EXPECT_EQ(workspaceControllerOf(area->pageOf("first")), nullptr);
    delete provider; // the pages and their controllers go before the services
    currentServices().set(previous);
}

// An area made again while an app is open (the texts of another language rebuild the
// window's content) shows that app's page at once: its controller must be active, or the
// page never follows what changes in the app.
TEST(WorkspacePageController, AnAreaMadeWhileAnAppIsOpenKeepsItsControllerActive)
{
    test::WorkspaceWorld w;
    const TrackedApp app = w.addApp("open", {"us"});
    const auto previous = currentServices().value();
    currentServices().set(w.container);

    test::ThemedWindow window(false, false);
    ReactiveValue<bool> loading{false};
    ReactiveValue<std::optional<QString>> openAppId{QStringLiteral("open")};
    ReactiveValue<QStringList> recent{QStringList{"open"}};
    ReactiveValue<int> appsChanged{0};
    auto *area = new WorkspaceArea(WorkspaceSources{&loading, &openAppId, &recent,
                                                    [&](const QString &id) -> std::optional<TrackedApp> {
                                                        if (id == app.id)
                                                            return app;
                                                        return std::nullopt;
                                                    },
                                                    &appsChanged},
                                   workspacePageMaker(), {}, window.widget());
    followPageActivity(*area);
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    ASSERT_TRUE(window.show(QSize(900, 600)));

    WorkspaceController *controller = workspaceControllerOf(area->pageOf("open"));
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isWorkspaceActive());
    // A keyword added now reaches the open page's rows.
    ASSERT_TRUE(test::spinUntil([&] { return controller->loadedKeywords.value() != nullptr; }));
    w.track("open", "us", {"chess"});
    EXPECT_TRUE(test::spinUntil([&] {
        const auto table = controller->loadedKeywords.value();
        return table && table->rows.size() == 1;
    }));
    delete area; // the page and its controller go before the services
    currentServices().set(previous);
}

// The window's content made again (as after a change of language) makes the pages again:
// the page of an app still recent takes the controller of its page before, with the tab
// the user was on; an app that left the recent list gets a fresh one.
TEST(WorkspacePageController, APageMadeAgainTakesTheControllerOfThePageBefore)
{
    test::WorkspaceWorld w;
    const TrackedApp first = w.addApp("first", {"us"});
    const TrackedApp second = w.addApp("second", {"us"});
    const auto previous = currentServices().value();
    currentServices().set(w.container);

    test::ThemedWindow window(false, false);
    ReactiveValue<bool> loading{false};
    ReactiveValue<std::optional<QString>> openAppId{QStringLiteral("first")};
    ReactiveValue<QStringList> recent{QStringList{"first", "second"}};
    ReactiveValue<int> appsChanged{0};
    auto keeper = std::make_shared<WorkspaceControllerKeeper>([&] { return recent.value(); });
    WorkspaceArea *area = nullptr;
    auto *provider = new texts::TranslationProvider(window.widget());
    const auto build = [&](const texts::Translations &) {
        area = new WorkspaceArea(WorkspaceSources{&loading, &openAppId, &recent,
                                                  [&](const QString &id) -> std::optional<TrackedApp> {
                                                      if (id == first.id)
                                                          return first;
                                                      if (id == second.id)
                                                          return second;
                                                      return std::nullopt;
                                                  },
                                                  &appsChanged},
                                 workspacePageMaker(keeper), {});
        followPageActivity(*area);
        return area;
    };
    provider->setContentBuilder(build);
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    ASSERT_TRUE(window.show(QSize(900, 600)));

    QPointer<WorkspaceController> firstController = workspaceControllerOf(area->pageOf("first"));
    QPointer<WorkspaceController> secondController = workspaceControllerOf(area->pageOf("second"));
    ASSERT_TRUE(firstController && secondController);
    firstController->selectTab(EWorkspaceTab::keywords);

    provider->setContentBuilder(build);
    ASSERT_TRUE(firstController) << "the page made again dropped the app's controller";
    EXPECT_EQ(workspaceControllerOf(area->pageOf("first")), firstController.data());
    EXPECT_EQ(workspaceControllerOf(area->pageOf("second")), secondController.data());
    EXPECT_FALSE(firstController->isDisposed());
    EXPECT_EQ(firstController->tab.value(), EWorkspaceTab::keywords);
    EXPECT_TRUE(firstController->isWorkspaceActive());
    EXPECT_FALSE(secondController->isWorkspaceActive());

    // The second app leaves the recent list: its controller goes with its page, and a page
    // made for it later has a new one.
    recent.set({"first"});
    EXPECT_EQ(area->pageOf("second"), nullptr);
    EXPECT_FALSE(secondController);
    EXPECT_FALSE(keeper->keeps(QStringLiteral("second")));
    EXPECT_TRUE(keeper->keeps(QStringLiteral("first")));
    recent.set({"first", "second"});
    ASSERT_NE(workspaceControllerOf(area->pageOf("second")), nullptr);
    EXPECT_EQ(workspaceControllerOf(area->pageOf("second"))->tab.value(), EWorkspaceTab::overview);
    delete provider; // the pages and their controllers go before the services
    keeper.reset();
    currentServices().set(previous);
}

} // namespace
} // namespace quorvel
