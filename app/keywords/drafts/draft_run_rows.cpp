/*
 * Registers the draft runs and the use cases that queue them, and gathers the services they work
 * with. addDraftRunRows fills the slots; each run or start use case, when made, calls
 * draftRunServicesOf for a fresh set of services and adds the category labels. All of them need
 * the AI side, so without its hook no slot is filled.
 */
#include "app/keywords/drafts/draft_run_rows.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/table/keyword_table_services.h"

namespace quorvel {

namespace {

using Container = ServiceContainer;

// Slots of seeds.areaRows, shared with the numbers in draft_rows.cpp; none may be used twice.
enum Row {
    listingDraftRow = 2,
    descriptionRunRow = 241,
    startDescriptionRow = 248,
    startListingDraftRow = 251,
    draftAiRow = 256,
    startVariantRow = 279,
};

// `make` returns the service by value and runs anew for each one asked for; the result is moved
// into a shared pointer. It is captured by copy twice, as both lambdas outlive this call.
template <typename T, typename Make>
void factoryRow(ServiceSeeds &seeds, int row, Make make)
{
    seeds.areaRows[row] = [make](Container &c) {
        c.registerFactory<T>([make](Container &c) { return std::make_shared<T>(make(c)); });
    };
}

} // namespace

// Leaves `categories` unset; addDraftRunRows adds it. DraftAi must already be registered when this
// runs.
DraftRunServices draftRunServicesOf(Container &c)
{
    DraftRunServices services;
    services.apps = &c.resolve<AppsRepository>();
    services.listings = &c.resolve<ListingsStore>();
    services.drafts = &c.resolve<DraftStore>();
    std::shared_ptr<KeywordTableBuildUseCase> tables = c.make<KeywordTableBuildUseCase>();
    // Captures the builder itself, since the use case it came from is released when this function
    // returns.
    services.buildTable = [builder = tables->builder](QString appId, QStringList markets, QStringList extra) {
        return builder->buildKeywordTable(std::move(appId), std::move(markets), std::move(extra));
    };
    ScanEngine *scans = &c.resolve<ScanEngine>();
    services.probe = [scans](QString marketCode, QStringList phrases, std::shared_ptr<CancelToken> stop,
                             std::function<void(int, int)> progress) {
        // The engine takes market and phrase pairs: 3 phrases for one market become 3 pairs, in
        // the same order and with repeats kept.
        std::vector<ScanPair> pairs;
        for (const QString &phrase : phrases)
            pairs.push_back({marketCode, phrase});
        return scans->probePhrases(std::move(pairs), std::move(stop), std::move(progress));
    };
    std::shared_ptr<CurrentVerdictRules> rules = c.make<CurrentVerdictRules>();
    // Read at each call, like the margin below, so a run sees the settings in force at that
    // moment.
    services.rules = [rules] { return (*rules)(); };
    SettingsController *settings = &c.resolve<SettingsController>();
    services.renameMargin = [settings] { return settings->settings().value().renameMargin; };
    // A copy, so the services do not depend on the made object staying alive.
    services.ai = *c.make<DraftAi>();
    return services;
}

void addDraftRunRows(ServiceSeeds &seeds, DraftRunHooks hooks)
{
    if (!hooks.ai)
        return;
    const CategoryLabels categories = hooks.categories;
    const auto servicesOf = [categories](Container &c) {
        DraftRunServices services = draftRunServicesOf(c);
        services.categories = categories;
        return services;
    };
    // The hook is copied into the slot, as `hooks` itself ends with this call.
    factoryRow<DraftAi>(seeds, draftAiRow, [ai = hooks.ai](Container &c) { return ai(c); });
    factoryRow<ListingDraftUseCase>(seeds, listingDraftRow,
                                    [servicesOf](Container &c) { return ListingDraftUseCase{servicesOf(c)}; });
    factoryRow<DraftDescriptionUseCase>(seeds, descriptionRunRow,
                                        [servicesOf](Container &c) { return DraftDescriptionUseCase{servicesOf(c)}; });
    factoryRow<StartDraftListingTaskUseCase>(seeds, startListingDraftRow, [servicesOf](Container &c) {
        return StartDraftListingTaskUseCase{&c.resolve<TaskQueue>(), servicesOf(c)};
    });
    factoryRow<StartDraftVariantTaskUseCase>(seeds, startVariantRow, [servicesOf](Container &c) {
        return StartDraftVariantTaskUseCase{&c.resolve<TaskQueue>(), servicesOf(c)};
    });
    factoryRow<StartDraftDescriptionTaskUseCase>(seeds, startDescriptionRow, [servicesOf](Container &c) {
        return StartDraftDescriptionTaskUseCase{&c.resolve<TaskQueue>(), servicesOf(c)};
    });
}

} // namespace quorvel
