/*
 * Decides which keyword rows the table shows and counts the rows behind each filter. Hidden rows
 * are split from the rest first: the hidden view applies only the text search, while the normal
 * view runs rowPassesFilters and hands the survivors to orderKeywordRows. The work is done on
 * pointers into the caller's rows, and the overloads that take rows by value wrap it. The counts
 * use the same change test as the filter, so the two agree.
 */
#include "app/keywords/table/keyword_filters.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr int topPlaces = 10;
// Stands in for an absent volume: being below zero, it fails even a minimum of 0.
constexpr int missingVolume = -1;
// Stands in for an absent difficulty: 101 exceeds a maximum of 100, so such a row drops out under
// any limit up to 100.
constexpr int missingDifficulty = 101;

bool isHidden(const KeywordRow &row)
{
    return row.keyword.muted;
}

bool passesRank(const KeywordFilters &filters, const KeywordRow &row)
{
    switch (filters.rank) {
    case ERankFilter::any:
        return true;
    case ERankFilter::top:
        return row.rank() && *row.rank() <= topPlaces;
    case ERankFilter::outside:
        return row.rank() && *row.rank() > topPlaces;
    case ERankFilter::unranked:
        // A row without a day is left out as well: having no rank counts here only when the row
        // has a reading.
        return !row.rank() && row.day();
    case ERankFilter::upTo:
        return row.rank() && *row.rank() <= filters.upToRank;
    }
    return true;
}

bool passesProof(EProofFilter filter, const QString &proof)
{
    switch (filter) {
    case EProofFilter::any:
        return true;
    case EProofFilter::confirmed:
        return proof == QLatin1String("confirmed");
    case EProofFilter::unconfirmed:
        return proof == QLatin1String("unconfirmed");
    case EProofFilter::unchecked:
        // Any other text counts as unchecked, an empty one included.
        return proof != QLatin1String("confirmed") && proof != QLatin1String("unconfirmed");
    }
    return true;
}

} // namespace

bool matchesChangeFilter(EChangeFilter filter, std::optional<ChartMove> move)
{
    switch (filter) {
    case EChangeFilter::any:
        return true;
    case EChangeFilter::up:
        return move == ChartMove::enteredTop || move == ChartMove::appeared || move == ChartMove::up;
    case EChangeFilter::down:
        // Every move that is not one of the three upward ones lands here, leftTop among them. A
        // row with no move passes only the "any" filter.
        return move && *move != ChartMove::enteredTop && *move != ChartMove::appeared && *move != ChartMove::up;
    case EChangeFilter::enteredTop:
        return move == ChartMove::enteredTop;
    case EChangeFilter::leftTop:
        return move == ChartMove::leftTop;
    }
    return true;
}

bool rowMatchesText(const QString &searchText, const KeywordRow &row)
{
    const QString needle = searchText.trimmed().toLower();
    // Blank or space-only text matches every row. Otherwise case is ignored: " Photo " becomes
    // "photo" and finds "Photo Editor" in the phrase or in the meaning, if there is one.
    if (needle.isEmpty())
        return true;
    if (row.keyword.phrase.toLower().contains(needle))
        return true;
    return row.keyword.meaning && row.keyword.meaning->toLower().contains(needle);
}

bool rowPassesFilters(const KeywordFilters &filters, const KeywordRow &row)
{
    // A focus that is set but holds no keys lets no row through; only an unset focus is ignored.
    if (filters.focus && !filters.focus->keys.contains(phraseMarketKey(row.keyword.phrase, row.keyword.marketCode)))
        return false;
    if (!filters.verdicts.empty() &&
        std::find(filters.verdicts.begin(), filters.verdicts.end(), row.verdict) == filters.verdicts.end())
        return false;
    if (!matchesChangeFilter(filters.change, keywordRankMove(row)))
        return false;
    if ((filters.brand == EBrandFilter::without && row.keyword.brand) ||
        (filters.brand == EBrandFilter::only && !row.keyword.brand))
        return false;
    if ((filters.favorite == EFavoriteFilter::only && !row.keyword.favorite) ||
        (filters.favorite == EFavoriteFilter::without && row.keyword.favorite))
        return false;
    if (!passesProof(filters.proof, row.keyword.proof))
        return false;
    if (!passesRank(filters, row))
        return false;
    if (filters.minVolume && shownVolume(row).value_or(missingVolume) < *filters.minVolume)
        return false;
    if (filters.maxDifficulty && shownDifficulty(row).value_or(missingDifficulty) > *filters.maxDifficulty)
        return false;
    return rowMatchesText(filters.searchText, row);
}

