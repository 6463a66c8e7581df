#pragma once

// The kit's one animation primitive: a value moving to a target over a duration on a cubic
// curve, advanced on frame ticks that read the app's clock, so tests step it with a manual
// clock. Under reduced motion every change lands at its end at once.

#include <QObject>
#include <QRgb>
#include <QTimer>

#include <chrono>

namespace quorvel {

// A cubic timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1).
struct CubicCurve
{
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static CubicCurve linear() { return {0, 0, 1, 1}; }
    // The progress at a time fraction t (clamped to 0…1).
    double at(double t) const;
};

// Whether the desktop asks for reduced motion; the desktop-look reader sets it.
bool reducedMotion();
void setReducedMotion(bool reduced);

class Animation;
class ClockWait;

// Runs the frames of every running animation and the waits on the app's clock; a frame
// reads appClock() once.
class FrameTicker : public QObject
{
    Q_OBJECT

public:
    static FrameTicker &instance();
    // Advances every running animation to the clock's now (the timer calls this; tests
    // call it after moving a manual clock).
    void tick();

private:
    friend class Animation;
    friend class ClockWait;
    FrameTicker();
    void add(Animation *animation);
    void remove(Animation *animation);
    void addWait(ClockWait *wait);
    void removeWait(ClockWait *wait);
    void runTimer();

    QList<Animation *> m_running;
    QList<ClockWait *> m_waits;
    QTimer m_timer;
};

class Animation : public QObject
{
    Q_OBJECT

public:
    explicit Animation(std::chrono::milliseconds duration, CubicCurve curve = CubicCurve::linear(), double initial = 0,
                       QObject *parent = nullptr);
    ~Animation() override;

    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isRunning() const { return m_running; }

    // Moves from the current value to the target; at once under reduced motion.
    void animateTo(double target);
    // Sets the value with no animation.
    void jumpTo(double value);

signals:
    void valueChanged(double value);

private:
    friend class FrameTicker;
    void advance(qint64 nowMsecs);
    void stop();

    std::chrono::milliseconds m_duration;
    CubicCurve m_curve;
    double m_value = 0;
    double m_from = 0;
    double m_to = 0;
    qint64 m_startMsecs = 0;
    bool m_running = false;
};

// A wait on the app's clock: `elapsed` once the clock has passed the deadline, looked at
// on every frame (so a manual clock completes it when a test moves it past).
class ClockWait : public QObject
{
    Q_OBJECT

public:
    explicit ClockWait(QObject *parent = nullptr);
    ~ClockWait() override;

    void start(std::chrono::milliseconds duration);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void elapsed();

private:
    friend class FrameTicker;
    void check(qint64 nowMsecs);

    qint64 m_deadline = 0;
    bool m_active = false;
};

// A colour that moves to each new target over the duration (channel by channel).
class AnimatedColour : public QObject
{
    Q_OBJECT

public:
    explicit AnimatedColour(QRgb initial, std::chrono::milliseconds duration = std::chrono::milliseconds(200),
                            QObject *parent = nullptr);

    QRgb current() const;
    QRgb target() const { return m_to; }
    void animateTo(QRgb target);
    void jumpTo(QRgb colour);

signals:
    void changed();

private:
    QRgb m_from;
    QRgb m_to;
    Animation m_progress;
};

} // namespace quorvel
