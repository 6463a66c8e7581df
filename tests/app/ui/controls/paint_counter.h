#pragma once
// Counts the paint events one widget gets, for tests of what repaints and what does not.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quorvel::test {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace quorvel::test
