/*
 * Shows the keyword map and turns pointer, wheel and pinch input into callbacks and viewport
 * changes. Panning and zooming act on the viewport rather than on the widget; its change signal
 * then drops the cached layout and asks for a repaint, and the next reader of the layout makes a
 * new one. Hover, taps and the cursor look bubbles up in that same layout, so they agree with what
 * is painted.
 */
#include "app/ui/plots/keyword_map.h"

#include "app/core/util/clock.h"
#include "app/ui/core/theme_scope.h"

#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace quorvel {

namespace {

// Two taps on empty space pair up when they are at most this long and this far apart.
constexpr qint64 doubleTapMs = 300;
constexpr double doubleTapDistance = 100;
// How far a press may move and still be a tap.
constexpr double tapSlop = 4;

} // namespace

KeywordMap::KeywordMap(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and hovering would find
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
}

KeywordMap::~KeywordMap()
{
    m_subscription.cancel();
}

void KeywordMap::setPlot(KeywordMapPlot plot)
{
    // The plot is stored first because the viewport to listen to is read from it. The hover
    // position and last reported points stay as they were.
    m_plot = std::move(plot);
    m_layout.reset();
    watchViewport(m_plot.activeViewport());
    update();
}

void KeywordMap::watchViewport(MapViewport *viewport)
{
    // Setting a new plot with the same viewport keeps the running subscription; otherwise the old
    // one is cancelled first, so at most one viewport drives this map. A null viewport just ends
    // the listening.
    if (viewport == m_watched && m_subscription.isActive())
        return;
    m_subscription.cancel();
    m_subscription = Subscription();
    m_watched = viewport;
    if (viewport)
        m_subscription =
            Subscription(connect(viewport, &SharedValueBase::changed, this, &KeywordMap::onViewportChanged));
}

bool KeywordMap::isListeningTo(const MapViewport *viewport) const
{
    return viewport && viewport == m_watched && m_subscription.isActive();
}

void KeywordMap::onViewportChanged()
{
    // The hover position stays: the new layout finds what is under it, and the hover
    // callback waits for the pointer to move.
    m_layout.reset();
    update();
}

const MapLayout &KeywordMap::layout() const
{
    const QSizeF size(this->size());
    // A resize is noticed here by comparing sizes, so no resize handler is needed. The returned
    // reference points into the cache and holds only until the layout is reset or remade.
    if (!m_layout || m_layout->geometry.size != size) {
        MapViewport *viewport = m_plot.activeViewport();
        const MapViewportState state = viewport ? viewport->value() : MapViewportState();
        m_layout = layoutKeywordMap(m_plot, size, viewport ? &state : nullptr);
        ++m_layoutCount;
    }
    return *m_layout;
}

std::optional<int> KeywordMap::hoveredCluster() const
{
    // A pointer on the map wins over the plot's emphasised point, even when no bubble is under it.
    if (m_hover)
        return nearestChartPoint(layout(), *m_hover);
    if (m_plot.emphasisedPoint)
        return clusterOfPoint(layout(), *m_plot.emphasisedPoint);
    return std::nullopt;
}

std::optional<QList<int>> KeywordMap::hoveredPoints() const
{
    if (!m_hover)
        return std::nullopt;
    // Gives the bubble's members rather than its index, since an index means something only within
    // one layout.
    if (const std::optional<int> cluster = nearestChartPoint(layout(), *m_hover))
        return layout().clusters[*cluster].members;
    return std::nullopt;
}

void KeywordMap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    KeywordMapPainter{&layout(), &m_plot, hoveredCluster(), paletteOf(this)}.paint(painter);
    // The cursor of a viewport change waits for its new layout, made here.
    updateCursor();
}

void KeywordMap::movePointer(std::optional<QPointF> position)
{
    // Must be set first: both the lookup and the cursor read it.
    m_hover = position;
    const std::optional<QList<int>> points = hoveredPoints();
    updateCursor();
    if (points == m_reportedHover)
        return;
    // Recorded before the callback, so a pointer move made from within it is compared with the
    // points being reported now. Moves within one bubble stop above and report nothing.
    m_reportedHover = points;
    update();
    if (m_plot.onHoverChanged)
        m_plot.onHoverChanged(points);
}

void KeywordMap::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    // Moving beyond the slop turns the press into a drag for good. From a press at (10, 10),
    // moving to (13, 12) is about 3.6 away and still a tap; (15, 10) is 5 away and is not, even if
    // the pointer returns.
    if (m_pressAt && QLineF(*m_pressAt, position).length() > tapSlop)
        m_pressAt.reset();
    if (m_dragFrom && !m_pressAt) {
        MapViewport *viewport = m_plot.activeViewport();
        const MapGeometry &g = layout().geometry;
        const QPointF moved = position - *m_dragFrom;
        // Moves along with each event, so each pan covers only the latest step; the first also
        // includes the distance spent within the slop.
        m_dragFrom = position;
        if (viewport && g.innerWidth() > 0 && g.innerHeight() > 0)
            panMapViewport(*viewport, -moved.x() / g.innerWidth(), moved.y() / g.innerHeight());
    }
    movePointer(position);
}

