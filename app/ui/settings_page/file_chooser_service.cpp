#include "app/ui/settings_page/file_chooser_service.h"

#include <qcoro/qcorosignal.h>

#include <QFileDialog>
#include <QPointer>

namespace quorvel {

QCoro::Task<std::optional<QString>> DialogFileChooser::pickFolder(QWidget *context, QString title)
{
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
