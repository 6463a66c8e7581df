/*
 * Paints a sample window and the content of a scene inside it. paintScene() draws the frame and
 * title bar from a cached piece when framed, then hands a clipped and shifted painter to the
 * subclass's paintContent().
 */
#include "app/ui/onboarding/intro/windowed_intro_scene.h"
#include "app/ui/onboarding/intro/intro_steps.h"

#include "app/ui/onboarding/intro/mockup_window.h"

#include <QPainter>

namespace quorvel {

void paintIntroWindowChrome(QPainter &painter, const QWidget *look, IntroWindowHeader header, int chosenTab)
{
    const QRectF frame(0, 0, IntroSceneBase::designWidth, IntroSceneBase::designHeight);
    painter.save();
    paintMockWindowBox(painter, look, frame);
    // Set after the box is drawn, so it limits only the header.
    painter.setClipPath(mockWindowClip(frame));
    const QRectF band = mockWindowHeaderBand(frame);
    painter.translate(band.topLeft());
    if (header == IntroWindowHeader::sampleApp)
        paintSampleAppHeader(painter, look, band.height(), chosenTab);
    else
        paintSampleIdeaHeader(painter, look, band.height());
    painter.restore();
}

WindowedIntroScene::WindowedIntroScene(std::chrono::milliseconds length, IntroWindowHeader header, int chosenTab,
                                       QWidget *parent)
    : IntroSceneBase(length, parent)
    , m_header(header)
    , m_chosenTab(chosenTab)
{}

// The content keeps its place and clip either way, so it lines up with a frame drawn underneath by
// the shared window.
void WindowedIntroScene::setFramed(bool framed)
{
    m_framed = framed;
    update();
}

void WindowedIntroScene::paintScene(QPainter &painter)
{
    const QRectF frame(0, 0, designWidth, designHeight);
    if (m_framed)
        paintChrome(painter, frame);
    painter.save();
    // The content area lies clear of the frame's rounded corners.
    painter.setClipRect(mockWindowContentArea(frame), Qt::IntersectClip);
    // The clip above is in picture coordinates, so it has to be set before this shift;
    // intersecting keeps any clip the caller has set.
    painter.translate(contentOrigin());
    paintContent(painter);
    painter.restore();
}

void WindowedIntroScene::paintChrome(QPainter &painter, const QRectF &frame)
{
    // Header kind and tab are in the key, as the picture changes with them.
    const QPixmap &chrome =
        scenePiece({QStringLiteral("window"), int(m_header), m_chosenTab}, frame.size(),
                   [&](QPainter &onto) { paintIntroWindowChrome(onto, this, m_header, m_chosenTab); });
    drawPiece(painter, QPointF(0, 0), chrome);
}

} // namespace quorvel
