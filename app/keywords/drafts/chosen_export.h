#pragma once

#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <map>

#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

class DraftStore;
class ListingsStore;

// One distinct chosen variant within a store localization and the markets that read it.
struct ChosenVariantOption
{
    QStringList markets;
    DraftVariant variant;
    bool operator==(const ChosenVariantOption &) const = default;
};

// The chosen variants that compete for one localization; more than one is a conflict.
struct LocalizationGroup
{
    EStore store = EStore::appStore;
    QString locale;
    std::vector<ChosenVariantOption> options;
    bool operator==(const LocalizationGroup &) const = default;
};

struct ChosenVariantGroups
{
    std::vector<LocalizationGroup> groups; // in the order first met
    QStringList unplaced; // markets of drafts whose store has no localization for them
    bool operator==(const ChosenVariantGroups &) const = default;
};

// Same names, subtitles, keyword fields, descriptions and description phrases in order.
bool haveSameTexts(const DraftVariant &a, const DraftVariant &b);
ChosenVariantGroups groupChosenVariants(const std::vector<ListingDraft> &drafts, const QStringList &appMarkets);

// One market of the export and the chosen variant it takes.
struct ExportMarketItem
{
    QString marketCode;
    DraftVariant variant;
    std::optional<ListingCoverage> coverage; // only for the draft's own market
    QList<ListingFinding> findings;
    bool operator==(const ExportMarketItem &) const = default;
};

// What the export of the chosen variants will write, and what it leaves out.
struct ChosenExportPlan
{
    EStore store = EStore::appStore;
    bool isIdea = false;
    std::vector<LocalizationGroup> groups;
    std::vector<ExportMarketItem> marketItems; // the unplaced markets' items
    std::vector<ExportMarketItem> readyItems; // every ready market's item: the table's reach and remarks
    QStringList unchosen;
    QStringList unplaced;
    std::vector<std::pair<QList<ListingFinding>, QStringList>> refused; // violations, markets of that language
    bool operator==(const ChosenExportPlan &) const = default;
};

// The app's markets grouped by listing key, in the order of the markets.
std::vector<std::pair<QString, QStringList>> groupMarketsByListingKey(const QStringList &markets);

// The plan from the app's drafts and its stored listings by market (pure).
ChosenExportPlan planChosenExport(const TrackedApp &app, const std::vector<ListingDraft> &drafts,
                                  const std::map<QString, StoreListing> &listingsByMarket,
                                  const DraftEvaluator &evaluate);
// Reads the drafts and the listings of the app's markets, then plans. A draft that does
// not read fails the whole preparation.
QCoro::Task<ChosenExportPlan> prepareChosenExport(DraftStore &drafts, ListingsStore &listings, DraftEvaluator evaluate,
                                                  TrackedApp app);

} // namespace quorvel
