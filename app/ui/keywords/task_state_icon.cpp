/*
 * A task record is turned into one of four forms, and the paint code draws the form it finds at
 * that moment. Whenever the record changes, updateTurning creates or deletes the animation, so one
 * exists just while the form is the endless ring.
 */
#include "app/ui/keywords/task_state_icon.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>

#include <algorithm>

namespace quorvel {

std::optional<double> progressFraction(const TaskRecord &task)
{
    // A total of zero or less counts as unknown, which also keeps the division from meeting zero.
    // Done 3 of 4 gives 0.75, and done 5 of 4 is held at 1.
    if (task.total <= 0)
        return std::nullopt;
    return std::clamp(double(task.done) / task.total, 0.0, 1.0);
}

TaskStateIcon::TaskStateIcon(const TaskRecord &task, QWidget *parent) : QWidget(parent), m_task(task)
{
    setFixedSize(side, side);
    updateTurning();
}

void TaskStateIcon::setTask(const TaskRecord &task)
{
    if (m_task == task)
        return;
    m_task = task;
    updateTurning();
    update();
}

TaskStateIcon::Form TaskStateIcon::form() const
{
    // The queue is asked first, so a queued task shows the clock even if it has a retryAfter.
    if (m_task.state == ETaskState::queued)
        return Form::clock;
    if (m_task.retryAfter)
        return Form::pause;
    return progressFraction(m_task) ? Form::ring : Form::endlessRing;
}

void TaskStateIcon::updateTurning()
{
    if (form() != Form::endlessRing) {
        delete m_turn;
        m_turn = nullptr;
        return;
    }
    if (m_turn)
        return;
    // One turn a second, started again at its end.
    m_turn = new Animation(std::chrono::milliseconds(1000), CubicCurve::linear(), 0, this);
    connect(m_turn, &Animation::valueChanged, this, [this](double value) {
        update();
        if (value >= 1) {
            m_turn->jumpTo(0);
            m_turn->animateTo(1);
        }
    });
    // With reduced motion the animation stays at 0 and the arc stands still at the top.
    if (!reducedMotion())
        m_turn->animateTo(1);
}

void TaskStateIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    switch (form()) {
    case Form::clock:
        paintIcon(painter, AppIcon::clock, box, paletteTextSecondary(this));
        return;
    case Form::pause:
        paintIcon(painter, AppIcon::pause, box, paletteScoreMid(this));
        return;
    case Form::ring:
    case Form::endlessRing:
        break;
    }
    const QRectF ring = box.adjusted(1, 1, -1, -1);
    painter.setPen(QPen(paletteBorder(this), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(paletteTextSecondary(this), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so 90 * 16 is
    // the top and a negative span runs clockwise. A fraction of 0.25 spans -1440.
    if (const auto fraction = progressFraction(m_task)) {
        if (*fraction > 0)
            painter.drawArc(ring, 90 * 16, -int(*fraction * 360 * 16));
    } else {
        const double turn = m_turn ? m_turn->value() : 0;
        painter.drawArc(ring, int((90 - turn * 360) * 16), -90 * 16);
    }
}

} // namespace quorvel
