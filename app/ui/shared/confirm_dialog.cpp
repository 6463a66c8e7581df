/*
 * Shows a question box without blocking the event loop: the coroutine suspends until the box
 * finishes, then turns the clicked button into a bool.
 */
#include "app/ui/shared/confirm_dialog.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quorvel {

QWidget *visibleOwnWindow()
{
    // Message boxes are skipped because the confirm box carries the same title and could otherwise
    // become the parent of the next one.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QLatin1String("Quorvel") &&
            !qobject_cast<QMessageBox *>(widget))
            return widget;
    }
    return nullptr;
}

QCoro::Task<bool> confirmWithDialog(ConfirmRequest request)
{
    QPointer<QMessageBox> box = new QMessageBox(visibleOwnWindow());
    box->setObjectName(QStringLiteral("quorvelConfirm"));
    // The box must outlive its closing, since the clicked button is read afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(QStringLiteral("Quorvel"));
    box->setIcon(QMessageBox::Question);
    box->setText(request.instruction);
    box->setInformativeText(request.content);
    QPushButton *confirm = box->addButton(request.confirmLabel, QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    QPushButton *cancel = box->addButton(request.cancelLabel, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(confirm);
    box->setEscapeButton(cancel);
    QPointer<QPushButton> confirmWatch = confirm;
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    // The parent window may have deleted the box during the wait; that counts as a refusal.
    if (!box)
        co_return false;
    const bool confirmed = confirmWatch && box->clickedButton() == confirmWatch.data();
    // Deferred, because the box may still be emitting finished when this resumes.
    box->deleteLater();
    co_return confirmed;
}

} // namespace quorvel
