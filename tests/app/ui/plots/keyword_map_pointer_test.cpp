// The keyword map in a shown window, driven as a user does: hover, taps and double taps
// on the manual clock, the wheel, a pinch, cursors, viewport changes and the lifecycle
// of its viewport listener.
#include "app/core/util/clock.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/keyword_map.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// Puts a manual clock in place of the application's for the lifetime of the object, so tests step
// through tap intervals without waiting. The destructor puts the former clock back for the tests
// that follow.
struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    // Initialised after clock because members are set up in the order of declaration; swapping the
    // two lines would hand over an empty pointer.
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
};

MapPoint point(double x, double y, QString label)
{
    MapPoint p;
    p.x = x;
    p.y = y;
    p.label = label;
    p.tooltipTitle = label;
    p.linkKey = label;
    p.colour = QColor(0x3D, 0xD5, 0x98);
    p.verdictPriority = 4;
    return p;
}

// A map in a real window together with the viewport it shows and a record of its callbacks. The
// clock comes first among the members, so it is installed before the map is made and restored
// after the window is gone.
struct MapWindow
{
    ManualTime time;
    QWidget window;
    // Adding the map to the layout makes it a child of the window, which then deletes it.
    KeywordMap *map = new KeywordMap;
    MapViewport viewport;
    QList<std::pair<QList<int>, QPointF>> taps;
    QList<std::optional<QList<int>>> hovers;

    MapWindow()
    {
        registerAppFonts();
        ThemeScope::install(&window, buildAppTheme(true, false));
        auto *layout = new QVBoxLayout(&window);
        // Without margins the map fills the window, so the positions used in the tests refer to a
        // 600 × 400 map.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(map);
        window.resize(600, 400);
    }
    KeywordMapPlot plot()
    {
        KeywordMapPlot plot;
        // Points 1 and 3 round to the same position, (50, 50), and so form one bubble with two
        // members. The other two stand alone.
        plot.points = {point(20, 80, "photo editor"), point(50, 50, "collage"), point(80, 20, "filters"),
                       point(50.2, 50.1, "collage maker")};
        plot.volumeBar = 30;
        plot.reach = 45;
        plot.viewport = &viewport;
        // The callbacks write into this object, so a plot made here must not be used after it is
        // gone.
        plot.onPointsTapped = [this](const QList<int> &points, QPointF at) { taps.append({points, at}); };
        plot.onHoverChanged = [this](const std::optional<QList<int>> &points) { hovers.append(points); };
        return plot;
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        // Start off every bubble: a move to where an earlier test left the pointer is no move.
        QTest::mouseMove(&window, QPoint(300, 331));
        return exposed;
    }
    // Asks the map for its layout on each call, so after a viewport change the centre is the new
    // one. A point without a centre gives (0, 0).
    QPointF centreOf(int pointIndex) const { return map->layout().pointCentres.value(pointIndex); }
    QPoint inWindow(QPointF at) const { return map->mapTo(&window, at.toPoint()); }
    // The position is rounded to a whole pixel, which is why a tap on a centre is expected back as
    // the rounded centre.
    void tap(QPointF at) { QTest::mouseClick(map, Qt::LeftButton, {}, at.toPoint()); }
    // The viewport zoomMapAt would give for a zoom at a position of the current layout.
    MapViewportState zoomedAt(QPointF at, double factor)
    {
        // Zooms a copy, so the map's own viewport neither changes nor notifies. The result depends
        // on the current layout, so call this before sending the event it is compared with.
        MapViewport copy(viewport.value());
        KeywordMapPlot p = map->plot();
        p.viewport = &copy;
        zoomMapAt(p, map->layout(), at, factor);
        return copy.value();
    }
};

// Sends one wheel event and tells whether it was accepted. Qt counts angles in eighths of a
// degree, so 120 is one notch of 15 degrees on a common mouse.
bool sendWheel(QWidget *target, QPointF at, int angleY)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}

