#pragma once

// A scene drawn inside a sample window: the frame and its title bar are one cached piece,
// the scene paints its content in the 724 x 420 area under the title bar.

#include "app/ui/onboarding/intro/intro_scene_base.h"

namespace quorvel {

enum class IntroWindowHeader { sampleApp, sampleIdea };

// The window's frame and title bar over the whole 760 x 488 picture, in design units; the
// title bar of the sample app shows the chosen tab's label.
void paintIntroWindowChrome(QPainter &painter, const QWidget *look, IntroWindowHeader header, int chosenTab);

class WindowedIntroScene : public IntroSceneBase
{
    Q_OBJECT

public:
    static constexpr double contentWidth = 724;
    static constexpr double contentHeight = 420;
    // Where the content area stands in the picture.
    static QPointF contentOrigin() { return {18, 50}; }

    // Off, the scene paints only its content: a window that several scenes share draws
    // the frame and title bar under it (on by default).
    void setFramed(bool framed);
    bool isFramed() const { return m_framed; }

protected:
    WindowedIntroScene(std::chrono::milliseconds length, IntroWindowHeader header, int chosenTab, QWidget *parent);

    // One frame of the content, in content coordinates, clipped to the window.
    virtual void paintContent(QPainter &painter) = 0;

    void paintScene(QPainter &painter) final;

private:
    void paintChrome(QPainter &painter, const QRectF &frame);

    IntroWindowHeader m_header;
    int m_chosenTab;
    bool m_framed = true;
};

} // namespace quorvel
