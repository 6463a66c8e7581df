#include "app/ui/marks/menu_entry_clip.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Draws the entry and its children through a rounded shape. A clip path would cut with hard
// edges; filling the shape with the drawn entry as its brush keeps them smooth.
class RoundedClipEffect : public QGraphicsEffect
{
public:
    RoundedClipEffect(double radius, QObject *parent) : QGraphicsEffect(parent), m_radius(radius) {}

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        // In device pixels, drawn with no transform, so the edge is smooth at any pixel ratio.
        QImage drawn = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad).toImage();
        if (drawn.isNull())
            return;
        const double ratio = painter->device()->devicePixelRatioF();
        drawn.setDevicePixelRatio(1);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(offset), QSizeF(drawn.size())), m_radius * ratio, m_radius * ratio);
        QBrush brush(drawn);
        brush.setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPath(shape);
        painter->restore();
    }

private:
    double m_radius;
};

} // namespace

MenuEntryClip::MenuEntryClip(QWidget *entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry);
    setGraphicsEffect(new RoundedClipEffect(radius, this));
}

} // namespace quorvel
