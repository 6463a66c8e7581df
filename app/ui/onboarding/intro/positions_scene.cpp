/*
 * Connects the positions picture to a windowed scene, passing the scene's progress, pieces and
 * notes on as callbacks.
 */
#include "app/ui/onboarding/intro/positions_scene.h"

namespace quorvel {

PositionsScene::PositionsScene(QWidget *parent)
    : WindowedIntroScene(sceneLength, IntroWindowHeader::sampleApp, 1, parent)
    , m_picture(this)
{}

void PositionsScene::paintContent(QPainter &painter)
{
    m_picture.paint(
        painter, contentWidth,
        [this](int start, int span, const CubicCurve &curve) { return progressOf(start, span, curve); },
        [this](const ScenePieceKey &key, const QSizeF &size, const std::function<void(QPainter &)> &build) {
            return scenePiece(key, size, build);
        },
        [this](const QString &name, int index, const QString &text) { noteShown(name, index, text); });
}

void PositionsScene::piecesDropped()
{
    // Rows and badge sizes are renewed here, so that pieces built afterwards use the current texts
    // and colours.
    m_picture.reloadRows();
}

} // namespace quorvel
