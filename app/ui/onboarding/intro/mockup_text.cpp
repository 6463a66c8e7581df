/*
 * Measures, cuts and paints the mock-ups' text in design units. The functions share one cache of
 * LogicalFont objects, whose scale() converts between design units and the units of the QFont that
 * Qt lays out with. Single lines are fitted to their box before they are placed, while paragraphs
 * are wrapped by QTextLayout.
 */
#include "app/ui/onboarding/intro/mockup_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace quorvel {

namespace {

// Fonts are made on every frame of a scene; the same few recur.
const LogicalFont &logicalFont(const MockupFont &font)
{
    // The hash holds pointers, so growing it does not move the fonts, and references handed out
    // earlier stay valid.
    static QHash<QString, LogicalFont *> fonts;
    const QString family = font.tabular ? tabularFontFamily : font.family;
    const QString key = QStringLiteral("%1|%2|%3").arg(family).arg(font.size).arg(font.weight);
    auto found = fonts.constFind(key);
    if (found != fonts.constEnd())
        return **found;
    return **fonts.insert(key, new LogicalFont(font.size, font.weight, family));
}

} // namespace

const LogicalFont &mockupLogicalFont(const MockupFont &font)
{
    return logicalFont(font);
}

double mockupTextWidth(const QString &text, const MockupFont &font)
{
    return logicalFont(font).horizontalAdvance(text);
}

double mockupTextHeight(const MockupFont &font)
{
    return logicalFont(font).height();
}

QString mockupFittedText(const QString &text, const MockupFont &font, double width)
{
    const LogicalFont &logical = logicalFont(font);
    if (logical.horizontalAdvance(text) <= width)
        return text;
    const QFontMetricsF metrics(logical.font());
    // The metrics are in the QFont's own units, so the room is converted too: 100 design units at
    // scale 0.5 become 200.
    return metrics.elidedText(text, Qt::ElideRight, width / logical.scale());
}

void drawMockupText(QPainter &painter, const QRectF &box, const QString &text, const MockupFont &font,
                    const QColor &colour, Qt::Alignment horizontal)
{
    const LogicalFont &logical = logicalFont(font);
    const QString shown = mockupFittedText(text, font, box.width());
    const double width = logical.horizontalAdvance(shown);
    double x = box.left();
    if (horizontal & Qt::AlignRight)
        x = box.right() - width;
    else if (horizontal & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    // Centres the line's height in the box: with top 0, box height 38, ascent 11 and line height
    // 14 the baseline is 23, and the line spans 12 to 26.
    const double baseline = box.top() + box.height() / 2 + logical.ascent() - logical.height() / 2;
    painter.save();
    painter.setPen(colour);
    logical.drawText(painter, QPointF(x, baseline), shown);
    painter.restore();
}

} // namespace quorvel

#include <QTextLayout>

namespace quorvel {

double drawMockupParagraph(QPainter *painter, const QPointF &topLeft, double width, const QString &text,
                           const MockupFont &font, const QColor &colour, double lineHeight)
{
    const LogicalFont &logical = logicalFont(font);
    const double scale = logical.scale();
    QTextLayout layout(text, logical.font());
    // Size 13 with lineHeight 1.5 at scale 0.5 gives a pitch of 39 here, which adds 19.5 per line
    // to the returned height.
    const double pitch = font.size * lineHeight / scale;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set first: it lays the line out, and line.height() below depends on
        // that.
        line.setLineWidth(width / scale);
        // Each line centred in its pitch.
        line.setPosition(QPointF(0, y + (pitch - line.height()) / 2));
        y += pitch;
    }
    layout.endLayout();
    if (painter) {
        painter->save();
        painter->translate(topLeft);
        painter->scale(scale, scale);
        painter->setPen(colour);
        layout.draw(painter, QPointF(0, 0));
        painter->restore();
    }
    return y * scale;
}

} // namespace quorvel
