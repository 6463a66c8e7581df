#pragma once

// The small square icons of the intro's sample apps, drawn alike in every picture.

#include "app/ui/core/app_icons.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace quorvel {

enum class SampleAppIcon { step, walk, fit, pace, me, water, hydrate, sip };

AppIcon sampleIconGlyph(SampleAppIcon icon);
QColor sampleIconFill(SampleAppIcon icon);

// A rounded square of side s (corners 0.24 s) in the icon's colour with its glyph at
// 0.62 s in white, centred.
void paintAppIconTile(QPainter &painter, SampleAppIcon icon, const QPointF &topLeft, double side);
double appIconTileRadius(double side);
double appIconTileGlyphSide(double side);

// The tile as a widget: exactly s by s whatever it is offered.
class AppIconTile : public QWidget
{
    Q_OBJECT

public:
    AppIconTile(SampleAppIcon icon, double side, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SampleAppIcon m_icon;
    double m_side;
};

} // namespace quorvel
