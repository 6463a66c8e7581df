/*
 * Holds the English wording of the tray notice and the quit question.
 */
#include "app/core/desktop/desktop_texts.h"

namespace quorvel::desktopTexts {

namespace {
// Only the quit title uses this constant; the tray notice spells the name out, so a rename has to
// change both.
const QString productName = QStringLiteral("Quorvel");
}

QString staysInTray()
{
    return QStringLiteral("Quorvel keeps running in the notification area. To quit the app, "
                          "right-click its icon and pick \u201CQuit Quorvel\u201D.");
}

QString quitTitle()
{
    return QStringLiteral("Quit ") + productName + QStringLiteral("?");
}

QString quitMessage()
{
    return QStringLiteral("Tasks are running. They will stop; what they found stays:");
}

QString quitConfirm()
{
    return QStringLiteral("Quit");
}

QString cancel()
{
    return QStringLiteral("Cancel");
}

QString more(int count)
{
    // For example, a count of 2 gives "and 2 more".
    return QStringLiteral("and %1 more").arg(count);
}

} // namespace quorvel::desktopTexts
