// The frosted layer over a real window, rendered offscreen.
#include "app/ui/glass/frosted_glass.h"

#include "app/core/util/clock.h"
#include "app/ui/core/blur.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Red on the left half, blue on the right: a sharp edge for the blur to soften.
class TwoColours : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), QColor(255, 0, 0));
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(0, 0, 255));
    }
};

struct GlassWindow
{
    QWidget window;
    TwoColours *backdrop = new TwoColours(&window);
    QWidget *content = new QWidget;
    FrostedGlass *glass = new FrostedGlass(content, &window);

    GlassWindow()
    {
        window.resize(300, 200);
        backdrop->setGeometry(0, 0, 300, 200);
        glass->setGeometry(50, 50, 200, 100);
        glass->setBlurSigma(6);
        glass->setTint(0x00000000);
    }
    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(1'000'000));
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
    void advance(qint64 ms)
    {
        clock->advance(ms);
        FrameTicker::instance().tick();
    }
};

} // namespace

TEST(FrostedGlass, BlursOnlyWhatLiesBelowItInside)
{
    GlassWindow w;
    const QImage shot = w.shot();
    // Outside the glass the edge stays sharp.
    EXPECT_EQ(shot.pixel(149, 20), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(150, 20), qRgb(0, 0, 255));
    // Inside, the two colours meet half-way at the edge ...
    const QColor edge = shot.pixelColor(150, 100);
    EXPECT_NEAR(edge.red(), 128, 30);
    EXPECT_NEAR(edge.blue(), 128, 30);
    // ... and far from it each side keeps its own colour (saturation keeps pure colours).
    EXPECT_EQ(QColor(shot.pixel(80, 100)).red(), 255);
    EXPECT_LE(QColor(shot.pixel(80, 100)).blue(), 2);
    // Its content lies inside glass.
    EXPECT_TRUE(isInsideGlass(w.content));
}

TEST(FrostedGlass, KeepsItsBackdropUntilItMovesOrIsTold)
{
    GlassWindow w;
    w.shot();
    EXPECT_EQ(w.glass->frostCount(), 1);
    const quint64 blurs = blurRunCount();
    w.shot();
    w.content->update();
    w.shot();
    EXPECT_EQ(w.glass->frostCount(), 1);
    EXPECT_EQ(blurRunCount(), blurs);

    w.glass->move(60, 50);
    w.shot();
    EXPECT_EQ(w.glass->frostCount(), 2);
    w.glass->invalidateBackdrop();
    w.shot();
    EXPECT_EQ(w.glass->frostCount(), 3);
}

TEST(FrostedGlass, TintMovesOverTwoHundredMilliseconds)
{
    ManualTime time;
    for (const bool reduced : {false, true}) {
        setReducedMotion(reduced);
        FrostedGlass glass;
        glass.setTint(0xFF000000);
        // Not yet shown: it starts in its tint.
        EXPECT_EQ(glass.currentTint(), 0xFF000000u);
        glass.resize(100, 60);
        glass.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&glass));
        glass.setTint(0xFFFFFFFF);
        if (reduced) {
            EXPECT_EQ(glass.currentTint(), 0xFFFFFFFFu);
        } else {
            time.advance(100);
            EXPECT_EQ(glass.currentTint(), 0xFF808080u);
            time.advance(99);
            EXPECT_NE(glass.currentTint(), 0xFFFFFFFFu);
            time.advance(1);
            EXPECT_EQ(glass.currentTint(), 0xFFFFFFFFu);
        }
    }
    setReducedMotion(false);
}

TEST(FrostedGlass, ShadowsGetRoomAndStayOutsideTheGlass)
{
    GlassWindow w;
    w.glass->setShadows(popoverShadows(true)); // reach 2 × 32 + 14 = 78
    EXPECT_EQ(w.glass->contentsMargins(), QMargins(78, 78, 78, 78));
    w.glass->setGeometry(0, 0, 300, 200);
    w.glass->setShadows({{0xFF000000, {0, 0}, 4, 2}});
    w.glass->setShape(SurfaceShape::rounded(12));
    const QImage shot = w.shot();
    const QRect glass = w.glass->glassRect();
    // Just outside the glass the shadow darkens the backdrop; just inside there is none.
    EXPECT_LT(QColor(shot.pixel(glass.left() - 2, glass.center().y())).red(), 200);
    EXPECT_EQ(QColor(shot.pixel(glass.left() + 14, glass.center().y())).red(), 255);
}
