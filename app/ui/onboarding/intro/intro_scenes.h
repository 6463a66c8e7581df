#pragma once

// The five pictures of the first-run intro, in slide order: positions, sweet spot, chart
// climb, directions, daily checks.

#include "app/ui/onboarding/intro/intro_scene_base.h"

namespace quorvel {

constexpr int kIntroSlideCount = 5;

// A new scene of the slide (0 to kIntroSlideCount - 1), not yet started; null outside.
IntroSceneBase *createIntroScene(int slide, QWidget *parent);

} // namespace quorvel
