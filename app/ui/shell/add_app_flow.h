#pragma once
// Adding an app from the main window: the add-app dialog, the app tracked and opened,
// then its first keyword work.
#include "app/core/records/domain_records.h"
#include "app/keywords/apps/tracked_app_adding.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class NoticeService;
class ShellController;

// Tracks a found app and opens it. A new app is given back (a card that could not be
// read is told as the long card-unread notice); an app tracked before, also one that an
// add racing this one stored first, is opened with the tracked-already notice and gives
// none; a failure is an error notice with its text and gives none. Never throws.
class AddFoundAppFromWindow
{
public:
    AddFoundAppFromWindow(AddTrackedAppUseCase addTrackedApp, NoticeService &notices)
        : m_addTrackedApp(std::move(addTrackedApp))
        , m_notices(notices)
    {}

    QCoro::Task<std::optional<TrackedApp>> operator()(ShellController &shell, AppCard card, QString marketCode,
                                                      EAppKind kind = EAppKind::mine) const;

private:
    AddTrackedAppUseCase m_addTrackedApp;
    NoticeService &m_notices;
};

struct AddAppWithDialogOptions
{
    QString marketCode = QStringLiteral("us");
    std::optional<AppCard> presetCard;
    EAppKind kind = EAppKind::mine;
    // Off where the card fixes the store (the card menu's track entry).
    bool allowStoreChange = true;
};

// The window's add: the dialog (store change and kind choice offered), then the chosen
// card tracked and opened, then, for a newly tracked app while the window is still there,
// the find-keywords dialog over its markets, whose choice is queued as its first work.
QCoro::Task<void> addAppWithDialog(QWidget *context, AddAppWithDialogOptions options = {});

// Offers a new app its first keyword search and scan, and queues what is chosen (a full
// queue or another refusal is a notice). Nothing for a choice of no market.
QCoro::Task<void> offerFirstWork(QWidget *context, TrackedApp app);

} // namespace quorvel
