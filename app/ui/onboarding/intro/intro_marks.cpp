/*
 * Draws small marks into a painter the caller supplies: whole widgets, rank badges, score gauges
 * and a star. Widgets go through an image of their own, while badges and gauges are rebuilt from
 * their runs, glyph and text without rendering the widget. Sharpness comes from the painter's
 * device scale, held at 1 or more. Gauge glyphs are kept in a cache shared by all calls, so a
 * repeated look costs only a pixmap draw.
 */
#include "app/ui/onboarding/intro/intro_marks.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/blurred_paint.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/onboarding/intro/mockup_text.h"

#include <QHash>
#include <QPixmap>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QWidget>

namespace quorvel {

// Polishes the widget first, since its style can change the size hint, then resizes it to that
// hint and lets the other overload render it.
void paintWidgetInto(QPainter &painter, QWidget &widget)
{
    widget.ensurePolished();
    if (widget.size() != widget.sizeHint())
        widget.resize(widget.sizeHint());
    paintWidgetInto(painter, widget, widget.size());
}

void paintWidgetInto(QPainter &painter, QWidget &widget, const QSize &size)
{
    if (widget.size() != size)
        widget.resize(size);
    // Rendered into an image of its own: rendering through a painter that is itself inside
    // a widget's render loses that painter's transform.
    const double ratio = std::max(1.0, deviceScale(painter));
    // A 40 by 20 widget at a ratio of 1.5 gets 60 by 30 pixels, and the draw below maps them back
    // to 40 by 20.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Leaving out the window background flag keeps the pixels around the widget's own painting
    // transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image, QRectF(image.rect()));
}

void paintRankBadgeAt(QPainter &painter, const RankBadge &badge, const QRectF &box)
{
    const LogicalFont &font = mockupLogicalFont({badge.textSize(), 600, tabularFontFamily});
    // The start is set back by the width of the whole text and the runs then advance one by one,
    // so the right edge holds as long as the runs together spell badge.text().
    double x = box.right() - font.horizontalAdvance(badge.text());
    const double baseline = box.center().y() - font.height() / 2 + font.ascent();
    painter.save();
    for (const RankBadge::Run &run : badge.runs()) {
        painter.setPen(run.colour);
        font.drawText(painter, QPointF(x, baseline), run.text);
        x += font.horizontalAdvance(run.text);
    }
    painter.restore();
}

void paintScoreGaugeAt(QPainter &painter, const ScoreGauge &gauge, const QRectF &box, bool alignRight)
{
    const QRectF glyphRect = gauge.glyphRect();
    const LogicalFont &font = mockupLogicalFont({gauge.textSize(), 600, tabularFontFamily});
    const QString text = gauge.text();
    const double width = glyphRect.width() + 5 + font.horizontalAdvance(text);
    const double left = alignRight ? box.right() - width : box.left();
    const double centre = box.center().y();
    // The glyph's arc is costly to stroke; each look is drawn once at the painter's scale.
    const ScoreGlyphPainter glyph = gauge.glyph();
    const double ratio = std::max(1.0, deviceScale(painter));
    // The key holds what tells looks apart; 17 digits are enough to separate any two doubles. A
    // new input to the glyph's look belongs here too, or an old picture would be reused for it.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(int(glyph.kind))
                            .arg(glyph.value, 0, 'g', 17)
                            .arg(glyph.filledColour)
                            .arg(glyph.emptyColour)
                            .arg(glyphRect.width())
                            .arg(ratio);
    static QHash<QString, QPixmap> glyphs;
    auto found = glyphs.find(key);
    if (found == glyphs.end()) {
        QPixmap picture((glyphRect.size() * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter onto(&picture);
        onto.setRenderHint(QPainter::Antialiasing);
        glyph.paint(onto, glyphRect.size());
        // Painting ends before the picture is copied into the hash, as a pixmap shouldn't be
        // copied while a painter is active on it.
        onto.end();
        found = glyphs.insert(key, picture);
    }
    // The target is in the painter's units and the source in the pixmap's own pixels, hence the
    // two rectangles.
    painter.drawPixmap(QRectF(QPointF(left, centre - glyphRect.height() / 2), glyphRect.size()), *found,
                       QRectF(found->rect()));
    painter.save();
    painter.setPen(QColor::fromRgba(glyph.filledColour));
    font.drawText(painter, QPointF(left + glyphRect.width() + 5, centre - font.height() / 2 + font.ascent()), text);
    painter.restore();
}

void paintFilledStar(QPainter &painter, const QRectF &box, const QColor &colour)
{
    // The top point reaches the full radius but the lowest ones only about 0.81 of it, so the star
    // is lowered a little. In a box of 20 it moves 0.8 and spans about 9.2 above the middle and
    // 8.9 below.
    const QPointF centre = box.center() + QPointF(0, box.height() * 0.04);
    const double outer = std::min(box.width(), box.height()) / 2;
    const double inner = outer * 0.45;
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and turns 36 degrees a step, with outer points on even steps and
        // inner ones on odd.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(star, colour);
    painter.restore();
}

} // namespace quorvel
