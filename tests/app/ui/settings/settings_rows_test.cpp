// The settings page's controller as the services make it: it follows the modules'
// state through the source-status feed, so the sections built on the modules recompute.
#include "app/core/controllers/settings_page_controller.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "tests/app/ui/settings/settings_home.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(SettingsRows, ThePageControllerRecountsOnEachChangeOfTheModules)
{
    test::SettingsHome home;
    ASSERT_TRUE(home.isReady());
    ServiceContainer &c = home.container();
    const std::shared_ptr<SettingsPageController> page = c.make<SettingsPageController>();
    ModuleManager *modules = c.make<SourceStatusFeed>()->modules;
    ASSERT_EQ(modules, &c.resolve<ModuleManager>());
    const int before = page->sourcesRevision.value();
    emit modules->changed();
    emit modules->changed();
    EXPECT_EQ(page->sourcesRevision.value(), before + 2);
}
