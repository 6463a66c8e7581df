#pragma once
// What the chips, the filter strip and the sort menu do to the keyword filters of the
// workspace. Every change goes through the workspace, which works out the rows again.
#include "app/keywords/table/keyword_filters.h"

namespace quorvel {

class KeywordWorkspace;

// Every filter off (the hidden view too); the rank bound and the search text stay.
KeywordFilters clearedKeywordFilters(const KeywordFilters &filters);
void resetKeywordFilters(KeywordWorkspace &workspace);
// A second click on the chip of the same verdicts clears every filter; otherwise every
// filter is cleared and the verdict filter becomes the set.
void toggleVerdictFilter(KeywordWorkspace &workspace, const std::vector<EStance> &verdicts);
// Clears every filter, then sets the change filter unless it was the current one.
void toggleRankFilter(KeywordWorkspace &workspace, EChangeFilter member);
// Adds the verdict at the end or removes it, and leaves the hidden view.
void toggleVerdictInFilter(KeywordWorkspace &workspace, EStance verdict);
// Whether the verdict filter holds exactly these verdicts, in any order.
bool verdictFilterEquals(const std::vector<EStance> &filter, const std::vector<EStance> &verdicts);

// The number on the filters button: each filter that is on, counted once; the rank filter
// only for a store app; the focus and the hidden view not at all.
int activeKeywordFilterCount(const KeywordFilters &filters, bool isIdea);
// Whether the reset button is offered: any filter or the focus is on.
bool hasKeywordFilters(const KeywordFilters &filters);

// Changes the workspace's filters by the edit.
template <typename Edit>
void editKeywordFilters(KeywordWorkspace &workspace, Edit edit);

} // namespace quorvel

#include "app/keywords/table/keyword_workspace.h"

namespace quorvel {

template <typename Edit>
void editKeywordFilters(KeywordWorkspace &workspace, Edit edit)
{
    KeywordFilters filters = workspace.filters();
    edit(filters);
    workspace.setFilters(std::move(filters));
}

} // namespace quorvel
