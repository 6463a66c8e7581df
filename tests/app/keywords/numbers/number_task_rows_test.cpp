// The numbers tasks' rows in the app's services, started as the app starts: a scan of
// phrases just added ends, and the loaded number module gets a quiet task for them; a
// whole-app scan through the fake store after which phrases have their first reading
// today (its own, or a find's just before it) does the same for those phrases.
#include "app/core/db/keyword_stores.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/numbers/new_phrase_numbers_starter.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_task_rows.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/core/settings/module_setting.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"

#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A fixture module's files copied into a folder of the home.
QString copiedModule(const ScopedHome &home, const QString &name, const std::vector<const char *> &files)
{
    // The test gets a copy in its home so that it can rewrite the manifest and leave the shared
    // fixture as it is.
    const QString folder = home.filePath(name);
    QDir().mkpath(folder);
    const QDir fixture(fixtureModule(name));
    for (const char *file : files)
        QFile::copy(fixture.filePath(QLatin1String(file)), QDir(folder).filePath(QLatin1String(file)));
    return folder;
}

ServiceSeeds numberTaskSeeds()
{
    // Sources, keyword numbers, the keyword table, scans and number tasks are registered together,
    // because the test follows one chain from a scan to stored numbers.
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addScanRows(seeds);
    addNumberTaskRows(seeds);
    seeds.makeCredentialStore = [] { return emptyCredentialStore(); };
    return seeds;
}

TrackedKeyword keywordOf(const TrackedApp &app, const QString &phrase)
{
    // The uid comes from the phrase alone, so chess becomes k-chess and the tests can name
    // keywords by hand. The same phrase in two apps or markets would share a uid, so one app with
    // one market is used.
    TrackedKeyword keyword;
    keyword.uid = QStringLiteral("k-") + phrase;
    keyword.appId = app.id;
    keyword.marketCode = QStringLiteral("us");
    keyword.phrase = phrase;
    return keyword;
}

// Adds its phrases to the app, as a find without AI does, and ends. With the scan engine
// given, it first looks at its first phrase in the store, as a find does for the apps
// that lead it: that phrase is read today before it is a keyword.
struct AddingFinder : KeywordFinder
{
    KeywordsStore *keywords = nullptr;
    // Left null, the find adds its phrases without a look at the store. Neither pointer owns its
    // target; both services belong to the container.
    ScanEngine *looksFirst = nullptr;
    // Must not be empty when looksFirst is set, as the first phrase is taken with front();
    // app.markets has the same need.
    QStringList phrases;

    QCoro::Task<TaskOutcome> findKeywords(TaskHandle, TrackedApp app, QStringList, FindKeywordsOptions) override
    {
        // With chess and sudoku, only chess is probed. The probe is awaited before the rows are
        // added, so the phrase has today's reading while it has no keyword yet.
        if (looksFirst) {
            std::vector<ScanPair> pairs{ScanPair{app.markets.front(), phrases.front()}};
            auto probing = looksFirst->probePhrases(std::move(pairs));
            co_await probing;
        }
        std::vector<TrackedKeyword> found;
        for (const QString &phrase : phrases)
            found.push_back(keywordOf(app, phrase));
        co_await keywords->addKeywordRows(found);
        TaskOutcome outcome;
        // Counts the rows handed in, whether or not the store had them before.
        outcome.count = int(found.size());
        co_return outcome;
    }
};

} // namespace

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
    // Closing flushes the file, which has to be complete before the services start and read the
    // settings.
    file.close();

    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addScanRows(seeds);
    addNumberTaskRows(seeds);
    // Reads find nothing, writes are dropped and a removal reports false, so the test doesn't
    // depend on credentials stored on the machine.
    seeds.makeCredentialStore = [] {
        CredentialEntryOps ops;
        ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
        ops.write = [](const QString &, const QByteArray &, const QString &) {};
        ops.remove = [](const QString &) { return false; };
        return std::make_shared<CredentialStore>(ops);
    };
    std::shared_ptr<ServiceContainer> services = awaitTask(registerServices(std::move(seeds)));
    // The starter has to exist by now: a Qt signal reaches just the receivers connected when it is
    // emitted, and scanFinished is emitted once below.
    ASSERT_NE(services->find<NewPhraseNumbersStarter>(), nullptr);
    ModuleManager &modules = services->resolve<ModuleManager>();
    // Modules can still be loading when registration ends, so the event loop runs until the number
    // module is there.
    ASSERT_TRUE(spinUntil([&] { return modules.module(QStringLiteral("python-numbers")) != nullptr; }));

    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Step Counter");
    app.markets = {QStringLiteral("us")};
    std::vector<TrackedKeyword> keywords;
    // The phrase older is stored but left out of the added list below, so it would show up if the
    // task took the app's whole keyword list.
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
    // No scan runs here: the engine's signal is emitted by hand with the added ids, so no store
    // module is needed and the queue holds nothing but what the signal brings about.
    emit services->resolve<ScanEngine>().scanFinished(app, added, {});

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

