#pragma once

// One-line texts of the intro's sample screens: a size in design units, a weight and a
// family, cut with an ellipsis to the room they get. The sample screens' system font is
// the app's own UI font here.

#include "app/ui/core/app_fonts.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel {

struct MockupFont
{
    double size = 13;
    int weight = 400;
    QString family = appFontFamily;
    bool tabular = false;
};

// The font of a size, weight and family, made once and kept: scenes draw on every frame.
const LogicalFont &mockupLogicalFont(const MockupFont &font);

double mockupTextWidth(const QString &text, const MockupFont &font);
double mockupTextHeight(const MockupFont &font);
// The text as it fits a width: whole, or cut with an ellipsis.
QString mockupFittedText(const QString &text, const MockupFont &font, double width);
// Draws the fitted text in the box, centred vertically, at the horizontal alignment.
void drawMockupText(QPainter &painter, const QRectF &box, const QString &text, const MockupFont &font,
                    const QColor &colour, Qt::Alignment horizontal = Qt::AlignLeft);

} // namespace quorvel

namespace quorvel {

// A wrapped paragraph from the top-left corner, `lineHeight` times the size per line;
// gives its height. With a null painter it only measures.
double drawMockupParagraph(QPainter *painter, const QPointF &topLeft, double width, const QString &text,
                           const MockupFont &font, const QColor &colour, double lineHeight);

} // namespace quorvel
