#include "app/keywords/workspace/workspace_tabs.h"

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
    if (!chartsOffered)
        tabs.removeAll(EWorkspaceTab::charts);
    return tabs;
}

} // namespace quorvel
