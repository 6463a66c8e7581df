/*
 * Shows a series as a pill with a colour dot, its name and, when there is a tap action, a cross.
 * The presence of that action also decides the cursor, the width and the hint's second line.
 * Selection changes the text colour at once while the fill is animated, each step asking for a
 * repaint. The numbers in the size hint and in the painting describe the same layout and must stay
 * equal.
 */
#include "app/ui/marks/legend_chip.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

namespace {
constexpr double nameWidthLimit = 130;
const LogicalFont &nameFont()
{
    static const LogicalFont font(12, 500);
    return font;
}
} // namespace

SeriesLegendChip::SeriesLegendChip(LegendSeries series, bool selected, QString detail, std::function<void()> tapAction,
                                   std::function<void(bool)> hoverCallback, QWidget *parent)
    : QWidget(parent)
    , m_series(std::move(series))
    , m_selected(selected)
    , m_tap(std::move(tapAction))
    , m_hover(std::move(hoverCallback))
    , m_fill(0)
    , m_hint(new HoverHint(this))
{
    // The hint's second line only says what the tap does, so only a chip with a tap has it.
    m_hint->setText(m_series.name, m_tap ? detail : QString());
    setCursor(m_tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    // The first fill is set without animation, so a chip created as selected does not fade in.
    m_fill.jumpTo(fillFor(m_selected));
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRgb SeriesLegendChip::fillFor(bool selected) const
{
    // QRgb(0) has alpha 0, so an unselected chip shows what lies behind it.
    return selected ? paletteSelectedFill(this).rgba() : QRgb(0);
}

void SeriesLegendChip::setSelected(bool selected)
{
    // Setting the same state again leaves a running animation alone.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fill.animateTo(fillFor(selected));
}

QString SeriesLegendChip::shownName() const
{
    const QFontMetricsF metrics(nameFont().font());
    QString name = m_series.name;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The hint still gives the full name when it is cut here.
    return metrics.elidedText(name, Qt::ElideRight, nameWidthLimit / nameFont().scale());
}

QSize SeriesLegendChip::sizeHint() const
{
    // Inset, dot and gap take 24. A name 50 wide makes 74, then 24 more for the cross gives 98, or
    // 11 for the plain end gives 85.
    double width = 9 + 8 + 7 + std::min(nameWidthLimit, nameFont().horizontalAdvance(shownName()));
    width += m_tap ? 4 + 13 + 7 : 11;
    return QSize(int(std::ceil(width)), 24);
}

void SeriesLegendChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double radius = box.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(box, radius, radius);
    // Takes the animated value, not fillFor(), so a repaint midway shows the fill in between.
    painter.fillPath(pill, QColor::fromRgba(m_fill.current()));
    QPainterPath outline;
    outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(outline, QPen(paletteBorder(this), 1));

    const double middle = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_series.colour));
    // The dot runs from 9 to 17, which leaves 7 before the name at 24.
    painter.drawEllipse(QPointF(9 + 4, middle), 4, 4);

    const LogicalFont &font = nameFont();
    painter.setPen(m_selected ? paletteText(this) : paletteTextSecondary(this));
    const double nameLeft = 9 + 8 + 7;
    font.drawText(painter, QPointF(nameLeft, middle + font.ascent() - font.height() / 2), shownName());

    if (m_tap) {
        // The close mark: a cross in a 13 box, at the end before the trailing inset.
        const QRectF mark(box.right() - 7 - 13, middle - 6.5, 13, 13);
        // 3.5 off each side of the 13 leaves a cross 6 wide and high.
        const QRectF cross = mark.adjusted(3.5, 3.5, -3.5, -3.5);
        painter.setPen(QPen(m_selected ? paletteText(this) : paletteMuted(this), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
}

void SeriesLegendChip::enterEvent(QEnterEvent *event)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_hover)
        m_hover(true);
    QWidget::enterEvent(event);
}

void SeriesLegendChip::leaveEvent(QEvent *event)
{
    if (m_hover)
        m_hover(false);
    QWidget::leaveEvent(event);
}

void SeriesLegendChip::mouseReleaseEvent(QMouseEvent *event)
{
    // The whole chip takes the tap, not just the cross. Letting go outside the chip does nothing,
    // so a press can be taken back by dragging away.
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_tap();
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
