/*
 * Draws a series of optional numbers as a small line in a fixed-size cell and runs a stored
 * callback on a left click. The series and the callback are replaced together, and each paint
 * works the colour out from the series it draws, so the two agree.
 */
#include "app/ui/keywords/keyword_trend_cell.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

KeywordTrendCell::KeywordTrendCell(SeriesValues values, std::function<void()> open, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_open(std::move(open))
{
    // The margins are 3 at each side and 4 above and below, which the painter's shift in
    // paintEvent() relies on; sizeHint() repeats the sum.
    setFixedSize(lineWidth + 6, lineHeight + 8);
    setCursor(Qt::PointingHandCursor);
    new HoverHint(this, texts::currentTranslations().sheet().openChart());
}

void KeywordTrendCell::setValues(SeriesValues values, std::function<void()> open)
{
    m_values = std::move(values);
    m_open = std::move(open);
    update();
}

QColor KeywordTrendCell::colour() const
{
    std::optional<double> oldest;
    std::optional<double> newest;
    int known = 0;
    // Gaps are passed over: 12, none, 9, 7 gives oldest 12, newest 7 and known 3, so a climb.
    for (const std::optional<double> &value : m_values)
        if (value) {
            if (!oldest)
                oldest = value;
            newest = value;
            ++known;
        }
    // The count comes first, since with no known value both optionals are empty and can't be read.
    if (known < 2 || *oldest == *newest)
        return paletteTextSecondary(this);
    return *newest < *oldest ? paletteScoreHigh(this) : paletteScoreLow(this);
}

void KeywordTrendCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(3, 4);
    SparklinePainter line;
    line.values = m_values;
    line.colour = colour().rgba();
    line.paint(painter, QSizeF(lineWidth, lineHeight));
}

void KeywordTrendCell::mousePressEvent(QMouseEvent *event)
{
    // The press is the cell's own, so its release comes here and not to the line under it.
    event->accept();
}

void KeywordTrendCell::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
        m_open();
}

} // namespace quorvel
