/*
 * An event filter on the native window removes, once, the repaint requests queued for the window
 * and its widgets, then lets the exposure go on to paint.
 */
#include "runner/first_paint_updates.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quorvel::runner {

namespace {

class FirstExposureWatch : public QObject
{
public:
    FirstExposureWatch(QWidget *window, QWindow *handle) : QObject(handle), m_window(window)
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event that fails a test here passes on untouched and leaves the filter waiting for
        // the next one.
        if (event->type() != QEvent::Expose || !m_window)
            return false;
        auto *handle = static_cast<QWindow *>(watched);
        const QRegion exposed = static_cast<QExposeEvent *>(event)->region();
        if (!handle->isExposed() || !exposed.contains(QRect(QPoint(), handle->size())))
            return false;
        // The requests of the window's widgets only: another window paints on its own.
        QCoreApplication::removePostedEvents(m_window, QEvent::UpdateLater);
        // The search goes through all depths and also returns dialogs parented to the window,
        // which the window() test leaves out.
        for (QWidget *widget : m_window->findChildren<QWidget *>())
            if (widget->window() == m_window)
                QCoreApplication::removePostedEvents(widget, QEvent::UpdateLater);
        // With the filter off, requests made after this exposure are delivered as usual.
        handle->removeEventFilter(this);
        // Not a plain delete, because the object's own function is still running.
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void dropUpdatesBeforeFirstPaint(QWidget *window)
{
    if (QWindow *handle = window ? window->windowHandle() : nullptr)
        new FirstExposureWatch(window, handle);
}

} // namespace quorvel::runner