// The fake store answers the searches, the Python store module reads it, the Python
// numbers module gives numbers. Each case ends with one quiet numbers task for exactly
// the phrases first read today ("budget" was searched yesterday), and their numbers
// stored; a phrase typed after it and another scan the same day get a task of their own,
// without the phrases already asked.
TEST(NumberTaskRows, AWholeAppScanOfPhrasesFirstReadTodayStartsANumbersTask)
{
    struct Case
    {
        const char *name;
        bool idea; // a new idea whose phrases a find adds before the scan
        bool looksFirst; // the find reads its first phrase before it adds them
    };
    for (const Case &c : {Case{"typed phrases, then Scan now", false, false}, Case{"a new idea's find", true, false},
                          Case{"a new idea's find that looks at a phrase first", true, true}}) {
        SCOPED_TRACE(c.name);
        // Home, store and services are made anew inside the loop, so a case starts with an empty
        // database.
        ScopedHome home;
        FakeStore store;
        ASSERT_TRUE(store.isRunning());
        const QString storeFolder =
            copiedModule(home, QStringLiteral("python-store"), {"quorvel-module.json", "store_module.py"});
        QFile manifest(QDir(storeFolder).filePath(QStringLiteral("quorvel-module.json")));
        ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
        QByteArray text = manifest.readAll();
        manifest.close();
        // The limit is lowered so that it doesn't hold up the searches. replace does nothing when
        // the exact text isn't found, so this spelling has to match the fixture's manifest.
        text.replace("\"every\": 1", "\"every\": 0.001");
        // The file was closed after reading because an open QFile can't be opened again in another
        // mode; Truncate clears the old text before the new one is written.
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifest.write(text);
        manifest.close();
        const QString numbersFolder =
            copiedModule(home, QStringLiteral("python-numbers"), {"numbers_module.py", "quorvel-module.json"});
        // readModuleFolder comes after the manifest was rewritten, so the settings are made from
        // the lowered limit.
        AppSettings settings = settingsWithModule(AppSettings{}, {"python-store", storeFolder, {}, std::nullopt},
                                                  readModuleFolder(storeFolder), QDateTime::currentDateTimeUtc());
        settings.modules.push_back({QStringLiteral("python-numbers"), numbersFolder, {}, std::nullopt});
        // Points the store module at the fake store: moduleSettingKey turns the setting into its
        // key in the map, and the value is the fake's address.
        ModuleSetting storeUrl;
        storeUrl.key = QStringLiteral("storeUrl");
        settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        file.close();

        std::shared_ptr<ServiceContainer> services = awaitTask(registerServices(numberTaskSeeds()));
        ModuleManager &modules = services->resolve<ModuleManager>();
        // The scan needs the store module and the numbers task needs the number module, so both
        // must be loaded before a scan is asked for.
        ASSERT_TRUE(spinUntil([&] {
            return modules.module(QStringLiteral("python-numbers")) && modules.module(QStringLiteral("python-store"));
        }));
        ScanEngine &engine = services->resolve<ScanEngine>();
        TaskQueue &queue = services->resolve<TaskQueue>();
        KeywordsStore &keywords = services->resolve<KeywordsStore>();

        TrackedApp app;
        app.id = QStringLiteral("app-1");
        app.name = QStringLiteral("Board Games");
        app.store = EStore::appStore;
        app.kind = c.idea ? EAppKind::idea : EAppKind::mine;
        app.markets = {QStringLiteral("us")};
        awaitTask(services->resolve<AppsRepository>().addApp(app));
        awaitTask(keywords.addKeywordRows({keywordOf(app, QStringLiteral("budget"))}));
        DBSnapshotItem yesterday;
        yesterday.phrase = QStringLiteral("budget");
        yesterday.marketCode = QStringLiteral("us");
        // The day is counted back from the engine's today and not from the clock, so it is one day
        // before the day the engine goes by. Going through QDate carries over month ends:
        // 2026-03-01 gives 2026-02-28.
        yesterday.day = QDate::fromString(engine.todayKey(), Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        yesterday.source = QStringLiteral("python-store");
        yesterday.ranking = QStringLiteral("[\"1006\"]");
        yesterday.leaders = QStringLiteral("[]");
        yesterday.takenAt = QDateTime::currentDateTimeUtc().addDays(-1);
        awaitTask(services->resolve<SnapshotsStore>().storeSnapshotRow(yesterday));

        const QStringList phrases{QStringLiteral("chess"), QStringLiteral("sudoku")};
        std::optional<TaskRecord> scan;
        if (c.idea) {
            auto finder = std::make_shared<AddingFinder>();
            finder->keywords = &keywords;
            finder->looksFirst = c.looksFirst ? &engine : nullptr;
            finder->phrases = phrases;
            KeywordsAndScanRequest request;
            request.app = app;
            request.markets = app.markets;
            // Nothing is awaited here: the finder adds the phrases while the queue works, and the
            // scan task handed back is the one to wait for.
            const std::optional<ScanRequestOutcome> outcome = requestKeywordsAndScan(engine, finder, request);
            ASSERT_TRUE(outcome && outcome->scanTask);
            scan = outcome->scanTask;
        } else {
            std::vector<TrackedKeyword> typed;
            for (const QString &phrase : phrases)
                typed.push_back(keywordOf(app, phrase));
            // The typed phrases must be stored before the scan is asked for, so that it finds
            // them.
            awaitTask(keywords.addKeywordRows(typed));
            scan = engine.scanApp(app);
        }

        // Reads the queue afresh at each call and leaves out tasks of other kinds, such as the
        // scan that shares it.
        auto numbersTasks = [&] {
            QList<TaskRecord> found;
            for (const TaskRecord &task : queue.currentTaskList())
                if (task.kind == ETaskKind::numbers)
                    found << task;
            return found;
        };
        // A finished scan isn't enough, as the numbers task is started after it; the empty check
        // keeps front() from being called on an empty list.
        ASSERT_TRUE(spinUntil([&] {
            const QList<TaskRecord> tasks = numbersTasks();
            return !queue.findTaskById(scan->id)->isActive() && !tasks.isEmpty() && !tasks.front().isActive();
        }));
        // A task that is no longer active need not have succeeded, so its state is checked as
        // well.
        EXPECT_EQ(queue.findTaskById(scan->id)->state, ETaskState::done);
        const QList<TaskRecord> tasks = numbersTasks();
        ASSERT_EQ(tasks.size(), 1);
        EXPECT_EQ(tasks.front().sourceId, QStringLiteral("python-numbers"));
        EXPECT_TRUE(tasks.front().automatic);
        EXPECT_EQ(QSet<QString>(tasks.front().keywordIds.cbegin(), tasks.front().keywordIds.cend()),
                  (QSet<QString>{QStringLiteral("k-chess"), QStringLiteral("k-sudoku")}));
        EXPECT_EQ(tasks.front().state, ETaskState::done);
        EXPECT_EQ(sqliteShellLines(LocalDatabase::defaultFilePath(),
                                   QStringLiteral("SELECT phrase || ' ' || volume FROM d_b_phrase_number_items "
                                                  "ORDER BY phrase")),
                  (QStringList{"chess 50", "sudoku 60"}));

        const QString first = tasks.front().id;
        awaitTask(keywords.addKeywordRows({keywordOf(app, QStringLiteral("dice"))}));
        const TaskRecord again = engine.scanApp(app);
        // Gives the last numbers task other than the first one, or nullopt while there is none.
        // That no third one hides behind it is checked by the count of 2 below.
        const auto later = [&] {
            std::optional<TaskRecord> found;
            for (const TaskRecord &task : numbersTasks())
                if (task.id != first)
                    found = task;
            return found;
        };
        ASSERT_TRUE(spinUntil([&] {
            return !queue.findTaskById(again.id)->isActive() && later() && !later()->isActive();
        })) << numbersTasks().size();
        EXPECT_EQ(numbersTasks().size(), 2);
        // chess and sudoku had their first reading earlier today, so this scan brings a first
        // reading just for dice.
        EXPECT_EQ(later()->keywordIds, QStringList{QStringLiteral("k-dice")});
        EXPECT_EQ(sqliteShellLines(LocalDatabase::defaultFilePath(),
                                   QStringLiteral("SELECT phrase || ' ' || volume FROM d_b_phrase_number_items "
                                                  "ORDER BY phrase")),
                  (QStringList{"chess 50", "dice 40", "sudoku 60"}));
        // The queue is drained first so that no task is still at work when the services it uses
        // are disposed.
        awaitTask(queue.drainTaskQueue());
        awaitTask(services->disposeAll());
    }
}
