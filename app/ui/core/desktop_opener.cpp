#include "app/ui/core/desktop_opener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace quorvel {

UrlOpener &urlOpener()
{
    static UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool copyToClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text, QClipboard::Clipboard);
    // The app owns the selection now, so reading it back asks no other program.
    return clipboard->text(QClipboard::Clipboard) == text;
}

} // namespace quorvel
