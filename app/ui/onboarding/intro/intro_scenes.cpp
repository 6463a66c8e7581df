/*
 * Turns a slide number into a newly allocated scene; the cases must keep step with
 * kIntroSlideCount, because a slide added to the count alone would fall through to the default and
 * come back null.
 */
#include "app/ui/onboarding/intro/intro_scenes.h"

#include "app/ui/onboarding/intro/chart_climb_scene.h"
#include "app/ui/onboarding/intro/daily_checks_scene.h"
#include "app/ui/onboarding/intro/directions_scene.h"
#include "app/ui/onboarding/intro/positions_scene.h"
#include "app/ui/onboarding/intro/sweet_spot_scene.h"

namespace quorvel {

IntroSceneBase *createIntroScene(int slide, QWidget *parent)
{
    switch (slide) {
    case 0:
        return new PositionsScene(parent);
    case 1:
        return new SweetSpotScene(true, parent);
    case 2:
        return new ChartClimbScene(parent);
    case 3:
        return new DirectionsScene(parent);
    case 4:
        return new DailyChecksScene(parent);
    default:
        return nullptr;
    }
}

} // namespace quorvel
