#pragma once

// The plot area of the rank history chart: paints the rank history for its own size and
// tracks the pointer, so the day under it is marked and the line under it can be tapped.

#include "app/ui/plots/rank_history_painter.h"

#include <QWidget>

#include <functional>

namespace quorvel {

struct RankHistoryInputs
{
    QStringList dayLabels;
    QStringList dayTitles;
    QList<RankHistorySeries> series;
    int maxRank = 50;
    QString unrankedText;
};

class RankHistoryPlot : public QWidget
{
    Q_OBJECT

public:
    explicit RankHistoryPlot(QWidget *parent = nullptr);

    const RankHistoryInputs &inputs() const { return m_inputs; }
    // A new series list keeps the highlight only while its index exists and, when empty,
    // forgets the pointer.
    void setInputs(RankHistoryInputs inputs);

    std::optional<QPointF> pointer() const { return m_pointer; }
    std::optional<int> highlightedSeries() const { return m_highlighted; }
    void setHighlightedSeries(std::optional<int> index);

    // Called with the index of the line a tap hits; without it lines show no click cursor.
    void setOnSeriesTap(std::function<void(int)> onSeriesTap);

    RankHistoryGeometry geometry() const;
    RankHistoryPainter painterFor(const Palette &palette) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateCursor();

    RankHistoryInputs m_inputs;
    std::optional<QPointF> m_pointer;
    std::optional<int> m_highlighted;
    std::function<void(int)> m_onSeriesTap;
};

} // namespace quorvel
