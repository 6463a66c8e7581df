/*
 * Decides which tabs and keyword views an app offers, from its kind, its store's markets and
 * whether charts are offered; the order of each list is the order of display.
 */
#include "app/keywords/workspace/workspace_tabs.h"

#include "app/sources/markets/market_tables.h"

namespace quorvel {

QList<EWorkspaceTab> workspaceTabsFor(const TrackedApp &app, bool chartsOffered)
{
    QList<EWorkspaceTab> tabs;
    if (app.kind == EAppKind::idea) {
        tabs = {EWorkspaceTab::keywords, EWorkspaceTab::rivals, EWorkspaceTab::charts, EWorkspaceTab::directions,
                EWorkspaceTab::drafts};
    } else {
        tabs = {EWorkspaceTab::overview, EWorkspaceTab::keywords, EWorkspaceTab::charts,
                EWorkspaceTab::rivals,   EWorkspaceTab::listing,  EWorkspaceTab::drafts};
    }
    // Taken out afterwards, so both kinds of app share the rule and the remaining tabs keep their
    // order.
    if (!chartsOffered)
        tabs.removeAll(EWorkspaceTab::charts);
    return tabs;
}

QList<EKeywordView> keywordViewsFor(const TrackedApp &app)
{
    const bool idea = app.kind == EAppKind::idea;
    QList<EKeywordView> views{EKeywordView::list, EKeywordView::topApps};
    if (!idea)
        views.append(EKeywordView::history);
    views.append(EKeywordView::map);
    // A store with one market has nothing to compare; two are enough.
    if (marketsOfStore(app.store).size() > 1)
        views.append(EKeywordView::markets);
    if (!idea)
        views.append(EKeywordView::competitors);
    return views;
}

} // namespace quorvel
