/*
 * Orders rows for the history chart, matches stored picks to the visible rows and works out the
 * picks after a keyword is toggled. The toggle starts from the charted rows, not from the stored
 * picks, so default rows turn into picks with the slots they were drawn in. Nothing is stored
 * here: the caller gets new picks or a refusal.
 */
#include "app/keywords/views/chart_slots.h"

#include <algorithm>
#include <set>

namespace quorvel {

namespace {

int chartVolumeOf(const KeywordRow &row)
{
    // A source's volume wins over the built-in one, and -1 stands for no volume at all, so such a
    // row sorts below one with a known volume of 0.
    if (row.numberResults && row.numberResults->volume.value)
        return *row.numberResults->volume.value;
    return row.builtIn.volume.value_or(-1);
}

} // namespace

bool chartedRowBefore(const KeywordRow &a, const KeywordRow &b)
{
    if (a.keyword.favorite != b.keyword.favorite)
        return a.keyword.favorite;
    const int volumeA = chartVolumeOf(a);
    const int volumeB = chartVolumeOf(b);
    if (volumeA != volumeB)
        return volumeA > volumeB;
    if (a.keyword.phrase != b.keyword.phrase)
        return a.keyword.phrase < b.keyword.phrase;
    return a.keyword.marketCode < b.keyword.marketCode;
}

std::vector<ChartedRow> chartedKeywordRows(const std::vector<KeywordRow> &visibleRows,
                                           const std::optional<ChartPicks> &picks)
{
    std::vector<ChartedRow> charted;
    if (!picks) {
        std::vector<const KeywordRow *> ordered;
        ordered.reserve(visibleRows.size());
        for (const KeywordRow &row : visibleRows)
            ordered.push_back(&row);
        const std::size_t count = std::min<std::size_t>(ordered.size(), ChartSlots::defaultCount);
        // Only the first count places need an order. Pointers are sorted, so a row is copied only
        // once it is chosen.
        std::partial_sort(ordered.begin(), ordered.begin() + qsizetype(count), ordered.end(),
                          [](const KeywordRow *a, const KeywordRow *b) { return chartedRowBefore(*a, *b); });
        for (std::size_t i = 0; i < count; ++i)
            charted.push_back({int(i), *ordered[i]});
        return charted;
    }
    for (const auto &[keywordId, slot] : *picks) {
        const auto found = std::find_if(visibleRows.begin(), visibleRows.end(),
                                        [&](const KeywordRow &row) { return row.keyword.uid == keywordId; });
        // A pick without a visible row leaves its slot empty and the others keep theirs: slots 0,
        // 1 and 2 with the second row filtered out give 0 and 2.
        if (found != visibleRows.end())
            charted.push_back({slot, *found});
    }
    return charted;
}

ChartToggle toggleChartedKeyword(const std::vector<ChartedRow> &charted, const QString &keywordId)
{
    ChartToggle toggle;
    bool removed = false;
    for (const ChartedRow &entry : charted) {
        if (entry.row.keyword.uid == keywordId)
            removed = true;
        else
            toggle.picks.emplace_back(entry.row.keyword.uid, entry.slot);
    }
    if (removed)
        return toggle;
    // Tested only after the removal case, so with eight charted a keyword can still be taken off.
    if (int(charted.size()) >= ChartSlots::most) {
        toggle.refused = true;
        return toggle;
    }
    std::set<int> used;
    for (const ChartedRow &entry : charted)
        used.insert(entry.slot);
    int slot = 0;
    // The lowest free slot: with 0, 1 and 3 in use it is 2. At most seven entries get this far, so
    // the slot found is never above 7.
    while (used.count(slot))
        ++slot;
    toggle.picks.emplace_back(keywordId, slot);
    return toggle;
}

} // namespace quorvel
