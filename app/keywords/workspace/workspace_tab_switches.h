#pragma once
// The small moves with which one tab of an open app's page sends the user to another.
// Each works on the page's controller; a move to a tab the app does not offer does
// nothing (beyond what it names as done first).
#include "app/keywords/workspace/workspace_controller.h"

#include <vector>

namespace quorvel {

// The charts tab, when the app offers it.
void showChartsTabIfOffered(WorkspaceController &workspace);
// The chart (its key) asked of the charts tab, then the tab; nothing at all when the charts
// are not offered.
void openChartInChartsTab(WorkspaceController &workspace, const QString &chartKey);
// The selected market (leaving the all-markets view), then the charts tab when offered.
void openRivalsInCharts(WorkspaceController &workspace);
// The selected market, then the keywords tab on the competitors view with no filter.
void openRivalsInKeywords(WorkspaceController &workspace);
// The keywords tab with every filter cleared (the search kept), the verdict filter set to
// the given verdicts and the view shown.
void openKeywordsWithFilters(WorkspaceController &workspace, std::vector<EStance> verdicts = {},
                             EKeywordView view = EKeywordView::list);
// The keywords tab with the row selected (its market along when it differs).
void openRowInKeywordsTab(WorkspaceController &workspace, const KeywordRow &row);

} // namespace quorvel
