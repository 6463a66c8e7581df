#pragma once

// The user-facing texts of the desktop side, by their translation keys, in the
// current language.

#include <QString>

namespace quorvel::desktopTexts {

// "system.staysInTray": the notice at the first close of the window.
QString staysInTray();
// "menuBar.quitTitle" for the product name: the quit question's instruction.
QString quitTitle();
// "menuBar.quitMessage": the first line of the quit question when tasks run.
QString quitMessage();
// "menuBar.quitConfirm" and "common.cancel": the question's two buttons.
QString quitConfirm();
QString cancel();
// "system.noticeOpen": the button of a system notice that opens the app.
QString noticeOpen();
// "menuBar.more": "and N more".
QString more(int count);

} // namespace quorvel::desktopTexts
