/*
 * Runs a scene on one linear clock and paints it from cached pixmaps, scaled to fit the widget.
 * The first show, or an earlier call to start(), creates the clock; its ticks repaint the widget,
 * and subclasses read progress from sceneElapsed. Hiding stops the clock and showing continues it
 * over the time that is left. A change of palette, language, style or font drops the pieces and
 * recorded texts but leaves the clock alone, so the story doesn't begin again.
 */
#include "app/ui/onboarding/intro/intro_scene_base.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

CubicCurve introEaseOut()
{
    return {0.215, 0.61, 0.355, 1.0};
}

CubicCurve introEaseInOut()
{
    return {0.645, 0.045, 0.355, 1.0};
}

// The second control point lies above 1, so the curve passes its goal before settling on it.
CubicCurve introOvershoot()
{
    return {0.175, 0.885, 0.32, 1.275};
}

// At 850 ms, a start of 500 and a span of 800 give t = 0.4375, which the curve then shapes. A span
// of zero or less becomes a jump from 0 to 1 at the start. Both ends return exactly 0 and 1, which
// lets callers test for them.
double staggeredEaseOut(double elapsed, int start, int span, const CubicCurve &curve)
{
    const double t = span <= 0 ? (elapsed >= start ? 1.0 : 0.0) : (elapsed - start) / double(span);
    const double clamped = std::clamp(t, 0.0, 1.0);
    // CubicCurve clamps its input but the overshoot curve may leave 0..1 in between.
    if (clamped <= 0)
        return 0;
    if (clamped >= 1)
        return 1;
    return curve.at(clamped);
}

// The parts are hashed by their text, so values with the same text share a hash and the key's
// equality has to tell them apart.
size_t qHash(const ScenePieceKey &key, size_t seed)
{
    return qHashMulti(seed, key.name, key.first.toString(), key.second.toString());
}

IntroSceneBase::IntroSceneBase(std::chrono::milliseconds length, QWidget *parent) : QWidget(parent), m_length(length)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

IntroSceneBase::~IntroSceneBase() = default;

void IntroSceneBase::start()
{
    // The cache is emptied before piecesDropped, so pieces built from old measurements can't
    // outlive them.
    m_pieces.clear();
    m_shown.clear();
    piecesDropped();
    // A later call only refreshes the look; the clock keeps its place.
    if (m_started) {
        update();
        return;
    }
    m_started = true;
    m_clock = new Animation(m_length, CubicCurve::linear(), 0, this);
    connect(m_clock, &Animation::valueChanged, this, &IntroSceneBase::onClockValue);
    // Reduced motion goes straight to the last frame. If the widget isn't visible yet, the clock
    // waits at 0 and showEvent sets it going.
    if (reducedMotion())
        m_clock->jumpTo(1);
    else if (isVisible())
        m_clock->animateTo(1);
    update();
}

bool IntroSceneBase::isFinished() const
{
    return m_clock && m_clock->value() >= 1;
}

double IntroSceneBase::sceneElapsed() const
{
    // Kept to the microsecond, so a frame at a whole millisecond reads that millisecond
    // and not a hair before it.
    const double elapsed = (m_clock ? m_clock->value() : 0.0) * double(m_length.count());
    return std::round(elapsed * 1000) / 1000;
}

double IntroSceneBase::progressOf(int start, int span, const CubicCurve &curve) const
{
    return staggeredEaseOut(sceneElapsed(), start, span, curve);
}

double IntroSceneBase::sceneScale() const
{
    return std::min(width() / designWidth, height() / designHeight);
}

QString IntroSceneBase::shownText(const QString &name, int index) const
{
    return m_shown.value(name + QLatin1Char('/') + QString::number(index));
}

void IntroSceneBase::setBeat(int beat)
{
    if (beat == m_beat)
        return;
    // Stored before the signal goes out, so a repeated or nested call with the same beat ends at
    // the test above.
    m_beat = beat;
    emit beatChanged(beat);
}

void IntroSceneBase::noteShown(const QString &name, int index, const QString &text)
{
    m_shown.insert(name + QLatin1Char('/') + QString::number(index), text);
}

QSize IntroSceneBase::sizeHint() const
{
    return QSize(int(designWidth), int(designHeight));
}

double IntroSceneBase::pieceRatio() const
{
    // Qt neither paints nor draws pixmaps at ratios below 1, so a scene fitted into a small
    // box keeps its pieces at 1 and draws them scaled down.
    return std::max(1.0, devicePixelRatioF() * sceneScale());
}

// Returns the cached piece or builds it at the current ratio. On a hit, size and build are
// ignored, so whatever a piece depends on must be in its key or be followed by start(). The
// reference points into m_pieces; use it before asking for another piece, whose insertion may move
// the entries.
const QPixmap &IntroSceneBase::scenePiece(const ScenePieceKey &key, const QSizeF &size,
                                          const std::function<void(QPainter &)> &build)
{
    auto found = m_pieces.constFind(key);
    if (found != m_pieces.constEnd())
        return *found;
    const double ratio = pieceRatio();
    // Rounding up keeps the last partial pixel: 324 at 1.1 is 356.4 and becomes 357. The minimum
    // of 1 avoids a null pixmap, which can't be painted on.
    QPixmap pixmap(std::max(1, int(std::ceil(size.width() * ratio))),
                   std::max(1, int(std::ceil(size.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the cache.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        build(painter);
    }
    ++m_pieceBuilds;
    return *m_pieces.insert(key, pixmap);
}

void IntroSceneBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = sceneScale();
    // The fitted picture stands centred in the widget.
    painter.translate((width() - designWidth * scale) / 2, (height() - designHeight * scale) / 2);
    painter.scale(scale, scale);
    paintScene(painter);
}

void IntroSceneBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        start();
        return;
    }
    // Back on screen: the clock goes on from where it stopped, at its own pace.
    if (m_clock && !m_clock->isRunning() && m_clock->value() < 1) {
        const double value = m_clock->value();
        // Stopped at 0.25 of 8000 ms, the new clock gets 6000 ms to go from 0.25 to 1, the same
        // pace as before. The minimum of 1 ms avoids a zero length when almost nothing is left.
        const auto left = std::chrono::milliseconds(std::max<qint64>(1, qRound64((1 - value) * m_length.count())));
        m_clock->deleteLater();
        m_clock = new Animation(left, CubicCurve::linear(), value, this);
        connect(m_clock, &Animation::valueChanged, this, &IntroSceneBase::onClockValue);
        m_clock->animateTo(1);
    }
}

void IntroSceneBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen a scene does not tick.
    if (m_clock && m_clock->isRunning())
        m_clock->jumpTo(m_clock->value());
}

void IntroSceneBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::LanguageChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        // Pieces hold their colours, fonts and words as pixels, so they must be rebuilt. Before
        // the first start there is nothing to refresh, and calling start() here would create the
        // clock early.
        if (m_started)
            start();
        break;
    default:
        break;
    }
}

void IntroSceneBase::onClockValue(double value)
{
    update();
    emit ticked(sceneElapsed());
    // The flag keeps finished() to one emission even if the end value is reported again.
    if (value >= 1 && !m_finishedSent) {
        m_finishedSent = true;
        emit finished();
    }
}

} // namespace quorvel
