/*
 * Decides which chosen listing variants an app can export and where they go. Drafts are matched to
 * the app's markets by listing key, evaluated, and sorted into unchosen, refused and ready ones;
 * the ready ones are then grouped by store localization, where differing texts become competing
 * options. The planning works on data already read, and a coroutine in front of it does the
 * reading from the stores.
 */
#include "app/keywords/drafts/chosen_export.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_tables.h"

#include <map>

namespace quorvel {

// Id and goal are left out, so two variants that differ just there count as one. A description
// that is not set differs from one set to an empty text.
bool haveSameTexts(const DraftVariant &a, const DraftVariant &b)
{
    return a.name == b.name && a.subtitle == b.subtitle && a.keywords == b.keywords && a.description == b.description &&
        a.descriptionPhrases == b.descriptionPhrases;
}

namespace {

std::optional<QString> localizationOf(const QString &marketCode)
{
    const std::optional<Market> market = marketByCode(marketCode);
    // An unknown market code gives no locale, which lands the draft's market in the unplaced list.
    if (!market)
        return std::nullopt;
    return listingLocaleOf(*market);
}

} // namespace

ChosenVariantGroups groupChosenVariants(const std::vector<ListingDraft> &drafts, const QStringList &appMarkets)
{
    ChosenVariantGroups result;
    // Holds positions in the groups vector, not pointers, as the vector may move its elements when
    // it grows.
    std::map<QString, size_t> groupByKey;
    for (const ListingDraft &draft : drafts) {
        const DraftVariant *chosen = draftVariantById(draft, draft.chosen);
        if (!chosen)
            continue;
        const QString &m = draft.marketCode;
        const std::optional<QString> locale = localizationOf(m);
        if (!locale) {
            result.unplaced.append(m);
            continue;
        }
        const EStore store = storeOfMarketCode(m);
        // The store is part of the key, so equal locale names in two stores stay separate groups.
        const QString key = enumName(store) + QLatin1Char('|') + *locale;
        auto found = groupByKey.find(key);
        if (found == groupByKey.end()) {
            found = groupByKey.emplace(key, result.groups.size()).first;
            result.groups.push_back(LocalizationGroup{store, *locale, {}});
        }
        LocalizationGroup &group = result.groups[found->second];
        auto option = std::find_if(group.options.begin(), group.options.end(),
                                   [&](const ChosenVariantOption &o) { return haveSameTexts(o.variant, *chosen); });
        if (option == group.options.end()) {
            // A new option claims the app's markets that share the store and locale, not just the
            // draft's own: if A and B read one locale, a draft for A lists both. When the app's
            // markets hold no match, the draft's market stands alone.
            QStringList markets;
            for (const QString &each : appMarkets) {
                if (storeOfMarketCode(each) == store && localizationOf(each) == locale)
                    markets.append(each);
            }
            group.options.push_back(ChosenVariantOption{markets.isEmpty() ? QStringList{m} : markets, *chosen});
        } else if (!option->markets.contains(m)) {
            // A market the option already lists (made with all markets of the locale) stays once.
            option->markets.append(m);
        }
    }
    return result;
}

std::vector<std::pair<QString, QStringList>> groupMarketsByListingKey(const QStringList &markets)
{
    std::vector<std::pair<QString, QStringList>> groups;
    for (const QString &market : markets) {
        const QString key = listingKeyOfMarket(market);
        // A linear search keeps the order of first meeting: markets a, b, c with keys x, y, x give
        // x with a and c, then y with b.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == key; });
        if (found == groups.end())
            groups.emplace_back(key, QStringList{market});
        else
            found->second.append(market);
    }
    return groups;
}

ChosenExportPlan planChosenExport(const TrackedApp &app, const std::vector<ListingDraft> &drafts,
                                  const std::map<QString, StoreListing> &listingsByMarket,
                                  const DraftEvaluator &evaluate)
{
    // When two drafts fall on one listing key, the later one in the list wins.
    std::map<QString, ListingDraft> draftByKey;
    for (const ListingDraft &draft : drafts)
        draftByKey.insert_or_assign(listingKeyOfMarket(draft.marketCode), draft);

    ChosenExportPlan plan;
    plan.store = app.store;
    plan.isIdea = app.kind == EAppKind::idea;
    std::vector<ListingDraft> ready;
    std::vector<ExportMarketItem> items;
    for (const auto &[key, markets] : groupMarketsByListingKey(app.markets)) {
        const auto found = draftByKey.find(key);
        // Points into draftByKey, which must stay unchanged while the loop uses it.
        const DraftVariant *chosen =
            found == draftByKey.end() ? nullptr : draftVariantById(found->second, found->second.chosen);
        if (!chosen) {
            plan.unchosen += markets;
            continue;
        }
        const ListingDraft &draft = found->second;
        std::optional<StoreListing> listing;
        // The listing of the draft's own market comes first, then that of the group's first
        // market; with neither, the evaluator gets none. A group is created with one market, so
        // first() has something to return.
        if (auto own = listingsByMarket.find(draft.marketCode); own != listingsByMarket.end())
            listing = own->second;
        else if (auto first = listingsByMarket.find(markets.first()); first != listingsByMarket.end())
            listing = first->second;
        const DraftEvaluation evaluation = evaluate(draft, app, listing);
        const auto assessed = evaluation.variants.find(chosen->id);
        // A missing assessment fails the whole plan, so no variant goes out unassessed.
        if (assessed == evaluation.variants.end())
            throw DraftStateError(QStringLiteral("No report of the chosen variant %1 in %2").arg(chosen->id, key));
        const VariantAssessment &assessment = assessed->second;
        // One violation keeps the draft out for all markets of its key. Just the violations go
        // into the refusal; milder findings travel with the items of ready drafts.
        if (hasViolation(assessment.findings)) {
            QList<ListingFinding> violations;
            for (const ListingFinding &f : assessment.findings) {
                if (f.severity == EListingSeverity::violation)
                    violations.append(f);
            }
            plan.refused.emplace_back(violations, markets);
            continue;
        }
        ready.push_back(draft);
        for (const QString &market : markets) {
            // One draft serves each market of its key, but coverage was measured for its own
            // market, so the others carry the findings without a reach.
            items.push_back(ExportMarketItem{
                market, *chosen, market == draft.marketCode ? std::optional(assessment.coverage) : std::nullopt,
                assessment.findings});
        }
    }
    // Only ready drafts are grouped, so a refused variant cannot show up as a conflict.
    ChosenVariantGroups grouped = groupChosenVariants(ready, app.markets);
    plan.groups = std::move(grouped.groups);
    plan.unplaced = grouped.unplaced;
    // Copies out of items, so this has to run before they are moved into the plan below.
    for (const ExportMarketItem &item : items) {
        if (plan.unplaced.contains(item.marketCode))
            plan.marketItems.push_back(item);
    }
    plan.readyItems = std::move(items);
    return plan;
}

// The app and the evaluator are taken by value to last across the awaits; both stores are
// references and must outlive the coroutine. A market without a stored listing is left out of the
// map, which the planning reads as no listing.
QCoro::Task<ChosenExportPlan> prepareChosenExport(DraftStore &drafts, ListingsStore &listings, DraftEvaluator evaluate,
                                                  TrackedApp app)
{
    const std::vector<ListingDraft> stored = co_await drafts.readAppDrafts(app.id);
    std::map<QString, StoreListing> listingsByMarket;
    for (const QString &market : app.markets) {
        if (auto listing = co_await listings.findListingForMarket(app.id, market))
            listingsByMarket.emplace(market, *listing);
    }
    co_return planChosenExport(app, stored, listingsByMarket, evaluate);
}

} // namespace quorvel
