#pragma once
// The small dialogs behind the sidebar's menus and the flows that ask them: naming a
// folder or an idea, and confirming that a folder or an app goes. Each flow ends without
// a change when its dialog is cancelled or dismissed with Escape; the shell controller
// shows what fails.
#include "app/core/records/app_tree.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace quorvel {

class ShellController;

struct ConfirmDialogRequest
{
    QString title;
    QString body;
    QString confirmLabel;
    int width = 420;
};

// Cancel closes it giving false, the filled confirm button giving true; Escape is false.
QCoro::Task<bool> askToConfirm(QWidget *context, ConfirmDialogRequest request);

// A question's body text, in the secondary colour, escaped and wrapped.
QLabel *confirmBody(const QString &text);

// A name as the dialog's title shows it: one line cut with an ellipsis.
QString nameForTitle(const QString &name);

// Asks a folder name ("New folder"), then creates the folder, with the app moved into it.
QCoro::Task<void> createFolderFlow(QWidget *context, ShellController *shell,
                                   std::optional<TrackedApp> app = std::nullopt);
QCoro::Task<void> renameFolderFlow(QWidget *context, ShellController *shell, FolderRecord folder);
QCoro::Task<void> deleteFolderFlow(QWidget *context, ShellController *shell, FolderRecord folder);
QCoro::Task<void> renameIdeaFlow(QWidget *context, ShellController *shell, TrackedApp idea);
QCoro::Task<void> removeAppFlow(QWidget *context, ShellController *shell, TrackedApp app);

} // namespace quorvel
