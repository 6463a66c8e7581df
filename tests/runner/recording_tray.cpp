/*
 * Counts and stores each request and answers with what the test has set beforehand.
 */
#include "tests/runner/recording_tray.h"

namespace quorvel::test {

bool RecordingTray::add()
{
    ++adds;
    m_shown = addSucceeds;
    return addSucceeds;
}

void RecordingTray::remove()
{
    // Raises the shared number, not the pointer, so the fixture's copy sees it.
    ++*removes;
    m_shown = false;
}

void RecordingTray::showNotice(const QString &title, const QString &text)
{
    notices.append({title, text});
}

std::optional<int> RecordingTray::execMenu(const QList<desktop::TrayMenuEntry> &entries)
{
    lastMenu = entries;
    return menuChoice;
}

} // namespace quorvel::test
