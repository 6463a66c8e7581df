#pragma once

// The five pictures of the first-run intro, in slide order: positions, sweet spot, chart
// climb, directions, daily checks.

#include "app/ui/onboarding/intro/intro_scene_base.h"

namespace quorvel {

constexpr int kIntroSlideCount = 5;

// A new scene of the slide (0 to kIntroSlideCount - 1), null outside. It starts when first
// shown (start() may also be called before). The daily checks scene (slide 4) reports its
// beat through IntroSceneBase::beatChanged. The sweet-spot scene made here flies its dots in
// from the table; a visit that does not follow the positions picture makes
// SweetSpotScene(false, parent) itself.
IntroSceneBase *createIntroScene(int slide, QWidget *parent);

} // namespace quorvel
