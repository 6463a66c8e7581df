#pragma once

#include "app/keywords/numbers/day_numbers.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_table.h"
#include "app/keywords/table/table_text_pool.h"

#include <QHash>

#include <map>
#include <vector>

namespace quorvel {

// What the table pass needs besides the searches, read before it runs.
struct KeywordTableInputs
{
    TrackedApp app;
    QStringList markets; // the table's markets
    std::vector<TrackedKeyword> keywords; // in row order; unsaved ones included
    std::map<QString, StoreListing> listings; // by market code
    QHash<QString, std::vector<PhraseNumber>> numbers; // by phrase|market
    QHash<QString, std::vector<FormulaResult>> formulaResults; // by phrase|market
    bool appStoreReference = false; // scale the markets against "us"
    VerdictRules rules;
    std::map<QString, QString> moduleVersions; // formula module id to its current version
};

// The latest search of each phrase|market and the day's ranking before it, the readings
// moved in: a caller done with them passes them over rather than holding two copies.
QHash<QString, SnapshotPair> snapshotPairsByKey(std::vector<SearchSnapshot> latest,
                                                std::vector<PreviousReading> previous);

// Size of each market against the United States App Store, from the app ratings
// seen in the latest searches; markets without enough shared apps get none.
std::map<QString, double> marketScalesOf(const std::vector<const SearchSnapshot *> &latest);
// The app's largest audience size seen in each market's latest searches.
std::map<QString, double> ownAudienceSizes(const std::vector<const SearchSnapshot *> &latest,
                                           const QStringList &markets, const std::optional<QString> &ownStoreId);

// The numbers modules stored for a row: the newest per source, with the formula
// results of the row's day from each module's current version in their place.
struct RowModuleNumbers
{
    NumbersBySource numbersBySource;
    QSet<QString> staleModuleFormulas; // results of the day only from an older version
};
RowModuleNumbers moduleNumbersOfRow(const std::vector<PhraseNumber> &numbers,
                                    const std::vector<FormulaResult> &formulaResults, const std::optional<QString> &day,
                                    const std::map<QString, QString> &moduleVersions);

// One row of the table as keywordTableNumbers makes it, with the market figures (scales,
// audience sizes) already worked out in `figures`.
KeywordRow keywordTableRow(PhraseMatchCache &cache, TableTextPool &texts, const KeywordTableInputs &inputs,
                           const KeywordTable &figures, const TrackedKeyword &keyword, const SnapshotPair &pair);

// The rows of the table with their built-in numbers and verdicts and the modules'
// numbers attached; one match cache for the pass.
KeywordTable keywordTableNumbers(const KeywordTableInputs &inputs, const QHash<QString, SnapshotPair> &pairs);
// The same table from inputs nobody keeps: each keyword's stored numbers are let go once its
// row holds them, and the keywords half by half as their rows are made, so a huge import's
// numbers and keywords are not held beside all of its rows. Fewer keywords than this are
// let go together at the end.
constexpr size_t keywordsTakenWhole = 4096;
KeywordTable keywordTableNumbersTaking(KeywordTableInputs &&inputs, const QHash<QString, SnapshotPair> &pairs);

// One per search, oldest day first.
std::vector<ChosenNumbers> numbersBySnapshot(std::vector<SearchSnapshot> snapshots,
                                             const std::optional<QString> &ownStoreId, const VerdictRules &rules,
                                             double marketScale);
// The same with the caller's match cache, for phrases worked out together.
std::vector<ChosenNumbers> numbersBySnapshot(std::vector<SearchSnapshot> snapshots,
                                             const std::optional<QString> &ownStoreId, const VerdictRules &rules,
                                             double marketScale, PhraseMatchCache &cache);

} // namespace quorvel
