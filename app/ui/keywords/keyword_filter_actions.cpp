/*
 * Turns presses on the filter controls into changes of the workspace's filters. The chip toggles
 * build on a cleared copy, so a chip replaces what was set, while the single-verdict toggle edits
 * the current filters and keeps the others. Each change ends in setFilters with a whole new value;
 * the comparing and counting functions only read.
 */
#include "app/ui/keywords/keyword_filter_actions.h"

#include <algorithm>

namespace quorvel {

KeywordFilters clearedKeywordFilters(const KeywordFilters &filters)
{
    // Starts from a default value and copies back what survives, so a field added to
    // KeywordFilters is cleared unless it is copied here too.
    KeywordFilters cleared;
    cleared.upToRank = filters.upToRank;
    cleared.searchText = filters.searchText;
    return cleared;
}

void resetKeywordFilters(KeywordWorkspace &workspace)
{
    workspace.setFilters(clearedKeywordFilters(workspace.filters()));
}

bool verdictFilterEquals(const std::vector<EStance> &filter, const std::vector<EStance> &verdicts)
{
    // Equal sizes plus every verdict found make the same set, provided verdicts holds no value
    // twice.
    if (filter.size() != verdicts.size())
        return false;
    return std::all_of(verdicts.begin(), verdicts.end(), [&](EStance verdict) {
        return std::find(filter.begin(), filter.end(), verdict) != filter.end();
    });
}

void toggleVerdictFilter(KeywordWorkspace &workspace, const std::vector<EStance> &verdicts)
{
    // Judged by the verdicts alone: on a match the cleared copy goes out as it is, which also
    // drops other filters set beside them.
    const bool same = verdictFilterEquals(workspace.filters().verdicts, verdicts);
    KeywordFilters filters = clearedKeywordFilters(workspace.filters());
    if (!same)
        filters.verdicts = verdicts;
    workspace.setFilters(std::move(filters));
}

void toggleRankFilter(KeywordWorkspace &workspace, EChangeFilter member)
{
    const EChangeFilter current = workspace.filters().change;
    KeywordFilters filters = clearedKeywordFilters(workspace.filters());
    if (current != member)
        filters.change = member;
    workspace.setFilters(std::move(filters));
}

void toggleVerdictInFilter(KeywordWorkspace &workspace, EStance verdict)
{
    editKeywordFilters(workspace, [verdict](KeywordFilters &filters) {
        auto found = std::find(filters.verdicts.begin(), filters.verdicts.end(), verdict);
        if (found != filters.verdicts.end())
            filters.verdicts.erase(found);
        else
            filters.verdicts.push_back(verdict);
        filters.showHidden = false;
    });
}

int activeKeywordFilterCount(const KeywordFilters &filters, bool isIdea)
{
    int count = 0;
    count += (!isIdea && filters.rank != ERankFilter::any) ? 1 : 0;
    count += filters.minVolume ? 1 : 0;
    count += filters.maxDifficulty ? 1 : 0;
    // Two chosen verdicts still count as one filter.
    count += filters.verdicts.empty() ? 0 : 1;
    count += filters.brand != EBrandFilter::any ? 1 : 0;
    count += filters.favorite != EFavoriteFilter::any ? 1 : 0;
    count += filters.proof != EProofFilter::any ? 1 : 0;
    count += filters.change != EChangeFilter::any ? 1 : 0;
    return count;
}

bool hasKeywordFilters(const KeywordFilters &filters)
{
    // Unlike the count, this takes no isIdea: an idea with only a rank filter gives true here and
    // 0 there.
    return !filters.verdicts.empty() || filters.rank != ERankFilter::any || filters.change != EChangeFilter::any ||
        filters.minVolume || filters.maxDifficulty || filters.brand != EBrandFilter::any ||
        filters.favorite != EFavoriteFilter::any || filters.proof != EProofFilter::any || filters.focus;
}

} // namespace quorvel
