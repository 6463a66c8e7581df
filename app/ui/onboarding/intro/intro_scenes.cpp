#include "app/ui/onboarding/intro/intro_scenes.h"

namespace quorvel {

IntroSceneBase *createIntroScene(int slide, QWidget *parent)
{
    switch (slide) {
    default:
        return nullptr;
    }
}

} // namespace quorvel
