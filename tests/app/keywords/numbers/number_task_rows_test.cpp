// The numbers tasks' rows in the app's services, started as the app starts: a scan of
// phrases just added ends, and the loaded number module gets a quiet task for them.
#include "app/core/db/keyword_stores.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/numbers/new_phrase_numbers_starter.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_task_rows.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quorvel;
using namespace quorvel::test;

TEST(NumberTaskRows, AScanOfAddedPhrasesStartsAQuietNumbersTaskAtStartUp)
{
    ScopedHome home;
    const QString folder = home.filePath(QStringLiteral("nums"));
    QDir().mkpath(folder);
    const QDir fixture(fixtureModule(QStringLiteral("python-numbers")));
    for (const char *name : {"numbers_module.py", "quorvel-module.json"})
        ASSERT_TRUE(QFile::copy(fixture.filePath(QLatin1String(name)), QDir(folder).filePath(QLatin1String(name))));
    AppSettings settings;
    settings.modules = {{QStringLiteral("python-numbers"), folder, {}, std::nullopt}};
    QFile file(home.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    file.close();

    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addScanRows(seeds);
    addNumberTaskRows(seeds);
    seeds.makeCredentialStore = [] {
        CredentialEntryOps ops;
        ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
        ops.write = [](const QString &, const QByteArray &, const QString &) {};
        ops.remove = [](const QString &) { return false; };
        return std::make_shared<CredentialStore>(ops);
    };
    std::shared_ptr<ServiceContainer> services = awaitTask(registerServices(std::move(seeds)));
    ASSERT_NE(services->find<NewPhraseNumbersStarter>(), nullptr);
    ModuleManager &modules = services->resolve<ModuleManager>();
    ASSERT_TRUE(spinUntil([&] { return modules.module(QStringLiteral("python-numbers")) != nullptr; }));

    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Step Counter");
    app.markets = {QStringLiteral("us")};
    std::vector<TrackedKeyword> keywords;
    for (const char *phrase : {"run", "walk", "swim", "older"}) {
        TrackedKeyword keyword;
        keyword.uid = QStringLiteral("k-") + QLatin1String(phrase);
        keyword.appId = app.id;
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = QLatin1String(phrase);
        keywords.push_back(keyword);
    }
    awaitTask(services->resolve<KeywordsStore>().addKeywordRows(keywords));
    const QStringList added{"k-run", "k-walk", "k-swim"};
    emit services->resolve<ScanEngine>().scanFinished(app, added);

    TaskQueue &queue = services->resolve<TaskQueue>();
    ASSERT_TRUE(spinUntil([&] { return !queue.currentTaskList().isEmpty(); }));
    const QList<TaskRecord> tasks = queue.currentTaskList();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.front().kind, ETaskKind::numbers);
    EXPECT_EQ(tasks.front().sourceId, QStringLiteral("python-numbers"));
    EXPECT_EQ(tasks.front().sourceName, QStringLiteral("Python numbers"));
    EXPECT_EQ(QSet<QString>(tasks.front().keywordIds.cbegin(), tasks.front().keywordIds.cend()),
              QSet<QString>(added.cbegin(), added.cend()));
    EXPECT_TRUE(tasks.front().automatic);
    // The task stores the three phrases' numbers, and only theirs.
    ASSERT_TRUE(spinUntil([&] { return !queue.findTaskById(tasks.front().id)->isActive(); }));
    EXPECT_EQ(queue.findTaskById(tasks.front().id)->count, 3);
    EXPECT_EQ(sqliteShellLines(LocalDatabase::defaultFilePath(),
                               QStringLiteral("SELECT phrase FROM d_b_phrase_number_items ORDER BY phrase")),
              (QStringList{"run", "swim", "walk"}));
    awaitTask(services->disposeAll());
}
