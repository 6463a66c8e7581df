/*
 * Starts a container of the app's real services for the drafts tests and collects the notices they
 * raise. A test adds an app, opens a workspace from it and then a drafts page over that workspace;
 * both openings block until loading has ended, so that checks meet settled state. Drafts go in
 * through the store, and this must happen before writes are refused. The free functions build a
 * sample draft and choose markets by comparing listing keys from the market list.
 */
#include "tests/app/keywords/drafts/drafts_page_world.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/source_service_rows.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel::test {

DraftsPageWorld::DraftsPageWorld()
{
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addWorkspaceRows(seeds);
    addDraftRows(seeds);
    addScreenContextRow(seeds);
    // The seeds are complete before this call, and the container must exist before the notice
    // service can be resolved from it.
    container = awaitTask(registerServices(seeds));
    // The lambda holds this, so the world must stay at one address while notices can arrive.
    QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [this](const Notice &notice) { notices.push_back(notice); });
}

DraftsPageWorld::~DraftsPageWorld()
{
    // Awaited here because the members go right after this body, the home last; the services must
    // have ended before their files do.
    awaitTask(container->disposeAll());
}

TrackedApp DraftsPageWorld::addApp(const QString &id, QStringList markets, EAppKind kind)
{
    TrackedApp app;
    app.id = id;
    // An idea has no store id; another kind gets one derived from its id, so "a1" becomes
    // "store.a1".
    app.storeId = kind == EAppKind::idea ? std::nullopt : std::optional<QString>(QStringLiteral("store.") + id);
    app.store = EStore::appStore;
    app.kind = kind;
    app.name = QStringLiteral("Habit Garden");
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    awaitTask(container->resolve<AppsRepository>().addApp(app));
    deliverAnnouncements();
    return app;
}

std::shared_ptr<WorkspaceController> DraftsPageWorld::openWorkspace(const TrackedApp &app)
{
    TrackedApp opened = app;
    auto workspace = container->makeWith<WorkspaceController>(opened);
    // Waits for three separate signals, as the keywords and the history load on their own. A
    // timeout is recorded as a failure, yet the workspace is still returned.
    EXPECT_TRUE(spinUntil(
        [&] {
            return !workspace->keywordsLoading.value() && !workspace->keywordsLoadRunning() &&
                !workspace->historyLoadRunning();
        },
        std::chrono::seconds(60)));
    return workspace;
}

std::shared_ptr<DraftsPageController> DraftsPageWorld::openPage(const std::shared_ptr<WorkspaceController> &workspace)
{
    std::shared_ptr<WorkspaceController> over = workspace;
    auto page = container->makeWith<DraftsPageController>(over);
    // The first reload may end before anyone could listen; one more, awaited, has surely ended.
    awaitTask(reloadDraftsPage(page.get()));
    // Comes after the reload, since the evaluation works on the variants that the reload brought
    // in.
    awaitTask(settledDraftEvaluation(page.get()));
    return page;
}

void DraftsPageWorld::save(const ListingDraft &draft)
{
    awaitTask(container->resolve<DraftStore>().saveDraft(draft));
}

void DraftsPageWorld::refuseWrites()
{
    container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) { s.execute(QStringLiteral("PRAGMA query_only = ON")); })
        .waitForFinished();
}

void DraftsPageWorld::deliverAnnouncements()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

ListingDraft pageDraft(const QString &appId, const QString &marketCode, const QString &critique)
{
    ListingDraft d;
    d.appId = appId;
    d.marketCode = marketCode;
    d.createdAt = QDateTime(QDate(2026, 12, 20), QTime(9, 30), Qt::UTC);
    d.baseName = QStringLiteral("Habit Garden");
    d.evidence = {planPhrase(QStringLiteral("habit tracker"), 60, 30, 12),
                  planPhrase(QStringLiteral("daily planner"), 40, 50)};
    DraftVariant first = variantOf(QStringLiteral("v1"), EDraftGoal::reach, QStringLiteral("Habit Garden: Tracker"),
                                   QStringLiteral("Daily planner"), QStringLiteral("streak,goals"));
    DraftVariant second = variantOf(QStringLiteral("v2"), EDraftGoal::top, QStringLiteral("Habit Tracker"),
                                    QStringLiteral("Daily"), QStringLiteral("garden"));
    // Only v2 counts as reviewed. Its fix starts from "Daily", the very subtitle v2 has, so the
    // fix still applies to the text.
    second.review = EDraftReview::done;
    second.fixes = {DraftChange{EListingField::subtitle, QStringLiteral("Daily"), QStringLiteral("Daily planner"),
                                QStringLiteral("adds a phrase"), false}};
    DraftVariant third = variantOf(QStringLiteral("v3"), EDraftGoal::brand, QStringLiteral("Habit Garden"),
                                   QStringLiteral("Habit tracker"), QStringLiteral("planner"));
    d.variants = {first, second, third};
    d.aiPick = QStringLiteral("v1");
    d.critique = critique;
    return d;
}

QStringList twoMarketsOfOneLanguage()
{
    const std::vector<Market> markets = marketsOfStore(EStore::appStore);
    for (size_t i = 0; i < markets.size(); ++i) {
        // Starting at i + 1 keeps a market from pairing with itself; the first matching pair in
        // list order is returned.
        for (size_t j = i + 1; j < markets.size(); ++j) {
            if (listingKeyOfMarket(markets[i].code) == listingKeyOfMarket(markets[j].code))
                return {markets[i].code, markets[j].code};
        }
    }
    ADD_FAILURE() << "no two markets share a listing language";
    return {};
}

QString marketOfAnotherLanguage(const QString &market)
{
    for (const Market &each : marketsOfStore(EStore::appStore)) {
        if (listingKeyOfMarket(each.code) != listingKeyOfMarket(market))
            return each.code;
    }
    // Records the failure without ending the test, so the caller goes on with an empty code.
    ADD_FAILURE() << "no market of another language";
    return {};
}

} // namespace quorvel::test
