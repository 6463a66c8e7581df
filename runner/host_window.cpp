#include "runner/host_window.h"

#include "platform/desktop/app_icon.h"
#include "platform/diagnostics/log.h"
#include "runner/after_first_paint.h"
#include "runner/desktop_bridge.h"
#include "runner/first_paint_updates.h"
#include "runner/launch_mode.h"
#include "runner/window_placement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QVBoxLayout>

namespace quorvel::runner {

HostWindow::HostWindow(engine::EngineProject project, Options options)
    : m_project(std::move(project))
    , m_options(std::move(options))
{
    setObjectName(windowClass);
    setMinimumSize(runner::minimumWidth, runner::minimumHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

HostWindow::~HostWindow()
{
    m_bridge.reset();
    delete m_engine;
}

bool HostWindow::create(const QString &title, const QPoint &origin, const QSize &size)
{
    setWindowTitle(title);
    setGeometry(QRect(origin, size));
    // The window exists from now on, hidden, as other instances expect to find it.
    (void)winId();
    dropUpdatesBeforeFirstPaint(this);
    // Decoding the icon's six sizes (and finding the image readers) would delay the first
    // frame; the window manager takes the icon a moment later.
    runAfterFirstPaint(this, [this] { setWindowIcon(desktop::appIcon()); });
    return onCreate();
}

bool HostWindow::onCreate()
{
    m_engine = new engine::Engine(m_project);
    if (m_options.linkedEntry) {
        m_engine->runWithEntry(m_options.linkedEntry);
    } else if (!m_engine->run()) {
        logEvent("HostWindow", m_engine->errorString().toStdString());
        return false;
    }
    m_engine->registerPlugin("file_chooser");
    m_engine->registerPlugin("sqlite_library");
    m_engine->registerPlugin("url_opener");

    // The channel exists before the app's first frame.
    m_bridge =
        std::make_unique<DesktopBridge>(m_engine->messenger(), this, m_options.createTray(), m_options.dailyTask);
    layout()->addWidget(m_engine->view());

    if (readLaunchMode(processArguments()) == "window") {
        QPointer<HostWindow> alive = this;
        m_engine->requestNextFrame([alive] {
            if (alive && !alive->m_destroyed)
                alive->show();
        });
    }
    m_engine->forceRedraw();
    return true;
}

void HostWindow::showAndRaise()
{
    if (m_destroyed)
        return;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void HostWindow::destroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_bridge.reset();
    hide();
    // Later, not now: a reply the bridge just sent is still on its way to the app.
    if (m_engine)
        m_engine->deleteLater();
    if (m_quitOnClose)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    if (m_destroyed) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_bridge && m_bridge->handleClose())
        return;
    // Nobody keeps the window: the app may still hold the end back (unsaved work,
    // running tasks) when it listens for exit requests.
    if (!m_engine) {
        destroyWindow();
        return;
    }
    QPointer<HostWindow> alive = this;
    m_engine->requestAppExit([alive](engine::ExitResponse response) {
        if (alive && response == engine::ExitResponse::exit)
            alive->destroyWindow();
    });
}

void HostWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange && m_engine)
        m_engine->reloadSystemFonts();
    QWidget::changeEvent(event);
}

} // namespace quorvel::runner
