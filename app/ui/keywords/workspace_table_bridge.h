#pragma once
// The keyword table over the workspace's values: its phrase groups as table groups, and
// pick changes made on the workspace's picks.
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/keywords/keyword_table_entries.h"

#include <functional>

namespace quorvel {

class KeywordPicks;

// One table group per workspace group, keyed by its phrase; the coverage dot of a group
// is its first row's. The table groups point at the workspace's shown rows: valid until
// its next recompute, whose shownRowsChanged the table follows.
std::vector<KeywordTableGroup> keywordTableGroupsOf(const std::vector<KeywordGroup> &groups);

// Runs a change of picks on the workspace's picks and writes the outcome back: the keys
// in the order of the shown rows, then any others, and the anchor.
void changeWorkspacePicks(KeywordWorkspace &workspace, const std::function<void(KeywordPicks &)> &change);

} // namespace quorvel
