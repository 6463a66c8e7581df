#pragma once

// The keyword map on screen: lays its plot out once per size and record, finds the
// bubble under the pointer, and turns taps, double taps, drags, pinches and the wheel
// into tap callbacks and viewport changes. A compact map only hovers.

#include "app/ui/plots/keyword_map_painter.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QNativeGestureEvent;

namespace quorvel {

class KeywordMap : public QWidget
{
    Q_OBJECT

public:
    explicit KeywordMap(QWidget *parent = nullptr);
    ~KeywordMap() override;

    const KeywordMapPlot &plot() const { return m_plot; }
    // Replaces the record: the layout is made anew, and the viewport's listener moves when
    // the viewport is another object.
    void setPlot(KeywordMapPlot plot);

    // The layout for the current size, made when first asked for.
    const MapLayout &layout() const;
    bool hasCachedLayout() const { return m_layout.has_value(); }
    std::optional<QPointF> hoverPosition() const { return m_hover; }
    std::optional<int> hoveredCluster() const;
    // How many times the layout was made; a pointer move alone never makes one.
    int layoutCount() const { return m_layoutCount; }
    // Whether a viewport currently has this map's listener.
    bool isListeningTo(const MapViewport *viewport) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchViewport(MapViewport *viewport);
    void onViewportChanged();
    void movePointer(std::optional<QPointF> position);
    std::optional<QList<int>> hoveredPoints() const;
    void handleTap(QPointF position);
    void handlePinch(QNativeGestureEvent *event);
    bool takesGestures() const { return m_plot.takesTaps() || m_plot.activeViewport(); }
    void updateCursor();

    KeywordMapPlot m_plot;
    mutable std::optional<MapLayout> m_layout;
    mutable int m_layoutCount = 0;
    std::optional<QPointF> m_hover;
    std::optional<QList<int>> m_reportedHover;
    MapViewport *m_watched = nullptr;
    Subscription m_subscription;
    // The last tap on empty space, for the double tap.
    std::optional<std::pair<QDateTime, QPointF>> m_lastEmptyTap;
    // A press that may become a tap, or a drag that pans.
    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_dragFrom;
    // A pinch: its running scale and the focal point of its last event.
    double m_pinchScale = 1;
    double m_lastPinchScale = 1;
    std::optional<QPointF> m_pinchFocal;
};

// The map of a plot, taking all the space it is given.
KeywordMap *buildKeywordMapPlot(KeywordMapPlot plot, QWidget *parent = nullptr);

} // namespace quorvel
