#pragma once
// Following an app of a phrase's results as a rival of the open app, and leaving it,
// from any view that shows app cards (the detail panel's top apps first of all).
#include "app/core/records/domain_records.h"
#include "app/core/records/row_records.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>

namespace quorvel {

class NoticeService;
class WorkspaceController;

struct RivalFollowing
{
    NoticeService *notices = nullptr;
    // Stores the rival's row (replacing the one with its id); throws on a failure.
    std::function<QCoro::Task<void>(DBRivalItem)> addRival;
    // Deletes the rival (tracked app id, rival's store id); throws on a failure.
    std::function<QCoro::Task<void>(QString, QString)> removeRival;
};

// Follows the card's app, unless it is the open app itself; a success notice names it.
QCoro::Task<void> addRivalFromView(QPointer<WorkspaceController> controller, RivalFollowing following, AppCard card);
// Leaves every followed rival with the card's store id, in order; a failure stops there.
QCoro::Task<void> removeRivalFromView(QPointer<WorkspaceController> controller, RivalFollowing following, AppCard card);

} // namespace quorvel
