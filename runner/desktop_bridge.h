#pragma once

// The runner's end of the channel "quorvel/desktop": it answers the app's methods
// (launch mode, window, tray icon and menu, notices, daily scan job, quit) and sends
// the app its events (windowShown, windowHidden, menuPicked, noticeOpened,
// quitRequested). One bridge per main window, created before the app's first frame.

#include "platform/desktop/daily_scan_task.h"
#include "platform/desktop/tray_icon.h"
#include "platform/engine/method_channel.h"

#include <QObject>
#include <QEventLoop>
#include <QPointer>

#include <memory>

namespace quorvel::runner {

class HostWindow;

class DesktopBridge : public QObject
{
    Q_OBJECT

public:
    static inline const std::string channelName = "quorvel/desktop";

    DesktopBridge(engine::BinaryMessenger &messenger, HostWindow *window, std::unique_ptr<desktop::TrayIcon> tray,
                  desktop::DailyScanTask::Config dailyTask, QObject *parent = nullptr);
    ~DesktopBridge() override;

    // The window is being closed by the user. True when the bridge kept it (hidden
    // in the tray); false lets the close go on to end the program.
    bool handleClose();
    // The desktop session is ending. Waits up to sessionEndWaitMs for the app's
    // decision while events keep flowing.
    void handleSessionEnd();

    bool iconShown() const { return m_iconShown; }
    bool quitListening() const { return m_quitListening; }
    bool quitting() const { return m_quitting; }
    const QList<desktop::TrayMenuEntry> &menuItems() const { return m_menuItems; }
    QString lastNoticePayload() const { return m_lastNoticePayload; }

    // The popup menu, as a right click on the icon opens it.
    void showTrayMenu();
    void showMainWindow();
    // Let the app decide on quitting when it listens, else quit now.
    void requestQuit(bool sessionEnding);
    void quitApp();

    static constexpr int sessionEndWaitMs = 4000;

private:
    void handleMethodCall(const engine::MethodCall &call, engine::MethodResult result);
    void addTrayIcon();
    void setTrayMenu(const engine::EncodableList &items);
    void showNotice(const engine::EncodableValue &notice);
    engine::EncodableValue syncScanJob(const engine::EncodableValue &argument);
    void onNoticeClicked();
    void sendEvent(const std::string &event, const engine::EncodableValue &argument = {});
    void removeTrayIcon();
    // The app answered the quit request: the session end stops waiting.
    void quitAnswered();

    std::unique_ptr<engine::MethodChannel> m_channel;
    QPointer<HostWindow> m_window;
    std::unique_ptr<desktop::TrayIcon> m_tray;
    desktop::DailyScanTask m_dailyTask;
    QList<desktop::TrayMenuEntry> m_menuItems;
    QString m_lastNoticePayload;
    bool m_iconShown = false;
    bool m_quitListening = false;
    bool m_quitting = false;
    bool m_awaitingQuitAnswer = false;
    QPointer<QEventLoop> m_quitAnswerWait;
};

} // namespace quorvel::runner
