#pragma once

#include "app/core/records/domain_records.h"
#include "app/ui/workspace/rival_following.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace quorvel {

class ChartBoardPanel;
class ChartGroupsView;
class SegmentedChoice;
class ChartPlacesList;
class ChartsController;
class ChartsHeader;
class EmptyState;
class NoticeService;
class PillButton;
class PlaceByDayPanel;
class RivalChartsPanel;
class RivalChartsState;
class WorkspaceController;

// The charts tab of an open app. From 1040 wide: the places on the left and the board of
// the selected chart on the right, 3 : 2; narrower: one scrolling column with the board
// 560 high under the places. Without places it says why under the header, which stays
// so that a reading can be started.
class ChartsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 1040;
    static constexpr int narrowBoardHeight = 560;

    ChartsPage(WorkspaceController &workspace, std::shared_ptr<ChartsController> controller, QWidget *parent = nullptr);
    ~ChartsPage() override;

    ChartsController &controller() const { return *m_controller; }
    // How the empty page of an idea without a category saves the one chosen.
    void setAppUpdates(std::function<QCoro::Task<void>(TrackedApp)> updateApp, NoticeService *notices);
    // How a board line follows or leaves a competitor.
    void setRivalFollowing(RivalFollowing following);
    // The standings beside the competitors' for "Against competitors", and how the panel
    // opens the settings at the data sources.
    void setRivalCharts(std::shared_ptr<RivalChartsState> state, std::function<void()> openSources);
    ChartsHeader *header() const { return m_header; }
    // Null while they are not shown.
    ChartPlacesList *placesList() const { return m_places; }
    // With several markets shown, instead of the list.
    ChartGroupsView *groupsView() const { return m_groups; }
    SegmentedChoice *viewChoice() const { return m_viewChoice; }
    // Under the places for an app; an idea has none.
    PlaceByDayPanel *dayPanel() const { return m_dayPanel; }
    // Under the day panel for an app, once the page has the competitors' standings.
    RivalChartsPanel *rivalsPanel() const { return m_rivalsPanel; }
    ChartBoardPanel *boardPanel() const { return m_board; }
    EmptyState *emptyState() const { return m_empty; }
    // "Choose a category" under the empty state of an idea without one; null otherwise.
    PillButton *chooseCategoryButton() const { return m_chooseCategory; }
    bool isWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Shape { loading, empty, wide, narrow };

    Shape shapeNow() const;
    void scheduleRebuild();
    void rebuild();
    void buildEmpty();
    QWidget *framed(QWidget *content, const QString &title);
    // The places panel: the list, or with several markets the groups or the grid.
    QWidget *placesPanel();
    // The places and, for an app, the place-by-day panel, 12 apart.
    void addLeftParts(QVBoxLayout *column);
    RivalChartsPanel *rivalsPanel(const TrackedApp &app);
    void followFromBoard();

    WorkspaceController &m_workspace;
    std::shared_ptr<ChartsController> m_controller;
    QVBoxLayout *m_column;
    ChartsHeader *m_header;
    QWidget *m_body = nullptr;
    ChartPlacesList *m_places = nullptr;
    ChartGroupsView *m_groups = nullptr;
    SegmentedChoice *m_viewChoice = nullptr;
    bool m_several = false;
    PlaceByDayPanel *m_dayPanel = nullptr;
    RivalChartsPanel *m_rivalsPanel = nullptr;
    std::shared_ptr<RivalChartsState> m_rivalCharts;
    std::function<void()> m_openSources;
    ChartBoardPanel *m_board = nullptr;
    EmptyState *m_empty = nullptr;
    PillButton *m_chooseCategory = nullptr;
    std::function<QCoro::Task<void>(TrackedApp)> m_updateApp;
    NoticeService *m_notices = nullptr;
    std::optional<Shape> m_shape;
    QString m_emptyKey;
    bool m_wide = true;
    bool m_rebuildScheduled = false;
    std::optional<RivalFollowing> m_following;
};

} // namespace quorvel
