#include "app/ui/controls/fade_stack.h"

#include "app/ui/core/after_frame.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

namespace quorvel {

namespace {

void setOpacity(QWidget *child, double opacity)
{
    if (!child)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect());
    if (opacity >= 1) {
        // A fully shown child draws without an effect: nested glass keeps working.
        if (effect)
            child->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(child);
        child->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double sideProgress(double elapsed, std::chrono::milliseconds duration, const CubicCurve &curve)
{
    if (duration.count() <= 0)
        return 1;
    return curve.at(std::clamp(elapsed / double(duration.count()), 0.0, 1.0));
}

} // namespace

FadeStack::FadeStack(FadeCurves curves, QWidget *parent) : QWidget(parent), m_curves(curves), m_timeline(nullptr)
{
    // The first child shows at once.
    makeTimeline(1);
}

void FadeStack::makeTimeline(double value)
{
    m_timeline = new Animation(longestDuration(), CubicCurve::linear(), value, this);
    m_timeline->jumpTo(value);
    connect(m_timeline, &Animation::valueChanged, this, [this] {
        updateOpacities();
        // The fade completed: the outgoing child goes.
        if (m_timeline->value() >= 1 && !m_timeline->isRunning() && m_outgoing && !m_waitingForFrame)
            dropOutgoing();
    });
}

FadeStack::~FadeStack() = default;

std::chrono::milliseconds FadeStack::longestDuration() const
{
    return std::max(m_curves.inDuration, m_curves.outDuration);
}

void FadeStack::setCurves(const FadeCurves &curves)
{
    m_curves = curves;
    // The timeline runs over the longest side; a fade under way goes on at the new pace.
    const double value = m_timeline->value();
    const bool running = m_timeline->isRunning();
    delete m_timeline;
    makeTimeline(value);
    if (running)
        m_timeline->animateTo(1);
}

double FadeStack::currentOpacity() const
{
    const double elapsed = m_timeline->value() * double(longestDuration().count());
    return m_outgoing ? sideProgress(elapsed, m_curves.inDuration, m_curves.inCurve) : 1.0;
}

double FadeStack::outgoingOpacity() const
{
    if (!m_outgoing)
        return 0;
    const double elapsed = m_timeline->value() * double(longestDuration().count());
    return 1 - sideProgress(elapsed, m_curves.outDuration, m_curves.outCurve);
}

void FadeStack::switchTo(const QString &key, const std::function<QWidget *()> &make)
{
    if (m_current && key == m_currentKey)
        return;
    QWidget *next = make();
    placeChild(next);
    // A stack nobody sees has no frame to fade on: it switches at once (its frame watcher
    // would wait on a window it is not in yet).
    const bool instant = !m_current || !isVisible() || longestDuration().count() <= 0 || reducedMotion();
    // A child still fading out from an earlier switch goes at once.
    dropOutgoing();
    if (instant) {
        delete m_current;
        m_current = next;
        m_currentKey = key;
        m_timeline->jumpTo(1);
        next->show();
        updateOpacities();
        return;
    }
    m_outgoing = m_current;
    m_current = next;
    m_currentKey = key;
    m_timeline->jumpTo(0);
    next->show();
    next->raise();
    updateOpacities();
    // This frame still shows the old child; the fade runs from the next one.
    m_waitingForFrame = true;
    const int fade = ++m_fadeNumber;
    const QPointer<FadeStack> self = this;
    runAfterNextPaint(this, [self, fade] {
        // A later switch started its own fade.
        if (!self || fade != self->m_fadeNumber)
            return;
        self->m_waitingForFrame = false;
        if (self->isVisible() && self->m_outgoing)
            self->m_timeline->animateTo(1);
        else
            self->dropOutgoing();
    });
}

void FadeStack::dropOutgoing()
{
    if (m_outgoing) {
        m_outgoing->hide();
        m_outgoing->deleteLater();
        m_outgoing = nullptr;
    }
    updateOpacities();
}

void FadeStack::updateOpacities()
{
    setOpacity(m_current, currentOpacity());
    setOpacity(m_outgoing, outgoingOpacity());
}

void FadeStack::placeChild(QWidget *child)
{
    child->setParent(this);
    child->setGeometry(rect());
}

void FadeStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *child : {m_current.data(), m_outgoing.data()}) {
        if (child)
            child->setGeometry(rect());
    }
}

FadeSwitch::FadeSwitch(QWidget *parent) : FadeStack(curves(), parent) {}

FadeCurves FadeSwitch::curves()
{
    return {std::chrono::milliseconds(180), CubicCurve{0.215, 0.61, 0.355, 1.0}, std::chrono::milliseconds(120),
            CubicCurve{0.55, 0.055, 0.675, 0.19}};
}

CrossFadeSwitcher::CrossFadeSwitcher(std::chrono::milliseconds duration, QWidget *parent)
    : FadeStack({duration, CubicCurve::linear(), duration, CubicCurve::linear()}, parent)
{}

void CrossFadeSwitcher::setDuration(std::chrono::milliseconds duration)
{
    setCurves({duration, CubicCurve::linear(), duration, CubicCurve::linear()});
}

} // namespace quorvel
