#pragma once

// The first picture of the intro: the sample app's keywords page, whose seven rows slide
// in one after the other while their numbers count to their places.

#include "app/ui/onboarding/intro/positions_picture.h"
#include "app/ui/onboarding/intro/windowed_intro_scene.h"

namespace quorvel {

class PositionsScene : public WindowedIntroScene
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sceneLength{2600};

    explicit PositionsScene(QWidget *parent = nullptr);
    const PositionsPicture &picture() const { return m_picture; }

protected:
    void paintContent(QPainter &painter) override;
    void piecesDropped() override;

private:
    PositionsPicture m_picture;
};

} // namespace quorvel
