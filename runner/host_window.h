#pragma once

// The program's one top-level window. It hosts the engine's view of the app, owns
// the desktop bridge, keeps a minimum size, and opens at the app's first frame only
// when the program was started as a window; hidden starts stay hidden until the
// tray, another instance or a notice shows them.

#include "platform/desktop/daily_scan_task.h"
#include "platform/desktop/tray_icon.h"
#include "platform/engine/engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel::runner {

class DesktopBridge;

class HostWindow : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // An app entry linked into the program instead of the project's library
        // (tests and tools); null loads the library.
        engine::AppEntryFunction linkedEntry = nullptr;
        std::function<std::unique_ptr<desktop::TrayIcon>()> createTray = [] { return desktop::createTrayIcon(); };
        desktop::DailyScanTask::Config dailyTask = desktop::DailyScanTask::defaultConfig();
    };

    static inline const QString windowClass = QStringLiteral("QUORVEL_WINDOW");

    HostWindow(engine::EngineProject project, Options options);
    ~HostWindow() override;

    // Creates the engine, the bridge and the view at the logical origin and size.
    // False when the app cannot be started (the window is then never shown).
    bool create(const QString &title, const QPoint &origin, const QSize &size);
    // Destroying the window ends the program's event loop when set.
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }

    void showAndRaise();
    // Tears down the bridge (the tray icon goes) and the engine, hides the window
    // and, with quit-on-close, ends the event loop. Runs once.
    void destroyWindow();
    bool isDestroyed() const { return m_destroyed; }

    DesktopBridge *bridge() const { return m_bridge.get(); }
    engine::Engine *engine() const { return m_engine; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool onCreate();

    engine::EngineProject m_project;
    Options m_options;
    QPointer<engine::Engine> m_engine;
    std::unique_ptr<DesktopBridge> m_bridge;
    bool m_quitOnClose = false;
    bool m_destroyed = false;
};

} // namespace quorvel::runner
