#pragma once

#include "app/keywords/charts/chart_day_series.h"
#include "app/keywords/charts/chart_rows.h"
#include "app/ui/plots/rank_history_plot.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class ChartsController;
class DropdownPill;
class MarketLabel;
class PillButton;
class RankHistoryChart;

// The lowest place the day chart's scale shows: the first of 10, 25, 50, 100 and 200 that
// holds every line's largest place, else 200.
int dayChartScaleEnd(const std::vector<ChartDayLine> &lines);
// The day chart's days, lines in their colours and scale.
RankHistoryInputs dayChartInputs(const ChartDaySeries &series, const Palette &palette);
// "Top free · Health & Fitness"-like label of a category and kind, in the store's names.
QString chartGroupLabel(EStore store, const ChartGroupKey &group);
// The picker's entry text: the group's label and its best place, with several markets
// the flag of that place's market; "out" without a place.
QString chartPickerEntryText(EStore store, const ChartRowGroup &group, bool severalMarkets);

// Shown over the empty day chart when no line has a place: whom the chart never listed,
// and where the app stands elsewhere with a button that shows that chart.
class NoLineMessage : public QWidget
{
    Q_OBJECT
public:
    NoLineMessage(ChartsController &controller, bool severalMarkets, bool competitorNever, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    // Null when the app is in no other chart.
    PillButton *showButton() const { return m_show; }

private:
    QLabel *m_title;
    QLabel *m_detail;
    PillButton *m_show = nullptr;
};

// The selected chart day by day over 30 days: a line per market with several markets
// shown, else for the app and the competitors followed; who was never in it underneath.
class PlaceByDayPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int chartHeight = 280;

    explicit PlaceByDayPanel(ChartsController &controller, QWidget *parent = nullptr);

    RankHistoryChart *chart() const { return m_chart; }
    // Null without a selected chart.
    DropdownPill *picker() const { return m_picker; }
    MarketLabel *marketLabel() const { return m_market; }
    QLabel *leadLine() const { return m_lead; }
    // Null when everyone was in the chart.
    QWidget *neverList() const { return m_never; }
    // The text of the never list with one market; empty with several (they are chips).
    QString neverText() const;
    NoLineMessage *noLineMessage() const { return m_noLine; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void refreshTitleRow();
    void refreshNever();

    ChartsController &m_controller;
    QHBoxLayout *m_titleRow;
    QVBoxLayout *m_column;
    QLabel *m_lead;
    RankHistoryChart *m_chart;
    DropdownPill *m_picker = nullptr;
    MarketLabel *m_market = nullptr;
    QWidget *m_never = nullptr;
    QLabel *m_neverLabel = nullptr;
    QPointer<NoLineMessage> m_noLine; // the chart owns it
    bool m_refreshScheduled = false;
};

} // namespace quorvel
