#pragma once

#include "app/core/util/enums.h"
#include "platform/engine/engine_host.h"
#include "platform/engine/method_channel.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quorvel {

// A failure on the app's side of the desktop channel; its text goes to the runner
// (for events) or to the caller (for calls).
class ShellError : public std::runtime_error
{
public:
    explicit ShellError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One balloon notice.
struct SystemNotice
{
    QString title;
    QString firstLine;
    QString secondLine;
    QString payload; // handed back with "noticeOpened" when the user clicks the notice
};

// The notice's "text": the non-empty lines joined by a line break.
QString notifyText(const QString &firstLine, const QString &secondLine);

// What the runner says of the daily scan job.
struct ScanJobAnswer
{
    std::optional<QString> error;
    std::optional<EScanJobState> state;
};

// The app's holder of the desktop channel "quorvel/desktop": it asks the runner for
// the launch mode, hears the runner's events (menu picks, window shown and hidden,
// opened notices, quit requests) and carries the app's calls to the runner.
class DesktopShell : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *channelName = "quorvel/desktop";
    static constexpr const char *toldStaysInTrayKey = "windows.toldStaysInTray";

    // Decides a quit request; the argument is true when the session ends.
    using QuitListener = std::function<QCoro::Task<bool>(bool sessionEnds)>;

    // Installs the handler of the runner's events at once.
    explicit DesktopShell(engine::BinaryMessenger &messenger, QObject *parent = nullptr);
    ~DesktopShell() override;
    // The messenger is the host's: once `host` (the host's lifetime object) is gone, calls
    // fail with a ShellError and nothing reaches the messenger again.
    void followHost(QObject *host);

    // The launch mode; asks the runner only until one answer was good.
    QCoro::Task<ELaunchMode> fetchLaunchMode();
    std::optional<ELaunchMode> cachedLaunchMode() const { return m_launchMode; }

    // Whether the user has seen the window in this run: shown once, or a window start.
    bool windowSeen() const { return m_windowSeen; }
    bool windowCountsAsSeen() const { return m_windowSeen || m_launchMode == ELaunchMode::window; }
    bool appQuitting() const { return m_appQuitting; }
    bool hasQuitListener() const { return bool(m_quitListener); }

    // The reply to one event of the runner; throws ShellError (or a type error) to fail it.
    QCoro::Task<engine::EncodableValue> handleRunnerEvent(engine::MethodCall call);
    // Tells the user once per profile that closing the window keeps the app in the tray.
    QCoro::Task<void> noteStaysInTray();

    // Makes `listener` the quit decision, answers the toolkit's exit requests through
    // decideExit (registered once), and asks the runner to route quits to the app.
    void listenForQuit(QuitListener listener, engine::EngineHost *host);
    QCoro::Task<engine::ExitResponse> decideExit();

    QCoro::Task<void> showStatusItem();
    QCoro::Task<void> sendSystemNotification(SystemNotice notice);
    QCoro::Task<ScanJobAnswer> syncDailyScanJob(std::optional<int> hour);
    // The app ends itself: marks it quitting, then asks the runner to quit.
    QCoro::Task<void> quitDesktopApp();
    // Any other call of the runner ("setMenu", "openTaskScheduler").
    QCoro::Task<engine::EncodableValue> call(const std::string &method,
                                             engine::EncodableValue arguments = engine::EncodableValue());

signals:
    void menuPicked(const QString &id);
    void noticeOpened(const QString &payload);

private:
    QCoro::Task<void> answerRunnerEvent(engine::MethodCall call, engine::MethodResult result);
    bool hostIsGone() const { return m_followsHost && !m_host; }
    engine::MethodChannel &channel();

    engine::MethodChannel m_channel;
    QPointer<QObject> m_host;
    bool m_followsHost = false;
    std::optional<ELaunchMode> m_launchMode;
    bool m_windowSeen = false;
    bool m_appQuitting = false;
    QuitListener m_quitListener;
    bool m_exitHookInstalled = false;
};

// The one desktop shell of the process; null before the start-up made it, and in a
// run without the runner.
DesktopShell *desktopShell();
void setDesktopShell(DesktopShell *shell);

} // namespace quorvel
