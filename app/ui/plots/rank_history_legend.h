#pragma once

// The legend under the rank history: one chip per series in order, wrapped in rows 6
// pixels apart both ways. Entering a chip highlights its series; leaving it clears the
// highlight only while it is still that chip's.

#include "app/ui/marks/legend_chip.h"
#include "app/ui/plots/rank_history_series.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class RankHistoryLegend : public QWidget
{
    Q_OBJECT

public:
    explicit RankHistoryLegend(QWidget *parent = nullptr);

    // Makes the chips anew. With onLegendTap the chips are tappable and tell it their index.
    void setSeries(const QList<RankHistorySeries> &series, const QString &legendHint,
                   std::function<void(int)> onLegendTap);
    void setHighlightedSeries(std::optional<int> index);
    std::optional<int> highlightedSeries() const { return m_highlighted; }
    // Called whenever hovering the chips changes the highlight.
    void setOnHighlightChanged(std::function<void(std::optional<int>)> onChanged);

    const QList<SeriesLegendChip *> &chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the chips in rows for the width (when place is set) and gives the height used.
    int arrange(int width, bool place) const;
    void chipHovered(int index, bool entered);

    QList<SeriesLegendChip *> m_chips;
    std::optional<int> m_highlighted;
    std::function<void(std::optional<int>)> m_onHighlightChanged;
};

} // namespace quorvel