void KeywordMap::mousePressEvent(QMouseEvent *event)
{
    // An ignored press goes on to the parent widget, so a map without taps or a viewport does not
    // swallow clicks.
    if (event->button() != Qt::LeftButton || !takesGestures()) {
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    if (m_plot.activeViewport())
        m_dragFrom = event->position();
}

void KeywordMap::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !takesGestures()) {
        event->ignore();
        return;
    }
    // Read before the reset below, which would lose whether the press was still a tap.
    const bool tap = m_pressAt.has_value();
    m_pressAt.reset();
    m_dragFrom.reset();
    if (tap)
        handleTap(event->position());
}

void KeywordMap::handleTap(QPointF position)
{
    if (const std::optional<int> cluster = nearestChartPoint(layout(), position)) {
        // A tap on a bubble breaks the pair: empty, bubble, empty is not a double tap.
        m_lastEmptyTap.reset();
        if (m_plot.takesTaps())
            m_plot.onPointsTapped(layout().clusters[*cluster].members, position);
        return;
    }
    const QDateTime now = appClock().now();
    if (m_lastEmptyTap && m_lastEmptyTap->first.msecsTo(now) <= doubleTapMs &&
        QLineF(m_lastEmptyTap->second, position).length() <= doubleTapDistance) {
        // Forgotten once used, so a third quick tap starts a new pair instead of zooming again.
        m_lastEmptyTap.reset();
        zoomMapAt(m_plot, layout(), position, 2);
        return;
    }
    m_lastEmptyTap = std::pair{now, position};
}

void KeywordMap::leaveEvent(QEvent *)
{
    // Leaving ends a press or drag, so a later release does not count as a tap. Moving the pointer
    // to nowhere then reports the end of a hover.
    m_pressAt.reset();
    m_dragFrom.reset();
    movePointer(std::nullopt);
}

void KeywordMap::wheelEvent(QWheelEvent *event)
{
    if (!m_plot.activeViewport()) {
        // Lets a surrounding scroll area have the wheel when there is nothing to zoom.
        event->ignore();
        return;
    }
    event->accept();
    // Qt counts away from the user as positive: that is scrolling up, which zooms in.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    if (delta == 0)
        return;
    // The step depends only on the direction, not on how far the wheel turned; the two factors are
    // inverses, so one step in and one out multiply to 1.
    zoomMapAt(m_plot, layout(), event->position(), delta > 0 ? 1.2 : 1 / 1.2);
}

bool KeywordMap::event(QEvent *event)
{
    // QWidget has no handler of its own for native gestures, so they are caught here.
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (!m_plot.activeViewport())
            return QWidget::event(event);
        handlePinch(gesture);
        gesture->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeywordMap::handlePinch(QNativeGestureEvent *event)
{
    MapViewport *viewport = m_plot.activeViewport();
    const QPointF focal = event->position();
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinchScale = 1;
        m_lastPinchScale = 1;
        m_pinchFocal = focal;
        return;
    case Qt::EndNativeGesture:
        m_pinchFocal.reset();
        return;
    case Qt::ZoomNativeGesture: {
        if (!std::isfinite(event->value()))
            return;
        // Each event carries a change relative to the last: two of 0.1 bring the running scale to
        // 1.1 and then 1.21, and each zooms by a ratio of 1.1.
        m_pinchScale *= 1 + event->value();
        const double ratio = m_pinchScale / m_lastPinchScale;
        if (std::isfinite(ratio) && ratio > 0 && ratio != 1)
            zoomMapAt(m_plot, layout(), focal, ratio);
        m_lastPinchScale = m_pinchScale;
        // Without an earlier focal point there is no movement to pan by, so the map does not jump.
        const QPointF moved = m_pinchFocal ? focal - *m_pinchFocal : QPointF();
        m_pinchFocal = focal;
        // Asked for after the zoom, whose viewport change drops the earlier layout.
        const MapGeometry &g = layout().geometry;
        if (!moved.isNull() && g.innerWidth() > 0 && g.innerHeight() > 0)
            panMapViewport(*viewport, -moved.x() / g.innerWidth(), moved.y() / g.innerHeight());
        return;
    }
    default:
        return;
    }
}

void KeywordMap::updateCursor()
{
    // Looks only at the pointer, unlike hoveredCluster, so an emphasised point never changes the
    // cursor.
    const std::optional<int> cluster = m_hover ? nearestChartPoint(layout(), *m_hover) : std::nullopt;
    MapViewport *viewport = m_plot.activeViewport();
    if (cluster && m_plot.takesTaps())
        setCursor(Qt::PointingHandCursor);
    else if (viewport && viewport->value().clamped().zoom > 1)
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

KeywordMap *buildKeywordMapPlot(KeywordMapPlot plot, QWidget *parent)
{
    // A parent, when given, owns the map and deletes it; without one that falls to the caller.
    auto *map = new KeywordMap(parent);
    map->setPlot(std::move(plot));
    return map;
}

} // namespace quorvel
