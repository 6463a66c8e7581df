#include "app/core/settings/module_setting.h"
#include "app/sources/calls/answer_readers.h"
#include "app/sources/dava_modules/dava_instance_factory.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/runtime/source_call.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QTest>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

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

// Writes a Dava module whose hints tell its one setting and how many calls
// its worker has seen; the term "loop" never ends.
void writeCountingModule(const QString &folder, const QString &id, const QString &settingKey)
{
    QDir().mkpath(folder);
    QFile manifest(folder + "/quorvel-module.json");
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(QStringLiteral(R"({
  "format": "quorvel-module", "version": 1,
  "module": {"id": "%1", "name": "%1", "version": "1.0", "description": "Counts its calls."},
  "settings": [{"key": "%2", "title": "Mode"}],
  "run": {"dava": "main.ht"},
  "answerLimit": 30,
  "reads": {"stores": ["appStore"], "operations": ["hints"]},
  "limit": {"every": 1}
})")
                       .arg(id, settingKey)
                       .toUtf8());
    QFile script(folder + "/main.ht");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral(R"(
var calls = 0;
fun hints(request) {
  if (request.term == 'loop') { while (true) {} }
  calls++;
  return {hints: ['${request.settings.%1} $calls']};
}
)")
                     .arg(settingKey)
                     .toUtf8());
}

// Hints of the term through the manager's source of a module, or the failure's text.
QCoro::Task<std::string> hintsOf(std::shared_ptr<ModuleSource> source, QString term)
{
    if (!source)
        co_return "no source";
    try {
        ordered_json arguments = ordered_json::object();
        arguments["term"] = term.toStdString();
        const QStringList hints =
            co_await runSourceCall(*source, EModuleCall::hints, QStringLiteral("us"), arguments,
                                   [](const ordered_json &answer) { return readHintsAnswer(answer); });
        co_return hints.join(',').toStdString();
    } catch (const SourceError &error) {
        co_return "failed: " + error.message().toStdString();
    }
}

// One module's setting changes: every module is loaded anew, and the workers
// of the old ones stop at once, their running calls with them, far inside the
// answer limit; the next calls run on fresh workers with the new setting.
TEST(DavaModuleManager, AChangedModuleSettingStopsEveryWorker)
{
    QTemporaryDir root;
    const QStringList ids{"alpha", "beta"};
    std::vector<InstalledModule> installed;
    writeCountingModule(root.filePath("alpha"), "alpha", "mode");
    writeCountingModule(root.filePath("beta"), "beta", "tone");
    for (const QString &id : ids)
        installed.push_back({id, root.filePath(id), {}, std::nullopt});
    ModuleSetting mode, tone;
    mode.key = "mode";
    tone.key = "tone";
    // Only alpha's setting changes; beta's stays "low".
    const auto settingsWith = [&](const QString &alphaMode) {
        return ModuleSettingsMap{{moduleSettingKey(mode), alphaMode}, {moduleSettingKey(tone), QStringLiteral("low")}};
    };
    const std::map<QString, std::pair<std::string, std::string>> setting{{"alpha", {"one", "two"}},
                                                                         {"beta", {"low", "low"}}};
    ModuleManager manager({}, {});
    manager.setDavaInstanceFactory(davaInstanceFactory());
    ASSERT_TRUE(test::awaitTask(manager.applySettings(installed, settingsWith("one"))));
    for (const QString &id : ids) {
        ASSERT_TRUE(manager.module(id)) << id.toStdString();
        ASSERT_FALSE(manager.module(id)->error) << manager.module(id)->error->toStdString();
        const std::string before = setting.at(id).first;
        EXPECT_EQ(test::awaitTask(hintsOf(manager.source(id), "a")), before + " 1") << id.toStdString();
        EXPECT_EQ(test::awaitTask(hintsOf(manager.source(id), "a")), before + " 2") << id.toStdString();
    }

    // Per module, a call stuck in its worker and one waiting behind it.
    std::map<std::pair<QString, QString>, std::optional<std::string>> stuck;
    for (const QString &id : ids) {
        for (const QString term : {"loop", "after"}) {
            [](std::shared_ptr<ModuleSource> source, QString term,
               std::optional<std::string> &out) -> QCoro::Task<void> {
                out = co_await hintsOf(std::move(source), term);
            }(manager.source(id), term, stuck[{id, term}]);
        }
    }
    QTest::qWait(300);
    for (const auto &[call, answer] : stuck)
        EXPECT_FALSE(answer) << call.first.toStdString() << " " << call.second.toStdString() << " ended early";

    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(test::awaitTask(manager.applySettings(installed, settingsWith("two"))));
    const auto allEnded = [&] {
        return std::all_of(stuck.begin(), stuck.end(), [](const auto &entry) { return entry.second.has_value(); });
    };
    ASSERT_TRUE(test::spinUntil(allEnded, std::chrono::seconds(10)));
    EXPECT_LT(took.elapsed(), 5000);
    for (const auto &[call, answer] : stuck)
        EXPECT_EQ(*answer, "failed: " + call.first.toStdString() + ": the module was stopped")
            << call.first.toStdString() << " " << call.second.toStdString();
    for (const QString &id : ids) {
        // A fresh worker: the count starts over, with the new setting.
        EXPECT_EQ(test::awaitTask(hintsOf(manager.source(id), "a")), setting.at(id).second + " 1") << id.toStdString();
    }
    // The same settings again load nothing and keep the workers.
    EXPECT_FALSE(test::awaitTask(manager.applySettings(installed, settingsWith("two"))));
    EXPECT_EQ(test::awaitTask(hintsOf(manager.source("alpha"), "a")), "two 2");
    test::awaitTask(manager.disposeModules());
}

} // namespace
} // namespace quorvel
