// The groups view of the places in the charts, in a themed window: each market's line
// ends with its 30-day trail in the target colour, as the list view's lines do.
#include "tests/app/ui/charts/charts_window.h"

#include "app/ui/charts/chart_groups_view.h"
#include "app/ui/core/theme_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};
const ChartRef deFree{QStringLiteral("de"), QStringLiteral("6000"), EChartKind::free};

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct GroupsTrail : ChartsTabWindow
{};

} // namespace

TEST_F(GroupsTrail, EachMarketsLineEndsWithItsTrail)
{
    for (const bool dark : {false, true}) {
        app =
            world.addApp(QStringLiteral("a1"), {QStringLiteral("6000")}, {QStringLiteral("us"), QStringLiteral("de")});
        allMarkets = true;
        // In the US the app climbed over three days; in Germany it was read once.
        world.storeReading(usFree, 2, {"x", "y", "z", "w", "own"});
        world.storeReading(usFree, 1, {"x", "y", "own"});
        world.storeReading(usFree, 0, {"own", "x"});
        world.storeReading(deFree, 0, {"x", "own"});
        show(usFree, 3, dark); // two read today, one fell out
        ChartGroupsView *view = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            world.deliverAnnouncements();
            view = page->groupsView();
            return view && view->isVisible() && view->lines().size() >= 3;
        }));
        const auto lineOf = [&](const ChartRef &chart) -> const ChartGroupsView::Line * {
            for (const auto &line : view->lines())
                if (line.row && line.row->ref == chart)
                    return &line;
            return nullptr;
        };
        const QImage shot = window->grab();
        const QRgb target = paletteTarget(view).rgb();
        const auto closestInTrail = [&](const ChartGroupsView::Line &line) {
            // The trail's column: the last 76 of the line, inside its side padding.
            const QRect column(view->width() - 18 - ChartGroupsView::trailColumn, line.top,
                               ChartGroupsView::trailColumn, line.height);
            int closest = 3 * 255;
            for (int y = column.top(); y <= column.bottom(); ++y)
                for (int x = column.left(); x <= column.right(); ++x) {
                    const QPoint at = view->mapTo(window->widget(), QPoint(x, y));
                    closest = std::min(closest, distance(shot.pixel(at), target));
                }
            return closest;
        };
        const ChartGroupsView::Line *us = lineOf(usFree);
        const ChartGroupsView::Line *de = lineOf(deFree);
        ASSERT_NE(us, nullptr);
        ASSERT_NE(de, nullptr);
        EXPECT_LT(closestInTrail(*us), 30) << "no trail drawn on the US line";
        // One place draws no line.
        EXPECT_GT(closestInTrail(*de), 90) << "a trail of one place";
        saveShot(shot, dark ? QStringLiteral("groups_trail_dark") : QStringLiteral("groups_trail_light"));
        window.reset();
    }
}
