/*
 * Sets up a service container on a manual clock for the charts tests and fills it with apps,
 * readings, cards, rivals and searched keywords. The constructor writes settings and swaps clocks
 * before it registers the services, and the destructor disposes them before it puts the clocks
 * back. The storing helpers wait for their write and then deliver the queued events, so listeners
 * can catch up before the test goes on. A test opens a workspace for a stored app and then a
 * charts controller on it. That controller's placement reads pass through a counter and a gate,
 * both shared with the world, so a test can hold them and let them go.
 */
#include "tests/app/ui/charts/charts_world.h"

#include "app/ai/actions/chart_queries.h"
#include "app/ai/actions/chart_rows.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/charts_store.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/ui/charts/charts_tab_rows.h"

#include "tests/support/await_task.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// The python store module copied into the home, paced at a millisecond.
QString pacedStoreModule(const QString &home)
{
    // Works on a copy in the home, so the changed manifest below leaves the fixture as it was.
    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    const QString folder = QDir(home).filePath(QStringLiteral("python-store"));
    QDir().mkpath(folder);
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        QFile::copy(fixture.filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name)));
    QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
    manifest.open(QIODevice::ReadOnly);
    // A plain text replacement that depends on the manifest's exact spelling, one space included.
    // It also matches a prefix: "every": 10 would become "every": 0.0010.
    const QByteArray text = manifest.readAll().replace("\"every\": 1", "\"every\": 0.001");
    manifest.close();
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The file is closed when it goes out of scope on return, so the caller's readModuleFolder
    // finds the new text on disk.
    manifest.write(text);
    return folder;
}

// Adds the paced module to default settings, points its storeUrl at the given address and writes
// the result as settings.json in the home. The constructor calls this before it registers the
// services.
void routeToFakeStore(const QString &home, const QString &address)
{
    const QString folder = pacedStoreModule(home);
    AppSettings settings;
    settings = settingsWithModule(settings, {QStringLiteral("python-store"), folder, {}, std::nullopt},
                                  readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), address}};
    QFile file(QDir(home).filePath(QStringLiteral("settings.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
}

} // namespace

ChartsWorld::ChartsWorld(bool routed)
{
    if (routed) {
        store = std::make_unique<FakeStore>();
        EXPECT_TRUE(store->isRunning());
        routeToFakeStore(home.path(), store->address());
    }
    // Module calls pace themselves and wait out limits on the wait clock: over the real
    // store they run on the system's; the other tests move a manual one.
    if (!routed)
        previousWaits = setWaitClock(waits);
    // The fixed start at 10:00 keeps dates independent of the day the tests run on, and lies after
    // the 06:00 stamp that storeReading gives a reading of the same day.
    clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    previousClock = setAppClock(clock);
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addChartRows(seeds);
    addWorkspaceRows(seeds);
    addChartsTabRows(seeds);
    addScreenContextRow(seeds);
    container = awaitTask(registerServices(seeds));
    QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [this](const Notice &notice) { notices.push_back(notice); });
}

ChartsWorld::~ChartsWorld()
{
    // Disposal is awaited while the world's own clocks are still installed, so services that read
    // the time while closing don't see it jump.
    awaitTask(container->disposeAll());
    setAppClock(previousClock);
    if (previousWaits)
        setWaitClock(previousWaits);
}

TrackedApp ChartsWorld::addApp(const QString &id, QStringList categories, QStringList markets, EAppKind kind,
                               const QString &storeId)
{
    TrackedApp app;
    app.id = id;
    // An idea has no store id, whatever the caller passed in storeId.
    app.storeId = kind == EAppKind::idea ? std::nullopt : std::optional<QString>(storeId);
    app.store = EStore::appStore;
    app.kind = kind;
    app.name = QStringLiteral("Budget Buddy");
    app.categories = std::move(categories);
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    awaitTask(container->resolve<AppsRepository>().addApp(app));
    deliverAnnouncements();
    return app;
}

QString ChartsWorld::today() const
{
    return chartQueriesOf(*container).todayKey();
}

// Counts back in days from today, so 0 is today: with today at 2026-03-10, back 2 stores a reading
// for 2026-03-08, taken at 06:00 that day. The position in the ranking is the app's place.
void ChartsWorld::storeReading(const ChartRef &ref, int back, QStringList ranking)
{
    ChartSnapshot snapshot;
    snapshot.ref = ref;
    snapshot.day = ChartQueries::daysBefore(today(), back);
    snapshot.source = QStringLiteral("apple");
    snapshot.ranking = std::move(ranking);
    snapshot.takenAt = QDateTime(QDate::fromString(snapshot.day, Qt::ISODate), QTime(6, 0));
    awaitTask(container->resolve<ChartsStore>().storeChartSnapshots({snapshot}));
    deliverAnnouncements();
}

void ChartsWorld::storeCards(const QString &marketCode, const QStringList &ids)
{
    std::vector<StoredAppCard> cards;
    for (const QString &id : ids) {
        StoredAppCard card;
        card.card.id = id;
        card.card.name = QStringLiteral("Name of ") + id;
        card.card.ratings = 10;
        cards.push_back(card);
    }
    awaitTask(container->resolve<ChartsStore>().storeChartAppCards(marketCode, cards, QStringLiteral("apple")));
    deliverAnnouncements();
}

