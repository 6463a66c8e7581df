#pragma once
// The editor of an app's or idea's description ("about"): five lines of text, cancel and
// save. `editAppAbout` opens it for the open item and stores the trimmed text on the
// tracked app; a failed save is an error notice and the app stays as it was.
#include "app/core/records/domain_records.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

class DialogLayer;
class NoticeService;

// The dialog and its layer over the context's window, not yet shown.
DialogLayer *buildAboutEditorDialog(QWidget *context, const QString &about);
// The edited text as typed, or none when cancelled.
QCoro::Task<std::optional<QString>> showAboutEditorDialog(QWidget *context, QString about);

struct AboutEditing
{
    // The open item now (none: nothing is open); asked again after the dialog closes.
    std::function<std::optional<TrackedApp>()> openApp;
    // Writes the app's row and announces the change; throws on a failure.
    std::function<QCoro::Task<void>(TrackedApp)> updateApp;
    NoticeService *notices = nullptr;
};

QCoro::Task<void> editAppAbout(QWidget *context, AboutEditing editing);

} // namespace quorvel