void sendGesture(QWidget *target, Qt::NativeGestureType type, QPointF at, double value)
{
    QNativeGestureEvent gesture(type, QPointingDevice::primaryPointingDevice(), 2, at, at, target->mapToGlobal(at),
                                value, QPointF());
    QApplication::sendEvent(target, &gesture);
}

} // namespace

TEST(KeywordMap, TapsDoubleTapsAndCursors)
{
    MapWindow w;
    w.map->setPlot(w.plot());
    ASSERT_TRUE(w.show());
    const QPointF editor = w.centreOf(0);
    const QPointF empty(300, 330);
    ASSERT_FALSE(nearestChartPoint(w.map->layout(), empty));

    // A tap on a bubble hands its points and the position.
    w.tap(editor);
    ASSERT_EQ(w.taps.size(), 1);
    EXPECT_EQ(w.taps[0].first, QList<int>{0});
    EXPECT_EQ(w.taps[0].second, editor.toPoint());
    const QPointF group = w.centreOf(1);
    w.tap(group);
    ASSERT_EQ(w.taps.size(), 2);
    EXPECT_EQ(w.taps[1].first, (QList<int>{3, 1})) << "both points of the bubble, its representative first";

    struct Case
    {
        const char *what;
        qint64 afterMs;
        QPointF offset;
        bool zooms;
    };
    // The cases fix both limits as inclusive: 300 ms at (60, -80), which is exactly 100 px away,
    // still zooms. Being near does not make up for 350 ms, nor being quick for 150 px.
    const Case cases[] = {
        {"250 ms later, 50 px away", 250, {50, 0}, true},
        {"350 ms later", 350, {10, 0}, false},
        {"100 ms later but 150 px away", 100, {-150, 0}, false},
        {"300 ms later, 100 px away", 300, {60, -80}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w.viewport.set({});
        w.tap(w.centreOf(0)); // a tap on a bubble forgets the last empty tap
        w.tap(empty);
        w.time.clock->advance(c.afterMs);
        const QPointF second = empty + c.offset;
        // Worked out before the second tap, while the layout is still the one at zoom 1 that the
        // tap will act on.
        const MapViewportState expected = c.zooms ? w.zoomedAt(second, 2) : MapViewportState();
        w.tap(second);
        EXPECT_EQ(w.viewport.value(), expected);
        if (c.zooms) {
            EXPECT_EQ(w.viewport.value().zoom, 2);
            continue;
        }
        // The tap that did not zoom is the new first tap.
        w.time.clock->advance(200);
        // Only the second tap can be the partner here. In the 350 ms case the first one is 550 ms
        // old by now, and in the 150 px case it lies 130 px away.
        w.tap(second + QPointF(20, 0));
        EXPECT_EQ(w.viewport.value().zoom, 2);
    }

    // Cursors: click over a bubble that can be tapped, grab on empty space of a zoomed map.
    w.viewport.set({2, 0.25, 0.25});
    // The centre is read after the viewport was set, so the pointer goes to where the bubble
    // stands on the zoomed map.
    QTest::mouseMove(&w.window, w.inWindow(w.centreOf(1)));
    EXPECT_EQ(w.map->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&w.window, w.inWindow(empty));
    EXPECT_EQ(w.map->cursor().shape(), Qt::OpenHandCursor);
    w.viewport.set({});
    // No pointer event follows the viewport change, so the event loop gets a moment in which the
    // cursor can be renewed.
    QTest::qWait(20);
    EXPECT_EQ(w.map->cursor().shape(), Qt::ArrowCursor);
    KeywordMapPlot noTaps = w.plot();
    // An empty callback means bubbles cannot be tapped, so the hand must not show even right over
    // one.
    noTaps.onPointsTapped = {};
    w.map->setPlot(noTaps);
    QTest::mouseMove(&w.window, w.inWindow(w.centreOf(0)));
    EXPECT_EQ(w.map->cursor().shape(), Qt::ArrowCursor);
}

TEST(KeywordMap, WheelAndPinchZoomAtThePointer)
{
    MapWindow w;
    w.map->setPlot(w.plot());
    ASSERT_TRUE(w.show());
    const QPointF at(420, 120);
    const MapViewportState in = w.zoomedAt(at, 1.2);
    EXPECT_TRUE(sendWheel(w.map, at, 120)) << "a map with a viewport takes the wheel";
    EXPECT_EQ(w.viewport.value(), in);
    EXPECT_NEAR(w.viewport.value().zoom, 1.2, 1e-12);
    const MapViewportState out = w.zoomedAt(at, 1 / 1.2);
    EXPECT_TRUE(sendWheel(w.map, at, -120));
    EXPECT_EQ(w.viewport.value(), out);
    // A wheel event without vertical movement is still taken, but must leave the viewport as it
    // was.
    EXPECT_TRUE(sendWheel(w.map, at, 0));
    EXPECT_EQ(w.viewport.value(), out);

    // A pinch zooms by its running scale at its focal point and pans by the point's movement.
    w.viewport.set({});
    sendGesture(w.map, Qt::BeginNativeGesture, at, 0);
    const MapViewportState pinched = w.zoomedAt(at, 1.5);
    sendGesture(w.map, Qt::ZoomNativeGesture, at, 0.5);
    EXPECT_EQ(w.viewport.value(), pinched);
    // The scales of one pinch multiply: 1.5 from the first step times 1.2 from this one gives 1.8.
    const MapViewportState twice = w.zoomedAt(at, 1.2);
    sendGesture(w.map, Qt::ZoomNativeGesture, at, 0.2);
    EXPECT_NEAR(w.viewport.value().zoom, 1.8, 1e-12);
    EXPECT_EQ(w.viewport.value(), twice);
    // Taken before the pan, since the inner size turns pixels into shares of the axis.
    const MapGeometry g = w.map->layout().geometry;
    sendGesture(w.map, Qt::ZoomNativeGesture, at + QPointF(-30, 20), 0);
    EXPECT_NEAR(w.viewport.value().zoom, 1.8, 1e-12) << "no change of scale, no zoom";
    // Dragging 30 px to the left brings larger x values into view, so the offset grows. Dividing
    // by the zoom is needed because the inner width shows just 1 / 1.8 of the full range.
    EXPECT_NEAR(w.viewport.value().xOffset, twice.xOffset + 30 / g.innerWidth() / 1.8, 1e-12);
    // Values on the y axis grow upwards while pixels grow downwards, so a drag down by 20 px
    // raises this offset.
    EXPECT_NEAR(w.viewport.value().yOffset, twice.yOffset + 20 / g.innerHeight() / 1.8, 1e-12);
    sendGesture(w.map, Qt::EndNativeGesture, at, 0);

    // A compact map ignores the wheel, so Qt hands it on to the parent, and the pinch.
    KeywordMapPlot compact = w.plot();
    compact.compact = true;
    w.map->setPlot(compact);
    const MapViewportState before = w.viewport.value();
    EXPECT_FALSE(sendWheel(w.map, at, 120));
    sendGesture(w.map, Qt::BeginNativeGesture, at, 0);
    sendGesture(w.map, Qt::ZoomNativeGesture, at, 0.5);
    EXPECT_EQ(w.viewport.value(), before);
    w.tap(w.centreOf(0));
    EXPECT_TRUE(w.taps.isEmpty()) << "a compact map calls no tap callback";
}

TEST(KeywordMap, HoverKeepsThroughViewportChangesAndLayoutIsMadeOncePerSize)
{
    MapWindow w;
    KeywordMapPlot plot = w.plot();
    plot.emphasisedPoint = 2;
    w.map->setPlot(plot);
    ASSERT_TRUE(w.show());
    // Showing the window moved the pointer over the map, so the leave event is sent by hand to
    // start from the state without a pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.map, &leave);
    const std::optional<int> filters = clusterOfPoint(w.map->layout(), 2);
    EXPECT_EQ(w.map->hoveredCluster(), filters) << "the emphasised point counts as hovered while the pointer is away";

    QTest::mouseMove(&w.window, w.inWindow(w.centreOf(0)));
    ASSERT_EQ(w.hovers.size(), 1);
    EXPECT_EQ(w.hovers[0], QList<int>{0});
    EXPECT_EQ(w.map->hoveredCluster(), clusterOfPoint(w.map->layout(), 0));
    const int layouts = w.map->layoutCount();
    QTest::mouseMove(&w.window, w.inWindow(w.centreOf(0) + QPointF(2, 1)));
    QTest::qWait(20);
    EXPECT_EQ(w.hovers.size(), 1) << "moving within one bubble calls nothing";
    EXPECT_EQ(w.map->layoutCount(), layouts) << "pointer moves never lay the map out";

    // A viewport change lays the map out anew, keeps the position, calls nothing yet.
    const QPointF position = *w.map->hoverPosition();
    zoomViewportBy(w.viewport, 4, 0.5, 0.5);
    // The change drops the cached layout at once, and a new one is made while the event loop runs
    // below.
    EXPECT_FALSE(w.map->hasCachedLayout());
    QTest::qWait(20);
    EXPECT_GT(w.map->layoutCount(), layouts);
    EXPECT_EQ(w.map->hoverPosition(), position);
    // The kept position is looked up in the new layout, so the hovered bubble can change although
    // the pointer did not. The callback waits for the next pointer move.
    EXPECT_EQ(w.map->hoveredCluster(), nearestChartPoint(w.map->layout(), position));
    EXPECT_EQ(w.hovers.size(), 1);
    QTest::mouseMove(&w.window, w.inWindow(position + QPointF(1, 0)));
    EXPECT_EQ(w.hovers.size(), 2) << "the pointer moved off the bubble the zoom took away";
    EXPECT_EQ(w.hovers[1], std::nullopt);

    // Leaving the map: the emphasised point again.
    w.viewport.set({});
    QTest::mouseMove(&w.window, w.inWindow(w.centreOf(1)));
    QTest::mouseMove(&w.window, QPoint(599, 399) + QPoint(10, 10));
    QApplication::sendEvent(w.map, &leave);
    EXPECT_FALSE(w.map->hoverPosition());
    EXPECT_EQ(w.hovers.last(), std::nullopt);
    EXPECT_EQ(w.map->hoveredCluster(), clusterOfPoint(w.map->layout(), 2));
}

TEST(KeywordMap, ViewportListenerMovesWithTheRecordAndLeavesOnDisposal)
{
    MapWindow w;
    w.map->setPlot(w.plot());
    ASSERT_TRUE(w.show());
    EXPECT_TRUE(w.map->isListeningTo(&w.viewport));

    MapViewport other;
    KeywordMapPlot moved = w.plot();
    moved.viewport = &other;
    w.map->setPlot(moved);
    EXPECT_FALSE(w.map->hasCachedLayout()) << "a new record clears the layout";
    EXPECT_TRUE(w.map->isListeningTo(&other));
    EXPECT_FALSE(w.map->isListeningTo(&w.viewport));
    (void)w.map->layout();
    // The layout has just been made again, so the cache flag can show whether a change of the old
    // viewport still reaches the map.
    zoomViewportBy(w.viewport, 2);
    EXPECT_TRUE(w.map->hasCachedLayout()) << "the old viewport no longer reaches the map";
    // Points from 20 to 80 give the full range from 10 to 90, untouched by the zoom of the old
    // viewport.
    EXPECT_EQ(w.map->layout().geometry.xRange, mapAxisRange(20, 80));
    zoomViewportBy(other, 2);
    EXPECT_FALSE(w.map->hasCachedLayout());
    EXPECT_EQ(w.map->layout().geometry.xRange.span(), mapAxisRange(20, 80).span() / 2);

    // A compact record drops the listener; a disposed map leaves the viewport quiet.
    KeywordMapPlot compact = moved;
    compact.compact = true;
    w.map->setPlot(compact);
    EXPECT_FALSE(w.map->isListeningTo(&other));
    w.map->setPlot(moved);
    EXPECT_TRUE(w.map->isListeningTo(&other));
    // Deleting the map takes it out of its parent's children, so the window will not delete it a
    // second time.
    delete w.map;
    w.map = nullptr;
    EXPECT_TRUE(zoomViewportBy(other, 2)) << "notifying after the map is gone reaches nobody";
}
