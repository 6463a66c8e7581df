/*
 * Combines the rank plot, its scrolling legend and two kinds of empty state in one widget.
 * setInputs hands the data to plot and legend, then arrange picks one of three layouts: plot with
 * legend, empty plot under an overlay, or a notice. Resizing runs arrange again, so visibility and
 * positions are decided in that one place. Hovering a legend chip sets the highlight in the plot
 * through a callback.
 */
#include "app/ui/plots/rank_history_chart.h"

#include "app/ui/marks/empty_states.h"
#include "app/ui/plots/rank_history_legend.h"

#include <QScrollArea>

#include <algorithm>

namespace quorvel {

namespace {
constexpr int legendGap = 8;
constexpr int legendIndent = 40; // the chips start under the plot area, past the rank labels
} // namespace

RankHistoryChart::RankHistoryChart(QWidget *parent)
    : QWidget(parent)
    , m_plot(new RankHistoryPlot(this))
    , m_legend(new RankHistoryLegend)
    , m_legendArea(new QScrollArea(this))
{
    // The scroll area takes ownership of the legend, which was created without a parent.
    m_legendArea->setWidget(m_legend);
    // setWidget turns the widget's fill on; the chips lie on whatever holds the chart.
    m_legend->setAutoFillBackground(false);
    // Lets the area fit the legend to the viewport width, so the chips wrap there and any excess
    // height scrolls.
    m_legendArea->setWidgetResizable(true);
    m_legendArea->setFrameShape(QFrame::NoFrame);
    m_legendArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legendArea->setAutoFillBackground(false);
    m_legendArea->viewport()->setAutoFillBackground(false);
    m_legend->setOnHighlightChanged([this](std::optional<int> index) { m_plot->setHighlightedSeries(index); });
}

int RankHistoryChart::legendHeightLimit(int height)
{
    // Leaves the plot 100 pixels after the gap of 8 where it can: a height of 300 allows 192. At
    // 120 the legend still gets 24, and at 20 only 12.
    return std::max(0, std::min(height - 8, std::max(height - 108, 24)));
}

void RankHistoryChart::setInputs(RankHistoryChartInputs inputs)
{
    // An overlay passed in again is kept; a different one, or null, replaces it. Deletion is
    // deferred, so a call from inside the old overlay's own event handling doesn't destroy it
    // midway.
    if (m_overlay && m_overlay != inputs.emptyOverlay)
        m_overlay->deleteLater();
    m_inputs = std::move(inputs);
    m_overlay = m_inputs.emptyOverlay;
    if (m_overlay)
        m_overlay->setParent(this);

    m_plot->setInputs(m_inputs.plot);
    m_plot->setOnSeriesTap(m_inputs.onSeriesTap);
    m_legend->setSeries(m_inputs.plot.series, m_inputs.legendHint, m_inputs.onLegendTap);
    // Must follow both calls above: the plot has its new inputs and the chips exist, so the legend
    // can take over the plot's highlight. This setter doesn't call back, so no loop arises.
    m_legend->setHighlightedSeries(m_plot->highlightedSeries());
    // The notice gets its texts only on construction, so it is dropped here and arrange makes a
    // new one when needed.
    if (m_notice) {
        m_notice->deleteLater();
        m_notice = nullptr;
    }
    arrange();
}

void RankHistoryChart::resizeEvent(QResizeEvent *)
{
    arrange();
}

void RankHistoryChart::arrange()
{
    const int w = width();
    const int h = height();
    const bool hasSeries = !m_inputs.plot.series.isEmpty();
    // The overlay needs day labels to lie over; without them the notice is shown even if an
    // overlay was given.
    const bool emptyPlot = !hasSeries && m_overlay && !m_inputs.plot.dayLabels.isEmpty();

    m_plot->setVisible(hasSeries || emptyPlot);
    m_legendArea->setVisible(hasSeries);
    if (m_overlay)
        m_overlay->setVisible(emptyPlot);

    if (hasSeries) {
        const int legendWidth = std::max(w - legendIndent, 0);
        // With a height of 300 and chips needing 50, the plot gets 242 and the legend starts at
        // 250. Chips needing more than the limit scroll.
        const int legendHeight = std::min(m_legend->heightForWidth(legendWidth), legendHeightLimit(h));
        const int plotHeight = std::max(h - legendGap - legendHeight, 0);
        m_plot->setGeometry(0, 0, w, plotHeight);
        m_legendArea->setGeometry(legendIndent, plotHeight + legendGap, legendWidth, legendHeight);
    } else if (emptyPlot) {
        m_plot->setGeometry(0, 0, w, h);
        // QRect built from two points includes both corners, and the max calls keep the area from
        // turning inside out in a tiny chart.
        const QRect free(QPoint(40, 10), QPoint(std::max(w - 14, 40), std::max(h - 52, 10)));
        QRect overlay(QPoint(), m_overlay->sizeHint().boundedTo(free.size()));
        overlay.moveCenter(free.center());
        m_overlay->setGeometry(overlay);
        // The plot is a sibling covering the same area, so the overlay has to be lifted above it.
        m_overlay->raise();
    } else {
        if (!m_notice) {
            m_notice = new EmptyChartNotice(m_inputs.emptyTitle, m_inputs.emptyText, this);
            m_notice->show();
        }
        m_notice->setGeometry(0, 0, w, h);
    }
    // A notice made earlier is hidden, not deleted, when a resize finds another layout in use.
    if (m_notice)
        m_notice->setVisible(!hasSeries && !emptyPlot);
}

} // namespace quorvel
