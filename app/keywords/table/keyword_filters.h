#pragma once

#include "app/core/services/core_holders.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_row_order.h"

#include <QSet>

#include <map>
#include <set>
#include <optional>
#include <vector>

namespace quorvel {

QUORVEL_ENUM(ERankFilter, any, top, outside, unranked, upTo)
QUORVEL_ENUM(EChangeFilter, any, up, down, enteredTop, leftTop)
QUORVEL_ENUM(EProofFilter, any, confirmed, unconfirmed, unchecked)
QUORVEL_ENUM(EBrandFilter, any, without, only)
QUORVEL_ENUM(EFavoriteFilter, any, only, without)

struct KeywordFilters
{
    std::optional<KeywordFocus> focus; // the rows the user was sent to, by phrase|market
    std::vector<EStance> verdicts; // empty: every verdict; in the order they were chosen
    EChangeFilter change = EChangeFilter::any;
    EBrandFilter brand = EBrandFilter::any;
    EFavoriteFilter favorite = EFavoriteFilter::any;
    EProofFilter proof = EProofFilter::any;
    ERankFilter rank = ERankFilter::any;
    int upToRank = 10;
    std::optional<int> minVolume;
    std::optional<int> maxDifficulty;
    QString searchText;
    bool showHidden = false;
    bool operator==(const KeywordFilters &) const = default;
};

// Whether a rank move passes the change filter: up keeps entering the top,
// appearing and climbing; down keeps every other move.
bool matchesChangeFilter(EChangeFilter filter, std::optional<ChartMove> move);
// Every filter but the hidden view's, in their order.
bool rowPassesFilters(const KeywordFilters &filters, const KeywordRow &row);
bool rowMatchesText(const QString &searchText, const KeywordRow &row);

// The rows shown: in the hidden view the hidden rows matching the text, by phrase
// and market; else the other rows passing every filter, in the chosen order.
std::vector<KeywordRow> computeShownRows(const KeywordFilters &filters, const KeywordSort &sort,
                                         const std::vector<KeywordRow> &rowsInScope);
// The same over rows held elsewhere, without copying them.
std::vector<const KeywordRow *> shownRowOrder(const KeywordFilters &filters, const KeywordSort &sort,
                                              const std::vector<const KeywordRow *> &rowsInScope);

// The figures of the filter chips.
struct RowCounts
{
    int brand = 0;
    std::map<EChangeFilter, int> changes; // up, down, enteredTop, leftTop
    std::map<QString, int> markets; // every market of the app, hidden keywords left out
    std::map<EStance, int> verdicts;
    int favorites = 0;
    int hidden = 0;
    int visible = 0;
    bool operator==(const RowCounts &) const = default;
};
RowCounts countKeywordRows(const std::vector<KeywordRow> &loaded, const QStringList &appMarkets,
                           const std::vector<KeywordRow> &rowsInScope);
RowCounts countKeywordRows(const std::vector<KeywordRow> &loaded, const QStringList &appMarkets,
                           const std::vector<const KeywordRow *> &rowsInScope);

} // namespace quorvel
