/*
 * Builds a row-wrapped set of chips and keeps one optional highlighted index in step with
 * hovering. One routine both measures and places the chips, so the height reported for a width
 * matches the layout used at that width. Highlights set from outside only update the chips, while
 * hover changes also notify the callback, which lets an owner pass a highlight in without getting
 * it echoed back.
 */
#include "app/ui/plots/rank_history_legend.h"

#include <QResizeEvent>

#include <algorithm>

namespace quorvel {

namespace {
constexpr int chipGap = 6;
}

RankHistoryLegend::RankHistoryLegend(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RankHistoryLegend::setSeries(const QList<RankHistorySeries> &series, const QString &legendHint,
                                  std::function<void(int)> onLegendTap)
{
    // Later, not now: a chip's own tap may be what hands the chart its new series.
    for (SeriesLegendChip *chip : std::as_const(m_chips)) {
        // Deferred deletion leaves the old chips alive until the event loop runs, so they are
        // hidden now to keep them from showing among the new ones.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // The highlight survives a rebuild while its index still exists; index 4 is dropped when only
    // 3 series arrive. The callback is not called for this.
    if (m_highlighted && *m_highlighted >= series.size())
        m_highlighted.reset();
    for (int i = 0; i < series.size(); ++i) {
        std::function<void()> tap;
        // Handler and index are captured by value, since the chip outlives this call. Without a
        // handler the tap stays empty.
        if (onLegendTap)
            tap = [onLegendTap, i] { onLegendTap(i); };
        auto *chip = new SeriesLegendChip(
            {series[i].label, series[i].colour.rgba()}, m_highlighted == i, legendHint, std::move(tap),
            [this, i](bool entered) { chipHovered(i, entered); }, this);
        // A child added to a parent that is already visible stays hidden until shown.
        chip->show();
        m_chips.append(chip);
    }
    // Placed right away, because new chips at an unchanged width cause no resize event.
    // updateGeometry then tells the surrounding layout that the height may differ.
    arrange(width(), true);
    updateGeometry();
}

void RankHistoryLegend::setHighlightedSeries(std::optional<int> index)
{
    m_highlighted = index;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(index == i);
}

void RankHistoryLegend::setOnHighlightChanged(std::function<void(std::optional<int>)> onChanged)
{
    m_onHighlightChanged = std::move(onChanged);
}

void RankHistoryLegend::chipHovered(int index, bool entered)
{
    if (entered)
        setHighlightedSeries(index);
    else if (m_highlighted == index)
        setHighlightedSeries(std::nullopt);
    else
        return;
    if (m_onHighlightChanged)
        m_onHighlightChanged(m_highlighted);
}

int RankHistoryLegend::arrange(int width, bool place) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (SeriesLegendChip *chip : m_chips) {
        const QSize size = chip->sizeHint();
        // A chip wraps only when its row already holds one, so a chip wider than the legend
        // doesn't leave an empty row above it. At width 200, three chips of 90 start at 0, 96 and
        // then 0 on the next row.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + chipGap;
            rowHeight = 0;
        }
        if (place)
            chip->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + chipGap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // y is the top of the last row: two rows of height 20 give 26 + 20 = 46.
    return m_chips.isEmpty() ? 0 : y + rowHeight;
}

int RankHistoryLegend::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize RankHistoryLegend::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

void RankHistoryLegend::resizeEvent(QResizeEvent *event)
{
    arrange(event->size().width(), true);
}

} // namespace quorvel
