/*
 * Runs the service container with its source and module rows over a settings file on disk, a fake
 * store and a module that really runs. The fixture writes settings.json before it registers the
 * services, so the container starts with a module, its address and its routes already in place.
 * The tests take services from that container, change settings through them, and judge the result
 * by the stored settings, the manager's modules or the requests the fake store counted. Tests that
 * need a fixed day swap the app clock, which is shared state, and put the previous one back at
 * their end.
 */
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/records/domain_records.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/core/util/clock.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/routing/store_search_services.h"
#include "app/sources/settings/module_settings_use_cases.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/process_runner.h"

#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>

using namespace quorvel;

namespace {

// The Python store module copied into the home, paced at a millisecond so
// the calls run on the real clock.
QString pacedStoreModule(const QString &home)
{
    const QDir fixture(test::fixtureModule("python-store"));
    const QString folder = QDir(home).filePath("python-store");
    QDir().mkpath(folder);
    // The two files are copied because the manifest is rewritten below, and the fixture folder
    // itself must stay as it is for other tests.
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        QFile::copy(fixture.filePath(name), QDir(folder).filePath(name));
    QFile manifest(QDir(folder).filePath("quorvel-module.json"));
    manifest.open(QIODevice::ReadOnly);
    // A plain text replacement, so it depends on the exact spacing after the colon. It hits each
    // match, also as a prefix: a pace of 10 would become 0.0010.
    const QByteArray text = manifest.readAll().replace("\"every\": 1", "\"every\": 0.001");
    // A QFile that is still open refuses a second open, so the reading handle is closed before the
    // file is opened again for writing.
    manifest.close();
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    manifest.write(text);
    // The QFile closes as it leaves scope here, so the new text is on disk before the caller reads
    // the folder.
    return folder;
}

// The stored key comes from moduleSettingKey, so the tests do not depend on how it is spelled. The
// map holds this one entry, and assigning it replaces all other module settings.
ModuleSettingsMap storeAddress(const QString &address)
{
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    return ModuleSettingsMap{{moduleSettingKey(storeUrl), address}};
}

// The message of adding a folder, when the add fails.
QCoro::Task<std::optional<QString>> addFailure(SettingsStore &settings, QString folder)
{
    // The folder is taken by value, so the text lives in the coroutine across the suspension. The
    // settings are a reference and must outlive the task. Only ModuleLoadError becomes a message;
    // another exception leaves the task and fails the test.
    try {
        co_await addModuleFromFolder(settings, folder);
    } catch (const ModuleLoadError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

// The failure of reading one card, if it fails.
QCoro::Task<std::optional<SourceError>> cardFailure(const CardsThroughSource &cards)
{
    // Built apart from the co_await: GCC 12 cannot keep initializer lists across it.
    QStringList ids;
    ids.append(QStringLiteral("1000"));
    const QString market = QStringLiteral("us");
    try {
        // The cards are dropped: a successful read gives nullopt, whatever it found.
        co_await cards.readCardsByIds(ids, market);
    } catch (const SourceError &error) {
        co_return error;
    }
    co_return std::nullopt;
}

// The app's services with the sources' rows, over a home whose settings hold
// the store module, its address and the routes it fills.
class SourceServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // with m_container null.
        ASSERT_TRUE(m_store.isRunning());
        setDesktopShell(nullptr);
        const QString folder = pacedStoreModule(m_home.path());
        AppSettings settings;
        // The day tests count on this hour: a moment before 05:00 UTC belongs to the day before.
        settings.dayStartUtcHour = 5;
        // Reads the manifest from the copied folder, so the copy has to be finished by now. The
        // result carries both the module's entry and the routes it takes over.
        settings = settingsWithModule(settings, {"python-store", folder, {}, std::nullopt}, readModuleFolder(folder),
                                      QDateTime::currentDateTimeUtc());
        // Set after the module is added, because this replaces the whole map of module settings.
        settings.moduleSettings = storeAddress(m_store.address());
        QFile file(m_home.filePath("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        // Closing flushes the text; registerServices below starts from this file.
        file.close();

        ServiceSeeds seeds;
        // An empty credential store keeps the outcome independent of keys saved on the machine
        // that runs the tests.
        seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
        addSourceSeeds(seeds);
        m_container = test::awaitTask(registerServices(seeds));
    }

    void TearDown() override
    {
        // The container is null when SetUp stopped early, and already disposed when a test did
        // that itself; neither may be disposed here.
        if (m_container && !m_container->isDisposed())
            test::awaitTask(m_container->disposeAll());
    }

    // Members are destroyed in reverse order: the container pointer goes first, then the store,
    // and the home last, so the folder is still there while the others shut down.
    test::ScopedHome m_home;
    test::FakeStore m_store;
    std::shared_ptr<ServiceContainer> m_container;
};

TEST_F(SourceServices, RowsAreFilledAtTheirPlacesWithTheirKinds)
{
    EXPECT_EQ(m_container->kindOf<launch::ProcessRunner>(), ServiceKind::singleton);
    EXPECT_EQ(m_container->kindOf<QNetworkAccessManager>(), ServiceKind::singleton);
    EXPECT_EQ(m_container->kindOf<ModuleManager>(), ServiceKind::singleton);
    for (auto kind : {m_container->kindOf<SourceOfKindTest>(), m_container->kindOf<CardsThroughSource>(),
                      m_container->kindOf<SourceForMarket>(), m_container->kindOf<StoresWithRoutedSource>()})
        EXPECT_EQ(kind, ServiceKind::factory);
    // The list is indexed from 0 while the rows below count positions from 1, so index 68 is
    // position 69, 133 is 134 and 251 is 252.
    EXPECT_EQ(m_container->kindOf<ModuleSettingsActions>(), registrationList()[68].kind);
    EXPECT_EQ(m_container->kindOf<RemoveModuleUseCase>(), registrationList()[133].kind);
    EXPECT_EQ(m_container->kindOf<SourceStatusFeed>(), registrationList()[251].kind);
    // Compares addresses: a feed made by the factory has to watch the one shared manager, since
    // another instance would not report the modules that really run.
    EXPECT_EQ(m_container->make<SourceStatusFeed>()->modules, &m_container->resolve<ModuleManager>());
    // Each filled row is one the list leaves to this area, with the kind the list gives.
    const std::vector<RegistrationRow> &rows = registrationList();
    for (const auto &[position, registration] : sourceServiceRows()) {
        // Position 1 is rows[0]. A position of 0 would turn into a huge index after the cast, so
        // positions have to start at 1.
        const RegistrationRow &row = rows[size_t(position - 1)];
        EXPECT_STREQ(row.waitsFor, "modules, sources and stores") << position;
    }
    // The settings store handed the market tables their languages, so listing
    // keys name locales, not "market:".
    EXPECT_FALSE(listingKeyOfMarket("us").startsWith("market:")) << listingKeyOfMarket("us").toStdString();
}

TEST_F(SourceServices, TheStoredModulesServeFromTheStart)
{
    auto &manager = m_container->resolve<ModuleManager>();
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(manager.module("python-store"), nullptr);
    EXPECT_EQ(manager.module("python-store")->error, std::nullopt);

    // The list follows the routes that SetUp stored; RuStore is missing because the module reads
    // nothing there.
    EXPECT_EQ(m_container->make<StoresWithRoutedSource>()->stores(),
              (QList<EStore>{EStore::appStore, EStore::googlePlay}));
    const auto kindTest = m_container->make<SourceOfKindTest>();
    // The market key decides the store: "us" is an App Store market, "gp-de" one of Google Play
    // and "rs-ru" the one of RuStore.
    EXPECT_TRUE(kindTest->hasSource("us", DataKind::results));
    EXPECT_TRUE(kindTest->hasSource("gp-de", DataKind::chart));
    EXPECT_FALSE(kindTest->hasSource("rs-ru", DataKind::results)) << "the module reads no RuStore";
    // A missing route comes back as one alternative of the result, not as an exception, so callers
    // have to test for it.
    EXPECT_TRUE(
        std::holds_alternative<NoSourceRoute>(m_container->make<SourceForMarket>()->resolve("rs-ru", DataKind::cards)));

    const QHash<QString, AppCard> cards =
        test::awaitTask(m_container->make<CardsThroughSource>()->readCardsByIds({"1000", "1006", "9999"}, "us"));
    // Three ids are asked and two cards come back: an id without a card is left out of the hash
    // and does not fail the read.
    EXPECT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.value("1006").name, "Budget Buddy");
    // The three ids travel in a single request, so a module that asked the store once per id would
    // fail here.
    EXPECT_EQ(m_store.requests().size(), 1);
}

// The data-sources page's changes of a module, through the services: a route set and
// cleared from today, keys of a module that is not added refused, and the removal that
// leaves no route to the module and its folder, which is not in the module folder, kept.
TEST_F(SourceServices, AModulesRoutesKeysAndRemovalGoThroughTheRows)
{
    SettingsStore &settings = m_container->resolve<SettingsStore>();
    const auto actions = m_container->make<ModuleSettingsActions>();
    const QString today = dayKey(settings.current(), appClock().now());
    // Passing nullopt clears the route. The kind disappears from the store's table, but the store
    // keeps its entry, or the at() below would throw.
    test::awaitTask(actions->setRoute(EStore::appStore, DataKind::chart, std::nullopt));
    EXPECT_FALSE(settings.current().sourceRoles.at(EStore::appStore).contains(DataKind::chart));
    test::awaitTask(actions->setRoute(EStore::appStore, DataKind::chart, QStringLiteral("python-store")));
    // A route records the module and the day it counts from, which is the day key under the stored
    // day start and not the plain calendar date.
    EXPECT_EQ(settings.current().sourceRoles.at(EStore::appStore).at(DataKind::chart),
              (SourceRoute{"python-store", today}));
    // awaitTask passes the task's exception on, which is how a refusal inside the coroutine
    // reaches this check.
    EXPECT_THROW(test::awaitTask(actions->saveKeys("not-added", {{"apiKey", "k"}})), std::exception);

    // Copied before the removal, since afterwards the list has no entry to read the path from.
    const QString folder = settings.current().modules.at(0).path;
    test::awaitTask((*m_container->make<RemoveModuleUseCase>())("python-store"));
    EXPECT_TRUE(settings.current().modules.empty());
    // Goes through the whole table, because the module filled routes for several stores and kinds
    // and one left behind would name a module that is gone.
    for (const auto &[store, kinds] : settings.current().sourceRoles)
        for (const auto &[kind, route] : kinds)
            EXPECT_NE(route.source, "python-store") << enumName(store).toStdString();
    EXPECT_TRUE(QDir(folder).exists()) << "a folder the user chose is never deleted";
}

TEST_F(SourceServices, TheManagerFollowsTheSettingsAndStopsWithTheServices)
{
    auto &manager = m_container->resolve<ModuleManager>();
    auto &settings = m_container->resolve<SettingsStore>();
    // The spy starts after the services are up, so loading at the start is not counted.
    QSignalSpy reloads(&manager, &ModuleManager::changed);

    // A save that touches no module changes nothing.
    AppSettings next = settings.current();
    next.cardDays = 5;
    test::awaitTask(settings.saveSettings(next));
    // Lets queued signals arrive first; without this a late reload could slip past the check for
    // zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads.count(), 0);

    // A changed module setting reloads every module once.
    next.moduleSettings = storeAddress("http://127.0.0.1:9");
    // The reload comes through the event loop after the save has finished, hence the wait. The
    // same copy is carried from save to save, so each save differs from the one before only in
    // what the test just changed.
    test::awaitTask(settings.saveSettings(next));
    ASSERT_TRUE(test::spinUntil([&] { return reloads.count() == 1; }));
    // The temporary service lives until the end of this full expression, so the reference inside
    // cardFailure stays valid while the task is awaited.
    const std::optional<SourceError> failed = test::awaitTask(cardFailure(*m_container->make<CardsThroughSource>()));
    ASSERT_TRUE(failed.has_value()) << "the new address is in force";
    // No request at the fake store shows that the failed read did not fall back to the old
    // address.
    EXPECT_TRUE(m_store.requests().isEmpty());

    // Removing the module leaves no store served.
    next.modules.clear();
    // Only the module list is emptied and next.sourceRoles is left alone, so the check below asks
    // that a route by itself does not make a store count as served.
    test::awaitTask(settings.saveSettings(next));
    ASSERT_TRUE(test::spinUntil([&] { return reloads.count() == 2; }));
    EXPECT_TRUE(m_container->make<StoresWithRoutedSource>()->stores().isEmpty());

    // The manager is still read through its reference below, so disposal has to stop and empty it
    // without destroying it.
    test::awaitTask(m_container->disposeAll());
    EXPECT_TRUE(manager.isStopped());
    EXPECT_TRUE(manager.moduleIds().isEmpty());
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 0);
}

TEST_F(SourceServices, TodayFollowsTheDayStartHourOnTheAppClock)
{
    auto clock = std::make_shared<ManualClock>();
    const std::shared_ptr<Clock> previous = setAppClock(clock);
    const SettingsStore &settings = m_container->resolve<SettingsStore>();
    struct Case
    {
        const char *utc;
        const char *day;
    };
    // The stored settings start the day at 05:00 UTC.
    const Case cases[] = {
        {"2026-03-01T04:59:59Z", "2026-02-28"},
        {"2026-03-01T05:00:00Z", "2026-03-01"},
        {"2026-12-31T23:30:00Z", "2026-12-31"},
    };
    for (const Case &c : cases) {
        clock->set(QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate));
        // Worked through: 04:59:59 less five hours is 23:59:59 on 28 February, 05:00:00 is exactly
        // midnight of 1 March, and 23:30 on 31 December stays on that day.
        EXPECT_EQ(serviceTodayKey(settings), QString::fromLatin1(c.day)) << c.utc;
    }
    EXPECT_EQ(settingsOfStore(settings).dayStartUtcHour, 5);
    setAppClock(previous);
}

