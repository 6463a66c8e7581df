/*
 * Paints four small widgets: a sparkline that leaves the drawing to its painter, a tinted text
 * badge, a single grey bar and a whole table of such bars. The table works out its rows from its
 * size at each paint and keeps no state. The badge's width depends on its text, so a change of
 * text has to reach the surrounding layout too.
 */
#include "app/ui/marks/placeholders.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

SparklineBox::SparklineBox(SeriesValues values, QRgb colour, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_painter{std::move(values), colour}
{
    setFixedSize(size);
}

void SparklineBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(painter, size());
}

TagBadge::TagBadge(const QString &text, std::optional<QRgb> colour, QWidget *parent)
    : QWidget(parent)
    , m_text(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')))
    , m_colour(colour)
{
    // With a fixed policy the size hint is the badge's size, so a new text takes effect on the
    // width through updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagBadge::setLook(const QString &text, std::optional<QRgb> colour)
{
    m_text = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_colour = colour;
    updateGeometry();
    update();
}

QColor TagBadge::colour() const
{
    return m_colour ? QColor::fromRgba(*m_colour) : paletteTextSecondary(this);
}

QSize TagBadge::sizeHint() const
{
    // The 14 leaves 7 on each side of the centred text: an advance of 30.2 is rounded up to 31 and
    // gives a width of 45.
    return QSize(int(std::ceil(LogicalFont(11, 600).horizontalAdvance(m_text))) + 14, 20);
}

void TagBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour();
    // Multiplies the colour's own alpha instead of replacing it, so a half transparent colour ends
    // at 7 %.
    fill.setAlphaF(fill.alphaF() * 0.14f);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(box, fill);
    const LogicalFont font(11, 600);
    painter.setPen(colour());
    const double x = (width() - font.horizontalAdvance(m_text)) / 2;
    font.drawText(painter, QPointF(x, height() / 2.0 + font.ascent() - font.height() / 2), m_text);
}

SkeletonBar::SkeletonBar(int width, int height, QWidget *parent) : QWidget(parent)
{
    setFixedSize(std::max(0, width), std::max(0, height));
}

void SkeletonBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(box, paletteFill(this));
}

TableSkeleton::TableSkeleton(QWidget *parent) : QWidget(parent) {}

// The header, its divider and 8 of padding come off first. A height of 500 leaves 447 and gives 10
// rows; 3000 would give 70 and is capped at 60; a height too small for one row still gives 1.
int TableSkeleton::rowCount(std::optional<int> availableHeight)
{
    if (!availableHeight)
        return 10;
    // Integer division truncates towards zero, so a height below the header gives 0 here.
    const int fit = (*availableHeight - (headerHeight + 1) - 8) / rowHeight;
    return std::clamp(fit, 1, 60);
}

int TableSkeleton::startBarWidth(int row)
{
    static constexpr int widths[] = {180, 132, 210, 156, 118, 196, 142, 170};
    // The pattern repeats after 8 rows, so row 9 is 132 wide like row 1. The row must not be
    // negative, or the index would fall before the array.
    return widths[row % 8];
}

void TableSkeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bar = paletteFill(this);
    const auto drawBar = [&](double x, double y, double w, double h) {
        QPainterPath p;
        p.addRoundedRect(QRectF(x, y, w, h), 4, 4);
        painter.fillPath(p, bar);
    };
    const int w = width();
    drawBar(18, (headerHeight - 8) / 2.0, 64, 8);
    drawBar(w - 18 - 240, (headerHeight - 8) / 2.0, 240, 8);
    painter.fillRect(QRectF(0, headerHeight, w, 1), paletteBorder(this));
    // Rows begin at 49, below the divider and a gap of 4; the first row's bars are then at 49 + 16
    // = 65.
    double top = headerHeight + 1 + 4;
    for (int row = 0; row < rowCount(height()); ++row, top += rowHeight) {
        const double y = top + (rowHeight - 10) / 2.0;
        drawBar(18, y, startBarWidth(row), 10);
        double x = w - 18;
        // Placed from the right edge inwards with gaps of 28. At a width of 600 the bars start at
        // 526, 470 and 406.
        for (const int barWidth : {56, 28, 36}) {
            x -= barWidth;
            drawBar(x, y, barWidth, 10);
            x -= 28;
        }
    }
}

} // namespace quorvel
