/*
 * An event filter on the native window waits for the first exposure, queues the work once with a
 * zero timer and deletes itself.
 */
#include "runner/after_first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace quorvel::runner {

namespace {

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *window, QWindow *handle, std::function<void()> work)
        : QObject(handle)
        , m_window(window)
        , m_work(std::move(work))
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !static_cast<QWindow *>(watched)->isExposed())
            return false;
        // Removed at once, as deleteLater() acts only later and another exposure would queue the
        // moved-from work.
        watched->removeEventFilter(this);
        // The exposure paints the window when it is delivered; the work waits for that.
        if (m_window)
            QTimer::singleShot(0, m_window, std::move(m_work));
        deleteLater();
        return false;
    }

private:
    // Null once the widget is gone, and the work is then dropped.
    QPointer<QWidget> m_window;
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstPaint(QWidget *window, std::function<void()> work)
{
    // A null window, or one without a native handle, drops the work silently.
    if (QWindow *handle = window ? window->windowHandle() : nullptr)
        new FirstPaintWatch(window, handle, std::move(work));
}

} // namespace quorvel::runner
