#include "app/ui/keywords/workspace_table_bridge.h"

#include "app/ui/keywords/keyword_picks.h"

#include <algorithm>

namespace quorvel {

std::vector<KeywordTableGroup> keywordTableGroupsOf(const std::vector<KeywordGroup> &groups)
{
    std::vector<KeywordTableGroup> table;
    table.reserve(groups.size());
    for (const KeywordGroup &group : groups) {
        KeywordTableGroup entry;
        entry.key = group.phrase;
        entry.phrase = group.phrase;
        entry.rows = group.rows; // the workspace's shown rows, not copies
        entry.spot = group.rows.empty() ? EListingSpot::none : group.rows.front().spot;
        entry.brand = group.brand;
        table.push_back(std::move(entry));
    }
    return table;
}

void changeWorkspacePicks(KeywordWorkspace &workspace, const std::function<void(KeywordPicks &)> &change)
{
    KeywordPicks picks;
    const QStringList before = workspace.pickedRows();
    picks.reset(QSet<QString>(before.begin(), before.end()), workspace.pickAnchor());
    change(picks);
    QStringList keys;
    QSet<QString> left = picks.picked();
    for (const KeywordRow &row : workspace.shownRows())
        if (left.remove(row.keyword.uid))
            keys.append(row.keyword.uid);
    QStringList others(left.begin(), left.end());
    std::sort(others.begin(), others.end());
    keys.append(others);
    workspace.setPickedRows(keys);
    // After the keys: the workspace lets go of an anchor that is not picked, but a range
    // still starts at the row last clicked, picked or not.
    workspace.setPickAnchor(picks.anchor());
}

} // namespace quorvel
