#pragma once

#include "app/ui/charts/rival_charts_table.h"
#include "app/ui/workspace/rival_following.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class NoRivalsNote;
class PillButton;

// "Against competitors": the table of the open app beside its followed competitors in
// the charts of its categories; without competitors the note with apps to follow, while
// the standings load a strip with a ring, and without any standing a note that says why
// with the way to read the charts. Nothing for an idea.
class RivalChartsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int loadingHeight = 56;

    struct Options
    {
        bool showHeading = true;
        std::optional<int> labelColumnWidth;
        std::function<void(const ChartRef &)> onSelectChart;
        // Queues the open app's charts task.
        std::function<void()> readCharts;
        std::function<void()> openSources;
        RivalFollowing following;
        // Instead of following's, when given: how a head's menu follows and leaves an app.
        std::function<void(const AppCard &)> follow;
        std::function<void(const AppCard &)> unfollow;
    };

    RivalChartsPanel(WorkspaceController &workspace, RivalChartsState &state, Options options,
                     QWidget *parent = nullptr);

    // What the page shows: its period, the chart selected, all markets or one.
    void setPeriod(int days);
    void setSelectedChart(const std::optional<ChartRef> &chart);
    void setAllMarkets(bool all);

    RivalChartsState &state() const { return m_state; }
    // Null while not shown.
    RivalChartsTable *table() const { return m_table; }
    NoRivalsNote *noRivalsNote() const { return m_noRivals; }
    QLabel *emptyNote() const { return m_emptyNote; }
    PillButton *emptyAction() const { return m_emptyAction; }
    QWidget *loadingStrip() const { return m_loading; }

private:
    void scheduleRebuild();
    void rebuild();
    std::vector<RivalRecord> rivalColumns() const;

    WorkspaceController &m_workspace;
    RivalChartsState &m_state;
    Options m_options;
    int m_period = 0;
    std::optional<ChartRef> m_selected;
    bool m_allMarkets = false;
    QVBoxLayout *m_column;
    QWidget *m_heading = nullptr;
    QWidget *m_body = nullptr;
    RivalChartsTable *m_table = nullptr;
    NoRivalsNote *m_noRivals = nullptr;
    QLabel *m_emptyNote = nullptr;
    PillButton *m_emptyAction = nullptr;
    QWidget *m_loading = nullptr;
    bool m_rebuildScheduled = false;
};

} // namespace quorvel
