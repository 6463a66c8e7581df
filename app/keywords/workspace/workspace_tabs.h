#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"

#include <QList>

namespace quorvel {

// The tabs of an open app's page, in the order of the page's tab stack.
QUORVEL_ENUM(EWorkspaceTab, overview, keywords, charts, rivals, listing, drafts, directions)
// The ways the keywords tab shows its rows.
QUORVEL_ENUM(EKeywordView, list, topApps, history, map, markets, competitors)
// Whether the app's chart standings can be shown: read from a source, kept from earlier
// readings, or none at all.
QUORVEL_ENUM(EChartsState, read, kept, none)

// The tabs an app offers, in order: an idea has no overview or listing and an app no
// directions; charts only when offered.
QList<EWorkspaceTab> workspaceTabsFor(const TrackedApp &app, bool chartsOffered);

// The views the keywords tab offers, in order: list, top apps and map always; history and
// competitors unless an idea; by country when the app's store has more than one market.
QList<EKeywordView> keywordViewsFor(const TrackedApp &app);

} // namespace quorvel