void ChartsWorld::storeNamedCards(const QString &marketCode, const std::vector<AppCard> &cards)
{
    std::vector<StoredAppCard> stored;
    for (const AppCard &card : cards)
        stored.push_back({card, std::nullopt, std::nullopt});
    awaitTask(container->resolve<ChartsStore>().storeChartAppCards(marketCode, stored, QStringLiteral("apple")));
    deliverAnnouncements();
}

void ChartsWorld::follow(const QString &appId, const QString &rivalId, const QString &name)
{
    DBRivalItem rival;
    rival.forAppId = appId;
    rival.appId = rivalId;
    // An empty name gives a made-up one, such as "Rival 1007" for id 1007.
    rival.name = name.isEmpty() ? QStringLiteral("Rival ") + rivalId : name;
    rival.since = clock->now();
    awaitTask(container->resolve<RivalsStore>().saveRival(rival));
    deliverAnnouncements();
}

// Stores a keyword tracked for five days together with today's search for it, taken an hour before
// the clock's time. The uid joins app, phrase and market, for example "a1:budget:us".
void ChartsWorld::trackSearched(const QString &appId, const QString &market, const QString &phrase, QStringList ranking)
{
    TrackedKeyword keyword;
    keyword.uid = appId + QLatin1Char(':') + phrase + QLatin1Char(':') + market;
    keyword.appId = appId;
    keyword.marketCode = market;
    keyword.phrase = phrase;
    keyword.since = clock->now().addDays(-5);
    awaitTask(container->resolve<KeywordsStore>().addKeywordRows({keyword}));
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.source = QStringLiteral("apple");
    snapshot.day = today();
    snapshot.ranking = ranking;
    // Leaders are at most the first ten: a ranking of 25 gives ten cards, one of 3 gives three,
    // and an empty one gives none.
    for (int i = 0; i < std::min<int>(10, int(ranking.size())); ++i) {
        AppCard card;
        card.id = ranking[i];
        card.name = QStringLiteral("App ") + ranking[i];
        card.developer = QStringLiteral("Maker ") + ranking[i];
        snapshot.leaders.push_back(card);
    }
    snapshot.takenAt = clock->now().addSecs(-3600);
    awaitTask(container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    deliverAnnouncements();
}

std::shared_ptr<WorkspaceController> ChartsWorld::openWorkspace(const TrackedApp &app)
{
    TrackedApp opened = app;
    auto workspace = container->makeWith<WorkspaceController>(opened);
    // Both conditions are needed for a settled workspace: the loading flag must be down and no
    // keyword load may still be running.
    EXPECT_TRUE(spinUntil([&] { return !workspace->keywordsLoading.value() && !workspace->keywordsLoadRunning(); }));
    return workspace;
}

std::shared_ptr<ChartsController> ChartsWorld::openCharts(const std::shared_ptr<WorkspaceController> &workspace)
{
    ChartsServices services = chartsServicesOf(*container);
    // The std::function the controller keeps holds the captures for as long as a read runs.
    services.placements = [reads = placementReads, gate = placementGate,
                           read = services.placements](TrackedApp app) -> QCoro::Task<std::vector<ChartPlacement>> {
        // Counted before the gate, so a held read already shows in placementReads.
        ++*reads;
        // Takes its own copy of the future before suspending. The gate may be given another future
        // meanwhile, and this read still waits for the one it started with.
        const QFuture<void> opened = *gate;
        co_await opened;
        co_return co_await read(std::move(app));
    };
    auto charts = std::make_shared<ChartsController>(workspace, std::move(services));
    EXPECT_TRUE(settle(*charts));
    return charts;
}

bool ChartsWorld::settle(ChartsController &charts)
{
    // The places load, then the selected chart's board; a board read runs off the loop.
    return spinUntil([&] {
        deliverAnnouncements();
        // Without a selected chart there is no board to wait for, so the end of loading is enough;
        // with one, its summary must be there too.
        return !charts.loading.value() && (!charts.selectedChart.value() || charts.selectedSummary.value());
    });
}

std::vector<Notice> ChartsWorld::noticesOf(NoticeKind kind) const
{
    std::vector<Notice> found;
    for (const Notice &notice : notices)
        if (notice.kind == kind)
            found.push_back(notice);
    return found;
}

// A fresh promise each time allows holding again after a release. Reads that start from now on
// wait; those already past the gate are not stopped.
void ChartsWorld::holdPlacementReads()
{
    placementRelease = QPromise<void>();
    placementRelease.start();
    *placementGate = placementRelease.future();
}

void ChartsWorld::releasePlacementReads()
{
    // Finishing the promise lets the held reads continue, and the ready future put in the gate
    // lets later reads through without waiting.
    placementRelease.finish();
    *placementGate = QtFuture::makeReadyFuture();
}

// Delivers what is pending and returns without waiting for more, so work that finishes later needs
// repeated calls, as in the spinUntil loops.
void ChartsWorld::deliverAnnouncements()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace quorvel::test
