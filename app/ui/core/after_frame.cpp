#include "app/ui/core/after_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quorvel {

namespace {

class PaintWatcher : public QObject
{
public:
    PaintWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget)
        , m_widget(widget)
        , m_callback(std::move(callback))
    {
        // The window paints a frame when it handles its update request; children whose
        // area is covered by opaque children get no paint event of their own.
        widget->window()->installEventFilter(this);
        widget->window()->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget->window() && event->type() == QEvent::UpdateRequest && !m_seen) {
            m_seen = true;
            // The frame is painted after this filter returns; the callback a turn later.
            QPointer<QWidget> widget = m_widget;
            QMetaObject::invokeMethod(
                this,
                [this, widget] {
                    if (widget)
                        m_callback();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    std::function<void()> m_callback;
    bool m_seen = false;
};

} // namespace

void runAfterNextPaint(QWidget *widget, std::function<void()> callback)
{
    if (widget)
        new PaintWatcher(widget, std::move(callback));
}

} // namespace quorvel
