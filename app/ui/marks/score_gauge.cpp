/*
 * Turns an optional score and an optional upper end into a glyph, a text and a size. Both values
 * are filtered on the way in, so the other methods need to ask just whether there is a score and
 * whether it is a range. Painting runs through a const method on a painter passed in, with the
 * glyph going through a picture cache under a key that describes its look.
 */
#include "app/ui/marks/score_gauge.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/cached_paint.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
// NaN and infinities become "no value". They would otherwise reach lround, which has no defined
// result for them, and the clamp in fraction().
std::optional<double> finite(std::optional<double> v)
{
    return v && std::isfinite(*v) ? v : std::nullopt;
}

QString number(double v)
{
    // Halves round away from zero, so 42.5 reads "43".
    return QString::number(std::lround(v));
}
} // namespace

ScoreGauge::ScoreGauge(QvMetricKind kind, std::optional<double> score, std::optional<double> upper, QRgb colour,
                       double fontSize, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_score(finite(score))
    , m_upper(finite(upper))
    , m_colour(colour)
    , m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ScoreGauge::setScore(std::optional<double> score, std::optional<double> upper, QRgb colour)
{
    m_score = finite(score);
    m_upper = finite(upper);
    m_colour = colour;
    // The new text may be wider, and a range uses a smaller font, so the size hint has to be asked
    // for again.
    updateGeometry();
    update();
}

bool ScoreGauge::hasScore() const
{
    return m_score.has_value();
}

bool ScoreGauge::isRange() const
{
    // An upper end without a score is ignored, and one equal to the score counts as a single
    // value.
    return hasScore() && m_upper && *m_upper != *m_score;
}

QString ScoreGauge::text() const
{
    if (!hasScore())
        return QStringLiteral("–");
    if (isRange())
        return number(*m_score) + QStringLiteral("–") + number(*m_upper);
    return number(*m_score);
}

double ScoreGauge::fraction() const
{
    if (!hasScore())
        return 0;
    // Dividing the sum by 200 gives the middle on a scale of 100: 30 and 50 give 0.4. Values
    // outside 0 to 100 end at an empty or full glyph.
    const double f = isRange() ? (*m_score + *m_upper) / 200 : *m_score / 100;
    return std::clamp(f, 0.0, 1.0);
}

double ScoreGauge::textSize() const
{
    return isRange() ? m_fontSize - 1.5 : m_fontSize;
}

ScoreGlyphPainter ScoreGauge::glyph() const
{
    const QRgb filled = hasScore() ? m_colour : paletteMuted(this).rgba();
    return {m_kind, fraction(), filled, paletteSelectedFill(this).rgba()};
}

QRectF ScoreGauge::glyphRect() const
{
    // Uses the full font size even for a range, so the glyph keeps its size when the text shrinks.
    const double side = 1 + m_fontSize;
    return QRectF(0, (height() - side) / 2, side, side);
}

QSize ScoreGauge::sizeHint() const
{
    const LogicalFont font(textSize(), 600, tabularFontFamily);
    const double width = 1 + m_fontSize + 5 + font.horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(1 + m_fontSize, font.height()))));
}

void ScoreGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter);
}

void ScoreGauge::paint(QPainter &painter) const
{
    // The painter may go on to draw other things, so the pen set below must not leak out.
    painter.save();
    const QRectF box = glyphRect();
    // The arc's stroke is costly and every line shows one: each look is drawn once.
    const ScoreGlyphPainter shape = glyph();
    // Everything that changes the glyph's look must be in the key, or a picture of another look
    // could be shown. 17 significant digits keep any two different doubles apart.
    const QString key = QStringLiteral("score-glyph|%1|%2|%3|%4")
                            .arg(int(shape.kind))
                            .arg(shape.value, 0, 'g', 17)
                            .arg(shape.filledColour)
                            .arg(shape.emptyColour);
    paintCached(painter, box, key, [&](QPainter &onto) { shape.paint(onto, box.size()); });
    const LogicalFont font(textSize(), 600, tabularFontFamily);
    painter.setPen(hasScore() ? QColor::fromRgba(m_colour) : paletteMuted(this));
    font.drawText(painter, QPointF(box.right() + 5, height() / 2.0 + font.ascent() - font.height() / 2), text());
    painter.restore();
}

} // namespace quorvel
