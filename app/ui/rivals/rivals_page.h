#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class PillButton;
class RivalChartsPanel;
class RivalChartsState;
class RivalCard;
class RivalRankTable;
class RivalsPageController;
class WorkspaceController;

// The competitors tab: the followed competitors and those often above the app as cards,
// and for an app the followed ones compared keyword by keyword. From 1344 wide the two
// columns stand side by side; narrower they stack.
class RivalsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 1344;
    static constexpr int ideaListFrom = 1200;

    RivalsPage(WorkspaceController &workspace, std::shared_ptr<RivalsPageController> controller,
               QWidget *parent = nullptr);
    ~RivalsPage() override;

    RivalsPageController &controller() const { return *m_controller; }
    // The standings beside the competitors' for the comparison in the charts, and how its
    // note opens the settings at the data sources.
    void setRivalCharts(std::shared_ptr<RivalChartsState> state, std::function<void()> openSources);
    QList<RivalCard *> followedCards() const { return m_followed; }
    QList<RivalCard *> suggestedCards() const { return m_suggested; }
    // Null where not shown.
    RivalRankTable *keywordTable() const { return m_table; }
    QLabel *shownCount() const { return m_count; }
    PillButton *showAllButton() const { return m_showAll; }
    QWidget *listColumn() const { return m_list; }
    QWidget *comparisonColumn() const { return m_comparison; }
    RivalChartsPanel *chartsPanel() const { return m_chartsPanel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildList();
    QWidget *buildComparison();
    QCoro::Task<void> addByPicking();

    WorkspaceController &m_workspace;
    std::shared_ptr<RivalsPageController> m_controller;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_comparison = nullptr;
    QList<RivalCard *> m_followed;
    QList<RivalCard *> m_suggested;
    RivalRankTable *m_table = nullptr;
    RivalChartsPanel *m_chartsPanel = nullptr;
    std::shared_ptr<RivalChartsState> m_rivalCharts;
    std::function<void()> m_openSources;
    QLabel *m_count = nullptr;
    PillButton *m_showAll = nullptr;
    int m_shape = -1;
    bool m_rebuildScheduled = false;
};

} // namespace quorvel
