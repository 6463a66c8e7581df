/*
 * Writes a settings file into the test's home, builds the service container over it and gives
 * tests blocking helpers that seed rows, open controllers, read back what was stored and make
 * writes fail. The helpers reach services through the container, so isReady() has to hold before
 * they are used. The usual order is addApp, track, openWorkspace, openPage and settle, each step
 * building on what the one before stored or returned.
 */
#include "tests/app/keywords/listings/listing_page_world.h"

#include "tests/app/core/secrets/empty_credential_store.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/listings/listing_page_rows.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// The python store module copied into the home, paced at a millisecond so the calls
// run on the real clock, given three seconds to answer.
QString pacedStoreModule(const QString &home)
{
    const QDir fixture(fixtureModule(QStringLiteral("python-store")));
    const QString folder = QDir(home).filePath(QStringLiteral("python-store"));
    QDir().mkpath(folder);
    for (const char *name : {"quorvel-module.json", "store_module.py"})
        QFile::copy(fixture.filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name)));
    QFile manifest(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
    manifest.open(QIODevice::ReadOnly);
    // The replacements match exact bytes, spacing included, and a pattern that isn't found changes
    // nothing, so a respelled manifest would silently keep its own pace and limit.
    const QByteArray text = manifest.readAll()
                                .replace("\"every\": 1", "\"every\": 0.001")
                                .replace("\"answerLimit\": 10", "\"answerLimit\": 3");
    manifest.close();
    manifest.open(QIODevice::WriteOnly | QIODevice::Truncate);
    manifest.write(text);
    // The manifest is flushed and closed as it goes out of scope here, so the caller's
    // readModuleFolder meets the rewritten text.
    return folder;
}

} // namespace

ListingPageWorld::ListingPageWorld()
{
    // The ASSERT macros can't be used in a constructor, so the failure is recorded by hand. The
    // early return leaves container null: isReady() answers false and the destructor has nothing
    // to dispose.
    if (!store.isRunning()) {
        ADD_FAILURE() << "the fake store did not start";
        return;
    }
    setDesktopShell(nullptr);
    const QString folder = pacedStoreModule(home.path());
    AppSettings settings;
    settings = settingsWithModule(settings, {QStringLiteral("python-store"), folder, {}, std::nullopt},
                                  readModuleFolder(folder), QDateTime::currentDateTimeUtc());
    ModuleSetting storeUrl;
    storeUrl.key = QStringLiteral("storeUrl");
    // The address comes from the running fake store. Assigning replaces the whole map, so storeUrl
    // is the one module setting left.
    settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
    QFile file(home.filePath(QStringLiteral("settings.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    file.close();

    ServiceSeeds seeds;
    seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addWorkspaceRows(seeds);
    addListingPageRows(seeds);
    addScreenContextRow(seeds);
    container = awaitTask(registerServices(seeds));
    // Connected after registration, so notices raised during it are not kept. The lambda holds
    // this, so the world has to stay at one address while the service can still emit.
    QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [this](const Notice &notice) { notices.push_back(notice); });
}

// Disposes the services while the members still live. Left to member destruction, notices would go
// before container, and a late notice would be pushed into a dead vector.
ListingPageWorld::~ListingPageWorld()
{
    if (container && !container->isDisposed())
        awaitTask(container->disposeAll());
}

TrackedApp ListingPageWorld::addApp(const QString &id, const std::optional<QString> &storeId, EStore store,
                                    QStringList markets, EAppKind kind)
{
    TrackedApp app;
    app.id = id;
    app.storeId = storeId;
    app.store = store;
    app.kind = kind;
    app.name = QStringLiteral("Budget Buddy");
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    awaitTask(container->resolve<AppsRepository>().addApp(app));
    // The row is stored by now; delivering queued events lets listeners on this thread react
    // before the test goes on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return app;
}

void ListingPageWorld::track(const QString &appId, const QString &market, const QStringList &phrases,
                             const QStringList &starred)
{
    std::vector<TrackedKeyword> keywords;
    for (const QString &phrase : phrases) {
        TrackedKeyword keyword;
        // App a1 with budget in us gets the uid a1:budget:us, so a phrase listed twice gets the
        // same uid twice. A starred phrase missing from phrases adds no row.
        keyword.uid = appId + QLatin1Char(':') + phrase + QLatin1Char(':') + market;
        keyword.appId = appId;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.favorite = starred.contains(phrase);
        keyword.since = QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC);
        keywords.push_back(std::move(keyword));
    }
    awaitTask(container->resolve<KeywordsStore>().addKeywordRows(std::move(keywords)));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::shared_ptr<WorkspaceController> ListingPageWorld::openWorkspace(const TrackedApp &app)
{
    TrackedApp opened = app;
    auto workspace = container->makeWith<WorkspaceController>(opened);
    // The three conditions must hold in the same check, since one load may end while another still
    // runs. EXPECT doesn't stop the test: after a timeout the workspace is returned as it stands.
    EXPECT_TRUE(spinUntil(
        [&] {
            return !workspace->keywordsLoading.value() && !workspace->keywordsLoadRunning() &&
                !workspace->historyLoadRunning();
        },
        std::chrono::seconds(60)));
    return workspace;
}

std::shared_ptr<ListingPageController> ListingPageWorld::openPage(const std::shared_ptr<WorkspaceController> &workspace)
{
    std::shared_ptr<WorkspaceController> over = workspace;
    return container->makeWith<ListingPageController>(over);
}

bool ListingPageWorld::settle(ListingPageController &page)
{
    // Tests only that no fetch is pending or under way, not what came back. A timeout comes back
    // as false, for the caller to check.
    return spinUntil([&] { return page.keysBeingFetched.isEmpty() && !page.fetching.value(); },
                     std::chrono::seconds(60));
}

ListingsStore &ListingPageWorld::listings() const
{
    return container->resolve<ListingsStore>();
}

QStringList ListingPageWorld::listingRequests() const
{
    QStringList paths;
    for (const auto &request : store.requests())
        if (request.path.startsWith(QStringLiteral("/listing")))
            paths << request.path;
    return paths;
}

nlohmann::json ListingPageWorld::rows(const QString &sql) const
{
    // Given the file's path instead of the app's session, the query sees only what has been
    // committed.
    return pythonRows(container->resolve<LocalDatabase>().filePath(), sql);
}

void ListingPageWorld::refuseWrites()
{
    // query_only belongs to the connection it is set on: reads go on, writes fail, and nothing
    // about it is stored in the file.
    container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) { s.execute(QStringLiteral("PRAGMA query_only = ON")); })
        .waitForFinished();
}

void ListingPageWorld::failListingWrites()
{
    container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) {
            for (const char *when : {"INSERT", "UPDATE"})
                s.execute(QStringLiteral("CREATE TRIGGER refuse_listing_%1 BEFORE %1 ON d_b_listing_items "
                                         "BEGIN SELECT RAISE(ABORT, 'the disk refused the listing'); END")
                              .arg(QLatin1String(when)));
        })
        .waitForFinished();
}

std::vector<Notice> ListingPageWorld::noticesOf(NoticeKind kind) const
{
    std::vector<Notice> found;
    for (const Notice &notice : notices)
        if (notice.kind == kind)
            found.push_back(notice);
    return found;
}

} // namespace quorvel::test
