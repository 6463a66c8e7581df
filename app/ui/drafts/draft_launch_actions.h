#pragma once
// What the drafts page's launch buttons do between the click and the queued task or the
// stored change: write a new draft, one more variant, drafts for several languages, and
// the user's own variant from the listing now.
#include "app/keywords/drafts/draft_requests.h"
#include "app/ui/drafts/draft_launch_dialog.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quorvel {

class Clock;
class DraftsPageController;

// The launch dialog of new variants (its replacing flag set when a draft is shown), then a
// draft task for the market it gave, or the page's listing market.
QCoro::Task<void> launchDraftWriting(QPointer<DraftsPageController> page, QPointer<QWidget> host, bool hasDraft,
                                     DraftRequestServices requests, DraftLaunchWiring wiring);
// The launch dialog of one more variant, then a variant task of the goal it gave for the
// draft shown.
QCoro::Task<void> launchMoreVariant(QPointer<DraftsPageController> page, QPointer<QWidget> host,
                                    DraftRequestServices requests, DraftLaunchWiring wiring);
// Reads the app's drafts (a failed read is an error notice and no dialog), opens the
// dialog of several languages while the host is still there, and queues one draft per
// ticked language. `today` tells the dialog's draft days apart.
QCoro::Task<void> launchAllLanguages(QPointer<DraftsPageController> page, QPointer<QWidget> host,
                                     DraftRequestServices requests, DraftingNotice notice, const Clock &clock);
// Stores the user's own variant made from the listing now and opens it in the editor.
// False when nothing was stored.
QCoro::Task<bool> addOwnVariant(QPointer<DraftsPageController> page);

} // namespace quorvel
