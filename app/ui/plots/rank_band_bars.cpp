/*
 * Keeps the inputs, the pointer position and three values derived from the columns: totals, axis
 * and label gutter. setInputs refreshes those three together, and geometry() combines them with
 * the current width, so painting, hovering and clicking agree on where a column is. The hovered
 * column is not stored but looked up from the pointer when needed.
 */
#include "app/ui/plots/rank_band_bars.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/plot_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel {

RankBandBars::RankBandBars(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(RankBandBarsGeometry::height));
    // Gives the totals, axis and gutter their values for an empty chart before the first paint.
    setInputs({});
}

void RankBandBars::setInputs(RankBandBarsInputs inputs)
{
    m_inputs = std::move(inputs);
    m_totals = rankBandTotals(m_inputs.columns, m_inputs.bandColours.size());
    // The axis depends on the totals and the gutter on the axis, so this order matters. An empty
    // list has no largest element to read, hence the 0.
    m_axis = rankBandAxisFor(m_totals.isEmpty() ? 0 : *std::max_element(m_totals.begin(), m_totals.end()));
    m_labelGutter = layoutPlotLabel(QString::number(m_axis.top()), QColor(0, 0, 0)).width();
    // New columns can change what lies under a resting pointer, with no move event to update the
    // cursor.
    setCursor(hoveredColumn() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

std::optional<int> RankBandBars::hoveredColumn() const
{
    return m_pointer ? geometry().columnAt(*m_pointer) : std::nullopt;
}

double RankBandBars::labelGutter() const
{
    return m_labelGutter;
}

RankBandBarsGeometry RankBandBars::geometry() const
{
    return RankBandBarsGeometry{QSizeF(width(), RankBandBarsGeometry::height), m_totals, m_axis, m_labelGutter};
}

RankBandBarsPainter RankBandBars::painterFor(const Palette &palette) const
{
    return RankBandBarsPainter{geometry(),         m_inputs.columns,   m_inputs.bandColours, m_inputs.bandLabels,
                               m_inputs.dayLabels, m_inputs.dayTitles, hoveredColumn(),      palette};
}

QSize RankBandBars::sizeHint() const
{
    return {300, int(RankBandBarsGeometry::height)};
}

void RankBandBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painterFor(paletteOf(this)).paint(painter);
}

void RankBandBars::mouseMoveEvent(QMouseEvent *event)
{
    movePointer(event->position());
}

void RankBandBars::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_inputs.onDayTap)
        return;
    if (const std::optional<int> day = geometry().columnAt(event->position()))
        m_inputs.onDayTap(*day);
}

void RankBandBars::leaveEvent(QEvent *)
{
    movePointer(std::nullopt);
}

void RankBandBars::movePointer(std::optional<QPointF> position)
{
    const RankBandBarsGeometry g = geometry();
    const std::optional<int> before = m_pointer ? g.columnAt(*m_pointer) : std::nullopt;
    const std::optional<int> after = position ? g.columnAt(*position) : std::nullopt;
    // Stored even when the column stays the same, so later lookups use the latest position.
    m_pointer = position;
    if (before == after)
        return;
    setCursor(after ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString rankBandDayLabel(const QString &dayKey)
{
    bool ok = false;
    // The day starts at the ninth character: "2000-03-07" gives "07" and so "7". A shorter key
    // leaves nothing to convert and gives an empty label.
    const int day = dayKey.mid(8).toInt(&ok);
    return ok ? QString::number(day) : QString();
}

} // namespace quorvel
