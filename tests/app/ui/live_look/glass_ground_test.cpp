// A switch between the two glass looks over a page laid as the workspace pages lay theirs:
// a row of glass controls, whose shadows lie in the page, over a scroll area whose ground
// fills the rest. The light glass controls cast shadows and the dark ones none, so the
// shadows leave the page as the switch lands. Once still, the window shows the ground
// under and beside the panels as a window made in dark glass shows it.
#include "app/ui/controls/pill_button.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/root/root_view.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/live_look/live_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The page's pieces; the scroll area's ground is what a stale palette would leave behind.
struct GroundPage
{
    QScrollArea *scroll = nullptr;
    QWidget *panel = nullptr;
};

GroundPage layOutPage(QWidget *page)
{
    auto *ground = new QWidget(page);
    ground->setGeometry(page->rect());
    auto *column = new QVBoxLayout(ground);
    // Room for the controls' shadows around the row, which has none of its own: they lie in
    // the page, just under the row.
    column->setContentsMargins(32, 32, 32, 0);
    column->setSpacing(0);
    auto *row = new QWidget(ground);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(24, 10, 24, 10);
    buttons->addWidget(new PillButton(QStringLiteral("Since last scan"), [] {}));
    buttons->addWidget(new PillButton(QStringLiteral("7 days"), [] {}));
    buttons->addStretch(1);
    column->addWidget(row);

    GroundPage made;
    made.scroll = new QScrollArea(ground);
    made.scroll->setFrameShape(QFrame::NoFrame);
    made.scroll->setWidgetResizable(true);
    auto *content = new QWidget(made.scroll);
    auto *panels = new QVBoxLayout(content);
    panels->setContentsMargins(24, 20, 24, 24);
    auto *label = new QLabel(QStringLiteral("Places in the charts"));
    label->setMinimumHeight(120);
    made.panel = new SurfacePanel(label);
    panels->addWidget(made.panel);
    panels->addStretch(1);
    made.scroll->setWidget(content);
    column->addWidget(made.scroll, 1);
    ground->show();
    return made;
}

// Points of the scroll area's ground beside and below the panel, and inside the panel
// where the glass lets the ground through, in the window.
QList<QPoint> groundPoints(const LiveRoot &live, const GroundPage &page)
{
    const QRect scroll = live.boxOf(page.scroll);
    const QRect panel = live.boxOf(page.panel);
    return {QPoint(scroll.left() + 8, panel.center().y()), QPoint(scroll.right() - 8, panel.center().y()),
            QPoint(panel.center().x(), panel.bottom() + 40), QPoint(scroll.center().x(), scroll.bottom() - 12),
            QPoint(panel.left() + 40, panel.bottom() - 12)};
}

} // namespace

TEST(LiveGlassGround, GroundUnderThePanelsFollowsASwitchFromLightToDarkGlass)
{
    LiveRoot fresh(EThemeMode::dark, true);
    ASSERT_TRUE(fresh.show());
    const GroundPage freshPage = layOutPage(fresh.page());
    fresh.finishSwitch();

    LiveRoot live(EThemeMode::light, true);
    ASSERT_TRUE(live.show());
    const GroundPage livePage = layOutPage(live.page());
    live.finishSwitch();
    const QImage light = live.shot();
    live.pick(EThemeMode::dark, true);

    const QImage want = fresh.shot();
    const QImage got = live.shot();
    const QList<QPoint> points = groundPoints(live, livePage);
    ASSERT_EQ(points, groundPoints(fresh, freshPage));
    const QRgb ground = live.palette().rgba(PaletteRole::background);
    for (const QPoint point : points) {
        // The probe stands where the two looks differ: on the ground, not on a text.
        ASSERT_FALSE(nearColour(light.pixel(point), want.pixel(point), 24)) << point.x() << "," << point.y();
        EXPECT_TRUE(nearColour(got.pixel(point), want.pixel(point), 3))
            << "at " << point.x() << "," << point.y() << ": " << colourText(got.pixel(point)).toStdString()
            << ", a window made in dark glass shows " << colourText(want.pixel(point)).toStdString();
    }
    // Beside the panel lies the page's own ground, the dark glass background.
    EXPECT_TRUE(nearColour(got.pixel(points.first()), ground, 3))
        << colourText(got.pixel(points.first())).toStdString();
}
