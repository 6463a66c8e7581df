#include "app/ui/onboarding/intro/intro_marks.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/marks/score_gauge.h"

#include <QPainter>
#include <QWidget>

namespace quorvel {

void paintWidgetInto(QPainter &painter, QWidget &widget)
{
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void paintRankBadgeAt(QPainter &painter, const RankBadge &badge, const QRectF &box)
{
    const LogicalFont font(badge.textSize(), 600, tabularFontFamily);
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
    const LogicalFont font(gauge.textSize(), 600, tabularFontFamily);
    const QString text = gauge.text();
    const double width = glyphRect.width() + 5 + font.horizontalAdvance(text);
    const double left = alignRight ? box.right() - width : box.left();
    const double centre = box.center().y();
    painter.save();
    painter.translate(left, centre - glyphRect.height() / 2);
    gauge.glyph().paint(painter, glyphRect.size());
    painter.restore();
    painter.save();
    painter.setPen(QColor::fromRgba(gauge.glyph().filledColour));
    font.drawText(painter, QPointF(left + glyphRect.width() + 5, centre - font.height() / 2 + font.ascent()), text);
    painter.restore();
}

} // namespace quorvel
