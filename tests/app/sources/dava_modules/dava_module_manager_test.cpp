#include "app/core/settings/module_setting.h"
#include "app/sources/calls/answer_readers.h"
#include "app/sources/dava_modules/dava_instance_factory.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/runtime/source_call.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using nlohmann::ordered_json;

// The hints of "ch" in "us" through the manager's source of the fixture Dava
// module, or the failure's text.
std::string hintsThroughManager(ModuleManager &manager)
{
    const std::shared_ptr<ModuleSource> source = manager.source("dava-store");
    if (!source)
        return "no source";
    try {
        ordered_json arguments = ordered_json::object();
        arguments["term"] = "ch";
        const QStringList hints =
            test::awaitTask(runSourceCall(*source, EModuleCall::hints, QStringLiteral("us"), arguments,
                                          [](const ordered_json &answer) { return readHintsAnswer(answer); }));
        return hints.join(',').toStdString();
    } catch (const SourceError &error) {
        return "failed: " + error.message().toStdString();
    }
}

TEST(DavaModuleManager, ADavaModuleAnswersOnlyWithTheFactoryGiven)
{
    test::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    const ModuleSettingsMap settings{{moduleSettingKey(storeUrl), store.address()}};
    const std::vector<InstalledModule> installed{{"dava-store", test::fixtureModule("dava-store"), {}, std::nullopt}};
    struct Case
    {
        bool withFactory;
        std::string answer;
    };
    const Case cases[] = {
        {true, "chess,chess clock,chess puzzles"},
        {false, "failed: The module Dava store does not start: Dava modules do not run in this build yet"},
    };
    for (const Case &c : cases) {
        ModuleManager manager({}, {});
        QStringList log;
        QObject::connect(&manager, &ModuleManager::moduleLog,
                         [&log](const QString &text, const QString &) { log << text; });
        if (c.withFactory)
            manager.setDavaInstanceFactory(davaInstanceFactory());
        test::awaitTask(manager.applySettings(installed, settings));
        ASSERT_TRUE(manager.module("dava-store"));
        EXPECT_FALSE(manager.module("dava-store")->error);
        EXPECT_EQ(hintsThroughManager(manager), c.answer);
        // The script's log lines reach the manager's log.
        EXPECT_EQ(log.contains("dava-store: hints us"), c.withFactory) << log.join('|').toStdString();
        test::awaitTask(manager.disposeModules());
    }
}

} // namespace
} // namespace quorvel
