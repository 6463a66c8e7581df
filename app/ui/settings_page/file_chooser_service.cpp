/*
 * Asks for a file or folder through a coroutine that opens a dialog, waits for its finished signal
 * and then reads the selection. Opening and saving share pickedFile, while the folder chooser sets
 * up a dialog of its own in the same order. An empty optional stands for a cancelled choice, an
 * empty selection or a dialog destroyed during the wait.
 */
#include "app/ui/settings_page/file_chooser_service.h"

#include <qcoro/qcorosignal.h>

#include <QFileDialog>
#include <QPointer>

namespace quorvel {

namespace {

// Qt's own dialog, modal to the window: the desktop portal's may never show where no
// portal runs, and the answer would never come.
QCoro::Task<std::optional<QString>> pickedFile(QWidget *context, QString title, QString filter,
                                               std::optional<QString> saveAs)
{
    // The dialog is a child of the window and dies with it, perhaps during the wait; the guarded
    // pointer then becomes null instead of dangling.
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, title);
    // The dialog has to outlive its closing, because the selection is read after finished;
    // deleteLater then frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setNameFilter(filter);
    // The optional carries both the mode and the suggestion: a present but empty string still
    // means saving.
    if (saveAs) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(*saveAs);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList picked = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || picked.isEmpty())
        co_return std::nullopt;
    co_return picked.front();
}

} // namespace

QCoro::Task<std::optional<QString>> FileChooserService::pickOpenFile(QWidget *context, QString title, QString filter)
{
    // No save path makes this the opening mode, which accepts only an existing file.
    return pickedFile(context, std::move(title), std::move(filter), std::nullopt);
}

QCoro::Task<std::optional<QString>> FileChooserService::pickSaveFile(QWidget *context, QString title, QString suggested,
                                                                     QString filter)
{
    return pickedFile(context, std::move(title), std::move(filter), std::move(suggested));
}

QCoro::Task<std::optional<QString>> DialogFileChooser::pickFolder(QWidget *context, QString title)
{
    // Guarded as in pickedFile, since the window can be destroyed while the coroutine is
    // suspended.
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog: the desktop portal's may never show where no portal runs, and
    // the answer would never come.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList picked = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || picked.isEmpty())
        co_return std::nullopt;
    co_return picked.front();
}

} // namespace quorvel
