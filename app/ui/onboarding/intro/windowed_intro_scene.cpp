#include "app/ui/onboarding/intro/windowed_intro_scene.h"
#include "app/ui/onboarding/intro/intro_steps.h"

#include "app/ui/onboarding/intro/mockup_window.h"

#include <QPainter>

namespace quorvel {

WindowedIntroScene::WindowedIntroScene(std::chrono::milliseconds length, IntroWindowHeader header, int chosenTab,
                                       QWidget *parent)
    : IntroSceneBase(length, parent)
    , m_header(header)
    , m_chosenTab(chosenTab)
{}

void WindowedIntroScene::paintScene(QPainter &painter)
{
    const QRectF frame(0, 0, designWidth, designHeight);
    const QPixmap &chrome =
        scenePiece({QStringLiteral("window"), int(m_header), m_chosenTab}, frame.size(), [&](QPainter &onto) {
            paintMockWindowBox(onto, this, frame);
            onto.setClipPath(mockWindowClip(frame));
            const QRectF band = mockWindowHeaderBand(frame);
            onto.translate(band.topLeft());
            if (m_header == IntroWindowHeader::sampleApp)
                paintSampleAppHeader(onto, this, band.height(), m_chosenTab);
            else
                paintSampleIdeaHeader(onto, this, band.height());
        });
    drawPiece(painter, QPointF(0, 0), chrome);
    painter.save();
    // The content area lies clear of the frame's rounded corners.
    painter.setClipRect(mockWindowContentArea(frame), Qt::IntersectClip);
    painter.translate(contentOrigin());
    paintContent(painter);
    painter.restore();
}

} // namespace quorvel