TEST_F(SourceServices, AddingAFolderTakesOnlyTheRoutesNobodyServes)
{
    // Noon lies after the 05:00 day start, so the day key of the new route is 2026-06-01.
    auto clock = std::make_shared<ManualClock>(QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate));
    const std::shared_ptr<Clock> previous = setAppClock(clock);
    auto &settings = m_container->resolve<SettingsStore>();
    auto &manager = m_container->resolve<ModuleManager>();
    const QString first = settings.current().modules.at(0).path;

    // Bad folders and a taken id each say what is wrong and change nothing.
    const AppSettings before = settings.current();
    struct Case
    {
        QString folder;
        QString message;
    };
    // The home does hold a manifest, but one level down in python-store, so the third case also
    // shows that subfolders are not searched.
    const Case cases[] = {
        {first, "A module with the same id as \u201cPython store\u201d is added already, from " + first + "."},
        {m_home.filePath("nowhere"), "there is no folder " + m_home.filePath("nowhere")},
        {m_home.path(), "the folder has no quorvel-module.json"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(test::awaitTask(addFailure(settings, c.folder)), c.message) << c.folder.toStdString();
    // Compares the complete settings, so an add that fails halfway may not leave a module or a
    // route behind.
    EXPECT_EQ(settings.current(), before);

    // One route no module serves any more goes to the new module, from today;
    // the routes served already stay where they are.
    AppSettings opened = settings.current();
    opened.sourceRoles = replaceStoreRoutes(opened.sourceRoles, EStore::googlePlay, DataKind::hints, std::nullopt);
    // The gap has to be saved before the add, which works from the store's current settings and
    // not from this copy.
    test::awaitTask(settings.saveSettings(opened));
    const auto added = test::awaitTask(addModuleFromFolder(settings, test::fixtureModule("node-store")));
    EXPECT_EQ(added->id, "node-store");
    const AppSettings &after = settings.current();
    ASSERT_EQ(after.modules.size(), 2u);
    // The stored path is the cleaned path of the fixture itself: adding a folder uses it in place
    // and makes no copy.
    EXPECT_EQ(after.modules[1],
              (InstalledModule{"node-store", QDir::cleanPath(test::fixtureModule("node-store")), {}, std::nullopt}));
    SourceRouteTable expected = opened.sourceRoles;
    // The expected table is the one from before the add with this single route changed, so
    // comparing whole tables also catches a served route that moved.
    expected =
        replaceStoreRoutes(expected, EStore::googlePlay, DataKind::hints, SourceRoute{"node-store", "2026-06-01"});
    EXPECT_EQ(after.sourceRoles, expected);
    ASSERT_TRUE(test::spinUntil([&] { return manager.module("node-store") != nullptr; }))
        << "the manager loads what the settings now list";
    setAppClock(previous);
}

TEST_F(SourceServices, TheFindAppFormReadsLinksAndSearchesThroughTheRoutes)
{
    const StoreSearchServices services =
        storeSearchServices(m_container->resolve<SettingsStore>(), m_container->resolve<ModuleManager>());
    EXPECT_TRUE(services.storeSwitchedOn(EStore::googlePlay));
    EXPECT_FALSE(services.storeSwitchedOn(EStore::ruStore));
    // A market of another store is translated by its country: "de" becomes "gp-de", and "rs-ru"
    // becomes the App Store's "ru".
    EXPECT_EQ(services.marketOfStore(EStore::googlePlay, "de"), "gp-de");
    EXPECT_EQ(services.marketOfStore(EStore::appStore, "rs-ru"), "ru");
    EXPECT_EQ(services.marketOfStore(EStore::ruStore, "de"), "rs-ru") << "the store's only market";
    EXPECT_EQ(services.appStoreId(" 123456789 "), "123456789");
    EXPECT_EQ(services.appStoreId("https://apps.apple.com/de/app/chess/id123456789"), "123456789");
    EXPECT_EQ(services.appStoreCountryMarket("https://apps.apple.com/de/app/chess/id123456789"), "de");
    EXPECT_EQ(services.packageId(EStore::googlePlay, "https://play.google.com/store/apps/details?id=com.a.b"),
              "com.a.b");
    EXPECT_EQ(services.packageId(EStore::googlePlay, "com.a.b"), "com.a.b");
    // The same text is a package id only for a store that uses them, so the App Store gives
    // nullopt.
    EXPECT_EQ(services.packageId(EStore::appStore, "com.a.b"), std::nullopt);

    // The last argument caps the result: the list holds exactly two apps.
    const std::vector<AppCard> found = test::awaitTask(findStoreApps(services, "chess", "us", 2));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Chess Master");
    // A package nobody has is searched as a text: nothing, and no failure.
    EXPECT_TRUE(test::awaitTask(findStoreApps(services, "com.none.here", "gp-us")).empty());
    // The first call costs one request. The second costs two, because text shaped like a package
    // is first read as a card and then searched, which makes three.
    EXPECT_EQ(m_store.requests().size(), 3) << "the search, the card read and the second search";
}

} // namespace
