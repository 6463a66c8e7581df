#pragma once
// What the app hands to the desktop: addresses to open in the user's programs (the
// desktop's opener; under X11 Qt runs xdg-open) and text for the clipboard.
#include <QString>
#include <QUrl>

#include <functional>

namespace quorvel {

// Opens an address with the desktop (QDesktopServices::openUrl); tests swap it.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener &urlOpener(); // the process's opener

// Puts the text on the system clipboard (the CLIPBOARD selection, not the primary one).
// False when the clipboard did not take it.
bool copyToClipboard(const QString &text);

} // namespace quorvel
