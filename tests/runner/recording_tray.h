#pragma once

// A tray icon that records what the runner asks of it, for tests where no desktop
// tray exists. Its signals are emitted by the test to play the user's clicks.

#include "platform/desktop/tray_icon.h"

#include <memory>

namespace quorvel::test {

class RecordingTray : public desktop::TrayIcon
{
    Q_OBJECT

public:
    bool add() override;
    void remove() override;
    bool isShown() const override { return m_shown; }
    void showNotice(const QString &title, const QString &text) override;
    void setNoticeAction(const QString &label) override { noticeAction = label; }
    std::optional<int> execMenu(const QList<desktop::TrayMenuEntry> &entries) override;

    // What add() answers.
    bool addSucceeds = true;
    int adds = 0;
    // Shared, so a test reads it after the quit that deleted the tray with its bridge.
    std::shared_ptr<int> removes = std::make_shared<int>(0);
    QList<QPair<QString, QString>> notices;
    QString noticeAction;
    // What the menu returns: an entry's index, or none for a dismissed menu.
    std::optional<int> menuChoice;
    QList<desktop::TrayMenuEntry> lastMenu;

    // Plays user actions.
    void click() { emit activated(); }
    void rightClick() { emit contextMenuRequested(); }
    void clickNotice() { emit noticeClicked(); }
    void restartHost() { emit hostRestarted(); }

private:
    bool m_shown = false;
};

} // namespace quorvel::test
