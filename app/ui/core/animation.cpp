/*
 * Moves numbers and colours along timing curves and counts down waits, driven by one shared 16 ms
 * timer that runs only while something is registered. Starting an animation or a wait registers
 * it; tick() reads the clock, hands that time to the registered objects in turn, and stop() takes
 * an object out again. The ticker holds raw pointers, so both destructors call stop(). A colour is
 * two end points with one linear animation from 0 to 1 between them.
 */
#include "app/ui/core/animation.h"

#include "app/core/util/clock.h"
#include "app/ui/core/palette.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
bool reducedMotionFlag = false;

// With end points 0 and 1 the first term drops out and the last is s cubed. For the curve (0, 0,
// 0.58, 1) at s = 0.5, x is 0.2175 + 0.125 = 0.3425 and y is 0.5: about a third of the time covers
// half the way.
double bezier(double a, double b, double s)
{
    // One coordinate of the cubic with end points 0 and 1.
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

qint64 nowMsecs()
{
    return appClock().now().toMSecsSinceEpoch();
}
} // namespace

double CubicCurve::at(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    // Control points on the diagonal give x = y for every s, so the answer is t itself.
    if (t == 0 || t == 1 || (x1 == y1 && x2 == y2))
        return t;
    // x grows with s on every timing curve, so halving finds the s of t.
    double low = 0, high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(x1, x2, mid) < t ? low : high) = mid;
    }
    return bezier(y1, y2, (low + high) / 2);
}

bool reducedMotion()
{
    return reducedMotionFlag;
}

void setReducedMotion(bool reduced)
{
    reducedMotionFlag = reduced;
}

FrameTicker &FrameTicker::instance()
{
    static FrameTicker *ticker = new FrameTicker;
    return *ticker;
}

FrameTicker::FrameTicker()
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &FrameTicker::tick);
}

void FrameTicker::tick()
{
    const qint64 now = nowMsecs();
    // An animation may end, or start another, while it advances.
    const QList<Animation *> running = m_running;
    // The loop walks a copy. A slot may have destroyed a later animation, whose destructor took it
    // out of m_running, so the check comes before the pointer is used.
    for (Animation *animation : running) {
        if (m_running.contains(animation))
            animation->advance(now);
    }
    const QList<ClockWait *> waits = m_waits;
    for (ClockWait *wait : waits) {
        if (m_waits.contains(wait))
            wait->check(now);
    }
}

void FrameTicker::runTimer()
{
    // A timer already running is left alone: start() would begin its interval again, and frequent
    // additions could hold off the tick.
    if (m_running.isEmpty() && m_waits.isEmpty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void FrameTicker::addWait(ClockWait *wait)
{
    if (!m_waits.contains(wait))
        m_waits.append(wait);
    runTimer();
}

void FrameTicker::removeWait(ClockWait *wait)
{
    m_waits.removeAll(wait);
    runTimer();
}

void FrameTicker::add(Animation *animation)
{
    if (!m_running.contains(animation))
        m_running.append(animation);
    runTimer();
}

void FrameTicker::remove(Animation *animation)
{
    m_running.removeAll(animation);
    runTimer();
}

Animation::Animation(std::chrono::milliseconds duration, CubicCurve curve, double initial, QObject *parent)
    : QObject(parent)
    , m_duration(duration)
    , m_curve(curve)
    , m_value(initial)
    , m_from(initial)
    , m_to(initial)
{}

Animation::~Animation()
{
    stop();
}

namespace {

// Whether the widget an animation belongs to (its nearest widget ancestor) is shown. An
// animation of no widget counts as seen.
bool seenOnScreen(const QObject *animation)
{
    for (const QObject *o = animation->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget *>(o)->isVisible();
    return true;
}

} // namespace

void Animation::animateTo(double target)
{
    if (target == m_to && (m_running || m_value == target))
        return;
    // advance() divides by the duration, so a zero duration must not get that far.
    if (reducedMotion() || m_duration.count() <= 0) {
        jumpTo(target);
        return;
    }
    // A new target in mid-run starts from the value reached so far and takes the full duration
    // again.
    m_from = m_value;
    m_to = target;
    // A change nobody sees lands at its end on the next frame, so nothing hidden keeps
    // repainting; not at once, so an animation restarted at its end (a spinner) does not
    // run round within this call.
    m_startMsecs = seenOnScreen(this) ? nowMsecs() : nowMsecs() - m_duration.count();
    m_running = true;
    FrameTicker::instance().add(this);
}

void Animation::jumpTo(double value)
{
    stop();
    m_from = m_to = value;
    if (m_value != value) {
        m_value = value;
        emit valueChanged(m_value);
    }
}

void Animation::advance(qint64 now)
{
    // Started at 1000 with a duration of 150 ms, a frame at 1075 gives t = 0.5. A clock set back
    // gives a negative t, which the curve clamps to 0.
    const double t = double(now - m_startMsecs) / double(m_duration.count());
    if (t >= 1) {
        // Stopped before the signal, so a slot that calls animateTo() starts a new run that is not
        // cancelled here.
        stop();
        m_value = m_to;
    } else {
        m_value = m_from + (m_to - m_from) * m_curve.at(t);
    }
    emit valueChanged(m_value);
}

void Animation::stop()
{
    if (!m_running)
        return;
    m_running = false;
    FrameTicker::instance().remove(this);
}

ClockWait::ClockWait(QObject *parent) : QObject(parent) {}

ClockWait::~ClockWait()
{
    stop();
}

void ClockWait::start(std::chrono::milliseconds duration)
{
    // Starting an active wait again only replaces its deadline. A zero duration elapses on a later
    // tick, not within this call.
    m_deadline = nowMsecs() + duration.count();
    m_active = true;
    FrameTicker::instance().addWait(this);
}

void ClockWait::stop()
{
    if (!m_active)
        return;
    m_active = false;
    FrameTicker::instance().removeWait(this);
}

void ClockWait::check(qint64 now)
{
    if (now < m_deadline)
        return;
    stop();
    emit elapsed();
}

AnimatedColour::AnimatedColour(QRgb initial, std::chrono::milliseconds duration, QObject *parent)
    : QObject(parent)
    , m_from(initial)
    , m_to(initial)
    , m_progress(duration, CubicCurve::linear(), 1, this)
{
    connect(&m_progress, &Animation::valueChanged, this, &AnimatedColour::changed);
}

QRgb AnimatedColour::current() const
{
    return interpolateRgba(m_from, m_to, m_progress.value());
}

void AnimatedColour::animateTo(QRgb target)
{
    if (target == m_to)
        return;
    // Read before m_to and the progress change, or a change of target in mid-run would jump
    // instead of going on from the mixed colour.
    m_from = current();
    m_to = target;
    // Progress rests at 1 after a finished run; without going back to 0, animateTo(1) would find
    // its target reached and do nothing.
    m_progress.jumpTo(0);
    m_progress.animateTo(1);
    emit changed();
}

void AnimatedColour::jumpTo(QRgb colour)
{
    m_from = m_to = colour;
    m_progress.jumpTo(1);
    // The progress emits nothing when it is already at 1, so the new colour is announced here.
    emit changed();
}

} // namespace quorvel
