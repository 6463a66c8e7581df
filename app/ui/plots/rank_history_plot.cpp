/*
 * Keeps the chart's inputs, the pointer position and the highlighted series, and paints them with
 * a painter and geometry built anew for each paint. Mouse events set or clear the pointer, then
 * ask for a new cursor and a repaint. Cursor and taps are hit-tested against the geometry that
 * painting also uses, so a new widget size or new inputs need no cache cleared.
 */
#include "app/ui/plots/rank_history_plot.h"

#include "app/ui/core/theme_scope.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

RankHistoryPlot::RankHistoryPlot(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and plain hovering would
    // mark no day.
    setMouseTracking(true);
}

void RankHistoryPlot::setInputs(RankHistoryInputs inputs)
{
    m_inputs = std::move(inputs);
    // With two new series a highlight of 1 stays and one of 2 is dropped.
    if (m_highlighted && *m_highlighted >= m_inputs.series.size())
        m_highlighted.reset();
    if (m_inputs.series.isEmpty())
        m_pointer.reset();
    // Another line may now lie under a resting pointer, and no move event will report it.
    updateCursor();
    update();
}

void RankHistoryPlot::setHighlightedSeries(std::optional<int> index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    update();
}

void RankHistoryPlot::setOnSeriesTap(std::function<void(int)> onSeriesTap)
{
    m_onSeriesTap = std::move(onSeriesTap);
    updateCursor();
}

RankHistoryGeometry RankHistoryPlot::geometry() const
{
    return RankHistoryGeometry(QSizeF(size()), int(m_inputs.dayLabels.size()), m_inputs.maxRank);
}

RankHistoryPainter RankHistoryPlot::painterFor(const Palette &palette) const
{
    return RankHistoryPainter{geometry(),
                              m_inputs.dayLabels,
                              m_inputs.dayTitles,
                              m_inputs.series,
                              m_inputs.unrankedText,
                              m_pointer,
                              m_highlighted,
                              palette};
}

void RankHistoryPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painterFor(paletteOf(this)).paint(painter);
}

void RankHistoryPlot::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position();
    updateCursor();
    update();
}

void RankHistoryPlot::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending a pressed widget its mouse events, so a release may land outside; dragging
    // off the plot cancels the tap.
    if (event->button() != Qt::LeftButton || !m_onSeriesTap || !rect().contains(event->position().toPoint()))
        return;
    if (const std::optional<int> hit = geometry().seriesAt(m_inputs.series, event->position()))
        m_onSeriesTap(*hit);
}

void RankHistoryPlot::leaveEvent(QEvent *)
{
    m_pointer.reset();
    updateCursor();
    update();
}

void RankHistoryPlot::updateCursor()
{
    const bool overLine = m_onSeriesTap && m_pointer && geometry().seriesAt(m_inputs.series, *m_pointer);
    setCursor(overLine ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace quorvel