// The returned pointers are those of rowsInScope, so the rows must outlive the result and stay
// where they are in memory.
std::vector<const KeywordRow *> shownRowOrder(const KeywordFilters &filters, const KeywordSort &sort,
                                              const std::vector<const KeywordRow *> &rowsInScope)
{
    std::vector<const KeywordRow *> shown;
    if (filters.showHidden) {
        for (const KeywordRow *row : rowsInScope)
            if (isHidden(*row) && rowMatchesText(filters.searchText, *row))
                shown.push_back(row);
        // The chosen sort is not used in the hidden view. The market code settles equal phrases,
        // so one phrase in several markets keeps a steady order.
        std::sort(shown.begin(), shown.end(), [](const KeywordRow *a, const KeywordRow *b) {
            if (a->keyword.phrase != b->keyword.phrase)
                return a->keyword.phrase < b->keyword.phrase;
            return a->keyword.marketCode < b->keyword.marketCode;
        });
        return shown;
    }
    for (const KeywordRow *row : rowsInScope)
        if (!isHidden(*row) && rowPassesFilters(filters, *row))
            shown.push_back(row);
    return orderKeywordRows(sort, shown);
}

std::vector<KeywordRow> computeShownRows(const KeywordFilters &filters, const KeywordSort &sort,
                                         const std::vector<KeywordRow> &rowsInScope)
{
    std::vector<const KeywordRow *> scope;
    scope.reserve(rowsInScope.size());
    for (const KeywordRow &row : rowsInScope)
        scope.push_back(&row);
    std::vector<KeywordRow> shown;
    const std::vector<const KeywordRow *> order = shownRowOrder(filters, sort, scope);
    shown.reserve(order.size());
    // Rows are copied only now, after filtering and ordering, so rows that were filtered out are
    // never copied.
    for (const KeywordRow *row : order)
        shown.push_back(*row);
    return shown;
}

RowCounts countKeywordRows(const std::vector<KeywordRow> &loaded, const QStringList &appMarkets,
                           const std::vector<const KeywordRow *> &rowsInScope)
{
    RowCounts counts;
    // Each market of the app starts at 0, so one without rows still has an entry. The entries also
    // serve as the list of accepted markets below.
    for (const QString &market : appMarkets)
        counts.markets[market] = 0;
    // Market figures come from all loaded rows, not from the scope, so narrowing the scope leaves
    // them unchanged. The count() test keeps operator[] from adding a market the app does not
    // have.
    for (const KeywordRow &row : loaded)
        if (!isHidden(row) && counts.markets.count(row.keyword.marketCode))
            ++counts.markets[row.keyword.marketCode];
    const EChangeFilter kinds[] = {EChangeFilter::up, EChangeFilter::down, EChangeFilter::enteredTop,
                                   EChangeFilter::leftTop};
    for (const KeywordRow *entry : rowsInScope) {
        const KeywordRow &row = *entry;
        if (isHidden(row)) {
            ++counts.hidden;
            // A hidden row adds to no other figure taken from the scope.
            continue;
        }
        ++counts.visible;
        if (row.keyword.brand)
            ++counts.brand;
        if (row.keyword.favorite)
            ++counts.favorites;
        ++counts.verdicts[row.verdict];
        const std::optional<ChartMove> move = keywordRankMove(row);
        // The kinds overlap, so one row can count twice: a move of enteredTop raises both up and
        // enteredTop, and leftTop raises both down and leftTop. The change figures therefore need
        // not add up to visible.
        for (EChangeFilter kind : kinds)
            if (matchesChangeFilter(kind, move))
                ++counts.changes[kind];
    }
    return counts;
}

RowCounts countKeywordRows(const std::vector<KeywordRow> &loaded, const QStringList &appMarkets,
                           const std::vector<KeywordRow> &rowsInScope)
{
    // The pointers are used only during this call, while the caller's vector stays unchanged.
    std::vector<const KeywordRow *> scope;
    scope.reserve(rowsInScope.size());
    for (const KeywordRow &row : rowsInScope)
        scope.push_back(&row);
    return countKeywordRows(loaded, appMarkets, scope);
}

} // namespace quorvel
