/*
 * Picks the entries of a chart that pass one filter and decides which filters are worth offering
 * for it. offeredChartFilters runs chartFilterEntries itself for the earning and low rating cases,
 * so an offered filter of these two has at least one entry. Nothing is stored between calls: the
 * view and cards passed in decide the result.
 */
#include "app/ui/charts/chart_board_filters.h"

#include "app/keywords/rivals/rival_columns.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

namespace {

// False as well when the app has no card yet or the market code is unknown, so an entry counts as
// low rated only once its card is there.
bool lowRated(const ChartView &view, const ChartEntry &entry, const std::map<QString, StoredAppCard> &cards)
{
    const auto found = cards.find(entry.storeId);
    const auto market = marketByCode(view.ref.marketCode);
    return found != cards.end() && market && isLowRatedLeader(market->store, found->second.card);
}

} // namespace

std::vector<ChartEntry> chartFilterEntries(const ChartView &view, EChartFilter filter,
                                           const std::map<QString, StoredAppCard> &cards)
{
    std::vector<ChartEntry> kept;
    switch (filter) {
    case EChartFilter::all:
        return view.entries;
    case EChartFilter::climbed:
        // Both places must be known. Going from 9 to 4 is a climb of 5; an unchanged or worse
        // place gives 0 or less and is dropped.
        for (const ChartEntry &entry : view.entries)
            if (entry.place && entry.placeBefore && *entry.placeBefore - *entry.place > 0)
                kept.push_back(entry);
        // The sort reads both places unchecked, relying on the test above. Being stable, it leaves
        // equal climbs in chart order.
        std::stable_sort(kept.begin(), kept.end(), [](const ChartEntry &a, const ChartEntry &b) {
            return *a.placeBefore - *a.place > *b.placeBefore - *b.place;
        });
        return kept;
    case EChartFilter::entered:
        std::copy_if(view.entries.begin(), view.entries.end(), std::back_inserter(kept),
                     [](const ChartEntry &entry) { return entry.entered; });
        return kept;
    case EChartFilter::left:
        return view.fellOut;
    case EChartFilter::earning:
        std::copy_if(view.entries.begin(), view.entries.end(), std::back_inserter(kept),
                     [](const ChartEntry &entry) { return entry.grossingPlace.has_value(); });
        return kept;
    case EChartFilter::unhappy:
        std::copy_if(view.entries.begin(), view.entries.end(), std::back_inserter(kept),
                     [&](const ChartEntry &entry) { return lowRated(view, entry, cards); });
        return kept;
    }
    return kept;
}

std::vector<EChartFilter> offeredChartFilters(const std::optional<ChartView> &view,
                                              const std::map<QString, StoredAppCard> &cards)
{
    std::vector<EChartFilter> offered{EChartFilter::all};
    if (!view)
        return offered;
    // These three depend only on a day to compare with and are offered even when they have no
    // entries.
    if (view->dayBefore)
        offered.insert(offered.end(), {EChartFilter::climbed, EChartFilter::entered, EChartFilter::left});
    if (!chartFilterEntries(*view, EChartFilter::earning, cards).empty())
        offered.push_back(EChartFilter::earning);
    if (!chartFilterEntries(*view, EChartFilter::unhappy, cards).empty())
        offered.push_back(EChartFilter::unhappy);
    return offered;
}

} // namespace quorvel
