#include "platform/engine/first_frame_hold.h"

#include "platform/engine/backing_store_prefault.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QWindow>

#include <utility>

namespace quorvel::engine {

FirstFrameHold::FirstFrameHold(QWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(boundMs);
    connect(&m_bound, &QTimer::timeout, this, &FirstFrameHold::release);
    m_paintWait.setSingleShot(true);
    m_paintWait.setInterval(paintWaitMs);
    connect(&m_paintWait, &QTimer::timeout, this, &FirstFrameHold::runAfterPaint);
    // A window on screen already has had its paint.
    if (!m_window || m_window->isExposed())
        m_painted = true;
    else
        m_window->installEventFilter(this);
}

void FirstFrameHold::hold()
{
    if (m_painted || m_held || !m_window)
        return;
    m_held = true;
    m_bound.start();
}

void FirstFrameHold::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_bound.stop();
    // Not now: the app lets go from inside its own change, and the paint reads all of it.
    if (m_exposureHeld)
        QMetaObject::invokeMethod(this, &FirstFrameHold::paintHeldExposure, Qt::QueuedConnection);
}

bool FirstFrameHold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Expose)
        return false;
    if (m_held && m_window->isExposed()) {
        // The held paint's time readies the store it will draw into.
        if (!m_exposureHeld) {
            std::thread faulting = prefaultBackingStore(m_window);
            if (faulting.joinable())
                faulting.detach();
        }
        m_exposureHeld = true;
        return true;
    }
    if (m_window->isExposed())
        finish();
    return false;
}

void FirstFrameHold::paintHeldExposure()
{
    if (m_held || !m_exposureHeld || !m_window)
        return;
    m_exposureHeld = false;
    finish();
    if (!m_window->isExposed())
        return;
    QExposeEvent exposure(QRect(QPoint(), m_window->size()));
    QCoreApplication::sendEvent(m_window, &exposure);
}

void FirstFrameHold::whenPainted(std::function<void()> work)
{
    m_afterPaint.push_back(std::move(work));
    if (m_painted)
        QMetaObject::invokeMethod(this, &FirstFrameHold::runAfterPaint, Qt::QueuedConnection);
    else if (!m_paintWait.isActive())
        m_paintWait.start();
}

void FirstFrameHold::finish()
{
    m_painted = true;
    if (m_window)
        m_window->removeEventFilter(this);
    // The exposure being handled paints the window when it is delivered: the work queued
    // behind the first frame runs on a later turn.
    if (!m_afterPaint.empty())
        QMetaObject::invokeMethod(this, &FirstFrameHold::runAfterPaint, Qt::QueuedConnection);
}

void FirstFrameHold::runAfterPaint()
{
    m_paintWait.stop();
    // A copy taken first: the work may queue more behind the frame.
    const std::vector<std::function<void()>> work = std::exchange(m_afterPaint, {});
    for (const auto &step : work)
        step();
}

} // namespace quorvel::engine
