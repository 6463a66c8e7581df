/*
 * Keeps a horizontal scroll on column starts by correcting it after each change. Scroll bar
 * signals, resizes and layout requests of the content all lead to fit, which picks the stop, and
 * stopAt then sets the right margin and the scroll value. Those two steps set off the same signals
 * again, so m_fitting turns nested calls away.
 */
#include "app/ui/keywords/column_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

ColumnScrollArea::ColumnScrollArea(QWidget *parent) : QScrollArea(parent)
{
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnScrollArea::fit);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ColumnScrollArea::fit);
}

void ColumnScrollArea::setColumnEdges(std::function<QList<int>()> edges)
{
    m_edges = std::move(edges);
    if (widget())
        widget()->installEventFilter(this);
    fit();
}

void ColumnScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

bool ColumnScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit();
    return QScrollArea::eventFilter(watched, event);
}

void ColumnScrollArea::fit()
{
    if (m_fitting || !widget() || !m_edges)
        return;
    m_fitting = true;
    // The area's own width, not the viewport's: the viewport shrinks by the margin set here, and
    // measuring it would feed the result back into the next fit.
    const int full = width();
    const int content = widget()->minimumWidth();
    if (content <= full) {
        m_stop = 0;
        if (viewportMargins().right() != 0)
            setViewportMargins(0, 0, 0, 0);
        m_fitting = false;
        return;
    }
    QList<int> edges = m_edges();
    // With 0 in the list and a content wider than the area, at least one stop is found, so
    // stops.front() below is valid.
    edges << 0;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The stops: the starts up to the first from which everything left fits.
    QList<int> stops;
    // With edges 0, 100, 220, 300, 400, a content of 500 and a width of 250, the stops are 0, 100,
    // 220 and 300; from 300 on the remaining 200 fit.
    for (const int edge : std::as_const(edges)) {
        if (edge >= content)
            break;
        stops << edge;
        if (content - edge <= full)
            break;
    }
    const int asked = horizontalScrollBar()->value();
    int stop = stops.front();
    // On a tie the stop further left wins: 50 asked between 0 and 100 gives 0.
    for (const int candidate : std::as_const(stops))
        if (std::abs(candidate - asked) < std::abs(stop - asked))
            stop = candidate;
    const bool dragged = horizontalScrollBar()->isSliderDown();
    if (!dragged && stop == m_stop && asked != m_stop) {
        // A press, a key or the wheel asked for less than a column: one column that way.
        const qsizetype at = stops.indexOf(m_stop);
        if (at >= 0)
            stop = stops[std::clamp<qsizetype>(at + (asked > m_stop ? 1 : -1), 0, stops.size() - 1)];
    }
    stopAt(stop, edges, content);
    m_fitting = false;
}

void ColumnScrollArea::stopAt(int start, const QList<int> &edges, int content)
{
    m_stop = start;
    const int reach = start + width();
    int end = start;
    for (const int edge : edges)
        if (edge <= reach)
            end = std::max(end, edge);
    if (content <= reach)
        end = content;
    // The margin first: the range it leaves holds the stop.
    const int margin = reach - end;
    if (viewportMargins().right() != margin)
        setViewportMargins(0, 0, margin, 0);
    horizontalScrollBar()->setValue(start);
}

} // namespace quorvel
