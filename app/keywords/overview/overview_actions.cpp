/*
 * Leads from the overview to the keywords tab, narrowed to chosen verdicts.
 */
#include "app/keywords/overview/overview_actions.h"

#include "app/keywords/workspace/workspace_controller.h"

namespace quorvel {

void openKeywordsWithFilters(WorkspaceController &workspace, const std::vector<EStance> &verdicts, EKeywordView view)
{
    // The reset must come before the filters are read, or the copy would bring the old ones back.
    workspace.resetKeywordFilters();
    KeywordFilters filters = workspace.keywords().filters();
    filters.verdicts = verdicts;
    workspace.keywords().setFilters(std::move(filters));
    workspace.selectKeywordView(view);
    workspace.selectTab(EWorkspaceTab::keywords);
}

} // namespace quorvel
