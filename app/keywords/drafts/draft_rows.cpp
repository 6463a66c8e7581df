/*
 * Connects the listing drafts to the service container and gives their use cases their bodies.
 * addDraftRows puts one registration function into each numbered slot of the seeds; that function
 * registers a factory, which builds the service when it is asked for. The use cases are thin:
 * those given a market or a draft check the market code first, then hand over to the store or to
 * the draft change functions. They share one DraftStore, so all changes pass through the same
 * object.
 */
#include "app/keywords/drafts/draft_rows.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"

#include <QCoroFuture>

namespace quorvel {

namespace {

// Slots of seeds.areaRows. A number must stay unique across all the code that fills the seeds,
// draft_run_rows.cpp included, since assigning a slot twice leaves only the last registration.
enum Row {
    evaluatorRow = 118,
    draftStoreRow = 165,
    applyFixRow = 213,
    appDraftsRow = 214,
    readSavedDraftRow = 231,
    savedDraftsRow = 232,
    draftRowsOfAppRow = 233,
    chooseVariantRow = 234,
    saveEditedVariantRow = 235,
    removeOwnVariantRow = 236,
    addOwnVariantRow = 239,
    draftsPageRow = 292,
};

// The stored directions report of an idea in a market, or none.
QCoro::Task<std::optional<DirectionsReport>> readDirectionsReport(LocalDatabase &database, QString appId,
                                                                  QString marketCode)
{
    // The lambda holds its own copies of both codes, so it does not depend on this coroutine's
    // frame while the database runs it.
    auto reading = database.run([appId, marketCode](SqliteSession &session) {
        return session.selectRows<DBIdeaReportItem>(allOf({columnEquals(QStringLiteral("app_id"), appId),
                                                           columnEquals(QStringLiteral("market_code"), marketCode)}),
                                                    {}, 1);
    });
    const std::vector<DBIdeaReportItem> rows = co_await reading;
    // No stored report is an ordinary answer, not an error; the payload is read only when a row
    // was found.
    if (rows.empty())
        co_return std::nullopt;
    const DBIdeaReportItem &row = rows.front();
    co_return directionsReportFromPayload(row.appId, row.marketCode, row.createdAt, row.payload);
}

} // namespace

QCoro::Task<std::optional<ListingDraft>> ReadSavedDraftUseCase::operator()(QString appId, QString marketCode) const
{
    // Called only for its failure; the result is dropped. In a coroutine the exception is kept in
    // the task and reaches the caller at its co_await, before the store has been asked.
    marketOrFail(marketCode);
    co_return co_await store->readSavedDraft(appId, marketCode);
}

QCoro::Task<std::vector<DBProposalItem>> DraftRowsOfAppUseCase::operator()(QString appId) const
{
    // Gives the stored rows as they are, not read into drafts, and takes no market, so there is no
    // code to check.
    co_return co_await store->readDraftRowsOfApp(appId);
}

QCoro::Task<std::map<QString, ListingDraft>> AppDraftsUseCase::operator()(QString appId) const
{
    std::map<QString, ListingDraft> byKey;
    for (ListingDraft &draft : co_await store->readAppDrafts(appId)) {
        // The key is taken before the draft is moved from. Two drafts whose markets share a
        // listing key end as one entry, the later in the store's order.
        const QString key = listingKeyOfMarket(draft.marketCode);
        byKey.insert_or_assign(key, std::move(draft));
    }
    co_return byKey;
}

QCoro::Task<ListingDraft> ApplyFixUseCase::operator()(TrackedApp app, ListingDraft seen, QString variantId,
                                                      int fixIndex, bool apply) const
{
    // The code is checked in its own statement, while `seen` is still whole; the next one moves it
    // away. The three members are dereferenced without a test, so they must be set. The running
    // task reaches them through this object, which therefore has to outlive it.
    marketOrFail(seen.marketCode);
    co_return co_await applyFix(*store, *listings, *evaluate, std::move(app), std::move(seen), std::move(variantId),
                                fixIndex, apply);
}

QCoro::Task<ListingDraft> ChooseVariantUseCase::operator()(ListingDraft seen, std::optional<QString> id) const
{
    marketOrFail(seen.marketCode);
    // `seen` is the draft as the caller last had it; its createdAt travels along as the version a
    // change is checked against.
    co_return co_await chooseVariant(*store, std::move(seen), std::move(id));
}

QCoro::Task<ListingDraft> SaveEditedVariantUseCase::operator()(ListingDraft seen, DraftVariant edited) const
{
    marketOrFail(seen.marketCode);
    co_return co_await saveEditedVariant(*store, std::move(seen), std::move(edited));
}

QCoro::Task<ListingDraft> RemoveOwnVariantUseCase::operator()(ListingDraft seen, QString id) const
{
    marketOrFail(seen.marketCode);
    co_return co_await removeOwnVariant(*store, std::move(seen), std::move(id));
}

QCoro::Task<std::pair<ListingDraft, QString>> AddOwnVariantFromListingUseCase::operator()(TrackedApp app,
                                                                                          ListingDraft draft) const
{
    marketOrFail(draft.marketCode);
    // Needs the listings store besides the drafts, because the new variant's texts come from the
    // app's stored listing.
    co_return co_await addOwnVariantFromListing(*store, *listings, std::move(app), std::move(draft));
}

// Two steps lie in each slot: the outer lambda registers, the inner one builds. No service is made
// here, so the order of the assignments does not matter.
void addDraftRows(ServiceSeeds &seeds)
{
    using Container = ServiceContainer;
    seeds.areaRows[evaluatorRow] = [](Container &c) {
        c.registerFactory<DraftEvaluator>([](Container &c) {
            // Rules and margin are passed as functions and read when the evaluator calls them, so
            // a changed setting counts without building a new evaluator. The rules object is kept
            // alive by the shared pointer in the lambda; the settings controller is a plain
            // pointer and must outlive the evaluator.
            std::shared_ptr<CurrentVerdictRules> rules = c.make<CurrentVerdictRules>();
            SettingsController *settings = &c.resolve<SettingsController>();
            return std::make_shared<DraftEvaluator>([rules] { return (*rules)(); },
                                                    [settings] { return settings->settings().value().renameMargin; });
        });
    };
    seeds.areaRows[draftStoreRow] = [](Container &c) {
        // A singleton, unlike the use cases: a save through one of them is announced on the same
        // object that SavedDraftsUseCase hands to its listeners.
        c.registerSingleton<DraftStore>(
            [](Container &c) { return std::make_shared<DraftStore>(c.resolve<LocalDatabase>()); });
    };
    seeds.areaRows[readSavedDraftRow] = [](Container &c) {
        c.registerFactory<ReadSavedDraftUseCase>([](Container &c) {
            return std::make_shared<ReadSavedDraftUseCase>(ReadSavedDraftUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[savedDraftsRow] = [](Container &c) {
        c.registerFactory<SavedDraftsUseCase>([](Container &c) {
            // Has no call of its own; it only carries the store to whoever wants to follow its
            // saves.
            return std::make_shared<SavedDraftsUseCase>(SavedDraftsUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[draftRowsOfAppRow] = [](Container &c) {
        c.registerFactory<DraftRowsOfAppUseCase>([](Container &c) {
            return std::make_shared<DraftRowsOfAppUseCase>(DraftRowsOfAppUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[appDraftsRow] = [](Container &c) {
        c.registerFactory<AppDraftsUseCase>([](Container &c) {
            return std::make_shared<AppDraftsUseCase>(AppDraftsUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[applyFixRow] = [](Container &c) {
        c.registerFactory<ApplyFixUseCase>([](Container &c) {
            // The braces fill the members in their declared order: store, listings, evaluator. The
            // stores stay owned by the container, while the evaluator is shared with this use case
            // and lives at least as long.
            return std::make_shared<ApplyFixUseCase>(
                ApplyFixUseCase{&c.resolve<DraftStore>(), &c.resolve<ListingsStore>(), c.make<DraftEvaluator>()});
        });
    };
    seeds.areaRows[chooseVariantRow] = [](Container &c) {
        c.registerFactory<ChooseVariantUseCase>([](Container &c) {
            return std::make_shared<ChooseVariantUseCase>(ChooseVariantUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[saveEditedVariantRow] = [](Container &c) {
        c.registerFactory<SaveEditedVariantUseCase>([](Container &c) {
            return std::make_shared<SaveEditedVariantUseCase>(SaveEditedVariantUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[removeOwnVariantRow] = [](Container &c) {
        c.registerFactory<RemoveOwnVariantUseCase>([](Container &c) {
            return std::make_shared<RemoveOwnVariantUseCase>(RemoveOwnVariantUseCase{&c.resolve<DraftStore>()});
        });
    };
    seeds.areaRows[addOwnVariantRow] = [](Container &c) {
        c.registerFactory<AddOwnVariantFromListingUseCase>([](Container &c) {
            return std::make_shared<AddOwnVariantFromListingUseCase>(
                AddOwnVariantFromListingUseCase{&c.resolve<DraftStore>(), &c.resolve<ListingsStore>()});
        });
    };
    seeds.areaRows[draftsPageRow] = [](Container &c) {
        // The workspace comes from whoever asks for the page, so the controller works on that
        // workspace and not on one the container picks.
        c.registerParameterFactory<DraftsPageController, std::shared_ptr<WorkspaceController>>(
            [](Container &c, std::shared_ptr<WorkspaceController> &workspace) {
                DraftsPageServices services;
                // Services taken with find are kept as pointers that may be null, and users such
                // as stopDraftTask test them first. The draft store and the database are resolved,
                // as the page cannot be built without them.
                services.notices = c.find<NoticeService>();
                services.settings = c.find<SettingsController>();
                services.drafts = &c.resolve<DraftStore>();
                services.listings = c.find<ListingsStore>();
                services.tasks = c.find<TaskQueue>();
                services.evaluate = c.make<DraftEvaluator>();
                LocalDatabase *database = &c.resolve<LocalDatabase>();
                // Captures the plain database pointer, so the function may be called only while
                // the container's database exists. The codes are moved into the reading coroutine,
                // which owns them until it ends.
                services.readDirections = [database](QString appId, QString marketCode) {
                    return readDirectionsReport(*database, std::move(appId), std::move(marketCode));
                };
                return std::make_shared<DraftsPageController>(workspace, std::move(services));
            });
    };
}

} // namespace quorvel
