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
    // Offers the new app's first keyword work; empty until the find-keywords dialog is
    // part of the app.
    std::function<QCoro::Task<void>(QWidget *context, TrackedApp app)> firstWork;
};

// The window's add: the dialog (store change and kind choice offered), then the chosen
// card tracked and opened, then the first work for a newly tracked app while the window
// is still there.
QCoro::Task<void> addAppWithDialog(QWidget *context, AddAppWithDialogOptions options = {});

} // namespace quorvel
