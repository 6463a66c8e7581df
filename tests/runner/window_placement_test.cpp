/*
 * Checks the main window's placement in logical units, then its conversion to physical pixels.
 */
#include "runner/window_placement.h"

#include <gtest/gtest.h>

using namespace quorvel::runner;

TEST(WindowPlacement, CentresInTheWorkAreaOrFillsIt)
{
    struct Case
    {
        QRect workArea;
        double scale;
        WindowPlacement expected;
    };
    // At scale 1.5 the area is about 1706x933 logical, so x is (1706 - 1280) / 2 = 213 and y is
    // (933 - 800) / 2 = 66. An area of 1024x728 cannot hold 1280x800 and is filled instead. An
    // area's own origin is added: 100 + 320 = 420.
    const std::vector<Case> cases = {
        {QRect(0, 0, 1920, 1040), 1.0, {320, 120, 1280, 800}},
        {QRect(0, 0, 2560, 1400), 1.5, {213, 66, 1280, 800}},
        {QRect(0, 0, 1024, 728), 1.0, {0, 0, 1024, 728}},
        // A work area that does not start at the origin (a panel on the left).
        {QRect(100, 40, 1920, 1040), 1.0, {420, 160, 1280, 800}},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.scale);
        EXPECT_EQ(placeMainWindow(item.workArea, item.scale), item.expected);
    }
}

TEST(WindowPlacement, PhysicalSizeFollowsTheScale)
{
    const WindowPlacement placement = placeMainWindow(QRect(0, 0, 2560, 1400), 1.5);
    // 213 * 1.5 is 319.5 and becomes 319, so the fraction is cut, not rounded up.
    EXPECT_EQ(physicalGeometry(placement, 1.5), QRect(319, 99, 1920, 1200));
}
