#pragma once

// A scene drawn inside a sample window: the frame and its title bar are one cached piece,
// the scene paints its content in the 724 x 420 area under the title bar.

#include "app/ui/onboarding/intro/intro_scene_base.h"

namespace quorvel {

enum class IntroWindowHeader { sampleApp, sampleIdea };

class WindowedIntroScene : public IntroSceneBase
{
    Q_OBJECT

public:
    static constexpr double contentWidth = 724;
    static constexpr double contentHeight = 420;
    // Where the content area stands in the picture.
    static QPointF contentOrigin() { return {18, 50}; }

protected:
    WindowedIntroScene(std::chrono::milliseconds length, IntroWindowHeader header, int chosenTab, QWidget *parent);

    // One frame of the content, in content coordinates, clipped to the window.
    virtual void paintContent(QPainter &painter) = 0;

    void paintScene(QPainter &painter) final;

private:
    IntroWindowHeader m_header;
    int m_chosenTab;
};

} // namespace quorvel
