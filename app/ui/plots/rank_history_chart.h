#pragma once

// How the rank of keywords or apps moved over a run of days: the rank history plot with
// the legend of its series below it, or, without series, the empty plot under an overlay
// or the empty chart notice.

#include "app/ui/plots/rank_history_plot.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class EmptyChartNotice;
class RankHistoryLegend;

struct RankHistoryChartInputs
{
    RankHistoryInputs plot;
    QString emptyTitle;
    QString emptyText;
    // Shown centred over the empty plot; the chart takes it over.
    QWidget *emptyOverlay = nullptr;
    QString legendHint;
    std::function<void(int)> onSeriesTap;
    std::function<void(int)> onLegendTap;
};

class RankHistoryChart : public QWidget
{
    Q_OBJECT

public:
    explicit RankHistoryChart(QWidget *parent = nullptr);

    void setInputs(RankHistoryChartInputs inputs);

    RankHistoryPlot *plot() const { return m_plot; }
    RankHistoryLegend *legend() const { return m_legend; }
    QScrollArea *legendArea() const { return m_legendArea; }
    // Null until the chart first shows the notice.
    EmptyChartNotice *emptyNotice() const { return m_notice; }

    // The most height the legend may take under a chart of that height.
    static int legendHeightLimit(int height);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    RankHistoryChartInputs m_inputs;
    RankHistoryPlot *m_plot;
    RankHistoryLegend *m_legend;
    QScrollArea *m_legendArea;
    EmptyChartNotice *m_notice = nullptr;
    QPointer<QWidget> m_overlay;
};

} // namespace quorvel
