#pragma once

#include "app/core/util/enums.h"
#include "app/keywords/workspace/workspace_tabs.h"

#include <vector>

namespace quorvel {

class WorkspaceController;

// Opens the keywords tab with every filter cleared but the given verdicts, in the view.
void openKeywordsWithFilters(WorkspaceController &workspace, const std::vector<EStance> &verdicts = {},
                             EKeywordView view = EKeywordView::list);

} // namespace quorvel
