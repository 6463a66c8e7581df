/*
 * Checks the arithmetic that fits the onboarding to a window: the scale, the canvas measured in
 * unscaled units, and the width of the intro picture on that canvas. Each test walks a table of
 * sizes whose expected numbers are written out, and SCOPED_TRACE adds the size to a failure so
 * that the row can be told.
 */
#include "app/ui/onboarding/intro_page.h"
#include "app/ui/onboarding/onboarding_canvas.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

TEST(OnboardingCanvas, theScaleFollowsTheWindowWithinItsClamp)
{
    struct Case
    {
        QSizeF window;
        double scale;
    };
    // The rows agree with the smaller of width / 1280 and height / 800, held between 0.85 and 1.2.
    // So 1408 x 900 gives min(1.1, 1.125) = 1.1, while 1024 x 640 gives 0.8 and is raised to 0.85.
    const Case cases[] = {
        {{1280, 800}, 1.0},  {{1024, 640}, 0.85}, {{640, 480}, 0.85},  {{1408, 900}, 1.1},
        {{3840, 2160}, 1.2}, {{1600, 800}, 1.0},  {{1280, 1200}, 1.0}, {{1152, 720}, 0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.window.width()).arg(c.window.height()).toStdString());
        EXPECT_NEAR(onboardingCanvasScale(c.window), c.scale, 1e-9);
    }
}

TEST(OnboardingCanvas, theCanvasIsTheSpaceOverTheScaleCappedAndCentred)
{
    struct Case
    {
        QSizeF space;
        double scale;
        QSizeF canvas;
    };
    // At 1.2 the space 3840 x 2108 would hold 3200 x 1756, so the cap of 1440 x 900 applies. The
    // box is then 1728 wide, centred at x = 1920.
    const Case cases[] = {
        {{1024, 588}, 0.85, {1204.70588, 691.76471}},
        {{1280, 748}, 1.0, {1280, 748}},
        {{3840, 2108}, 1.2, {1440, 900}},
        {{640, 428}, 0.85, {752.94118, 503.52941}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.space.width()).arg(c.space.height()).toStdString());
        const QSizeF canvas = onboardingCanvasSize(c.space, c.scale);
        EXPECT_NEAR(canvas.width(), c.canvas.width(), 1e-4);
        EXPECT_NEAR(canvas.height(), c.canvas.height(), 1e-4);
        const QRectF box = onboardingCanvasBox(c.space, c.scale);
        EXPECT_NEAR(box.width(), c.canvas.width() * c.scale, 1e-4);
        EXPECT_NEAR(box.center().x(), c.space.width() / 2, 1e-4);
        EXPECT_NEAR(box.center().y(), c.space.height() / 2, 1e-4);
        EXPECT_LE(box.width(), c.space.width() + 1e-6);
        EXPECT_LE(box.height(), c.space.height() + 1e-6);
    }
}

TEST(IntroLayout, theWidthFactorAndThePictureFollowTheCanvas)
{
    struct Case
    {
        QSizeF canvas;
        double factor;
        double pictureWidth;
    };
    // The factor rises from 0 at 900 wide to 1 at 1280, so 1090 gives 190 / 380 = 0.5.
    const Case cases[] = {
        // 900 wide: the column (900 - 184) * 0.63 limits the picture.
        {{900, 748}, 0.0, (900 - 184) * 0.63},
        {{1280, 748}, 1.0, 690},
        {{1440, 900}, 1.0, 690},
        // A low canvas: the picture shrinks so that it, the gap and the dots fit.
        {{1280, 400}, 1.0, (400 - 60 - (22 + 16 + 3)) * 760.0 / 488},
        {{1090, 748}, 0.5, std::min((1090 - 184) * 0.63, 690.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.canvas.width()).arg(c.canvas.height()).toStdString());
        EXPECT_NEAR(introWidthFactor(c.canvas.width()), c.factor, 1e-9);
        const QRectF picture = introPictureBox(c.canvas);
        EXPECT_NEAR(picture.width(), c.pictureWidth, 1e-6);
        EXPECT_LE(picture.width(), 690 + 1e-9);
        EXPECT_NEAR(picture.width() / picture.height(), 760.0 / 488, 1e-9);
    }
}

} // namespace
