#include "platform/engine/first_frame_hold.h"

#include "platform/engine/backing_store_prefault.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QWindow>

namespace quorvel::engine {

FirstFrameHold::FirstFrameHold(QWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(boundMs);
    connect(&m_bound, &QTimer::timeout, this, &FirstFrameHold::release);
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

void FirstFrameHold::finish()
{
    m_painted = true;
    if (m_window)
        m_window->removeEventFilter(this);
}

} // namespace quorvel::engine
