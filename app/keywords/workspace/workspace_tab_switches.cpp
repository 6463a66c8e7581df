/*
 * Moves the user between tabs by calling the workspace controller. Market, filters, view or chart
 * are put in place before the tab changes, while a single row is selected after its tab is shown.
 */
#include "app/keywords/workspace/workspace_tab_switches.h"

namespace quorvel {

void showChartsTabIfOffered(WorkspaceController &workspace)
{
    if (workspace.hasChartsTab())
        workspace.selectTab(EWorkspaceTab::charts);
}

void openChartInChartsTab(WorkspaceController &workspace, const QString &chartKey)
{
    if (!workspace.hasChartsTab())
        return;
    workspace.chartToShow.set(chartKey);
    workspace.selectTab(EWorkspaceTab::charts);
}

void openRivalsInCharts(WorkspaceController &workspace)
{
    // Selecting the market already held only leaves the all-markets view; rows and selection stay.
    workspace.selectMarket(workspace.marketCode.value());
    showChartsTabIfOffered(workspace);
}

void openRivalsInKeywords(WorkspaceController &workspace)
{
    workspace.selectMarket(workspace.marketCode.value());
    openKeywordsWithFilters(workspace, {}, EKeywordView::competitors);
}

void openKeywordsWithFilters(WorkspaceController &workspace, std::vector<EStance> verdicts, EKeywordView view)
{
    workspace.resetKeywordFilters();
    // Without verdicts the reset above is enough; otherwise they are added to the filters it kept.
    if (!verdicts.empty()) {
        KeywordFilters filters = workspace.keywords().filters();
        filters.verdicts = std::move(verdicts);
        workspace.keywords().setFilters(std::move(filters));
    }
    workspace.selectKeywordView(view);
    workspace.selectTab(EWorkspaceTab::keywords);
}

void openRowInKeywordsTab(WorkspaceController &workspace, const KeywordRow &row)
{
    workspace.selectTab(EWorkspaceTab::keywords);
    workspace.selectRow(row.keyword.uid);
}

} // namespace quorvel
