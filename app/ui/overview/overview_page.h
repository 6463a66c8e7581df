#pragma once
// The overview tab of an open app: the period choice, visibility and places by band, what
// needs attention with a button to fix each, the keywords that dropped and climbed, the
// countries compared and the apps most often in front. One scrolling column whose
// sections are rebuilt in place whenever the figures or the page's choices change.
#include "app/keywords/overview/overview_page_controller.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class WorkspaceController;

// What the page's buttons do beyond the workspace itself.
struct OverviewPageActions
{
    // Follows the app of the card; none: the apps in front carry no button.
    std::function<void(const AppCard &)> follow;
    // Stops following it, from the card's menu.
    std::function<void(const AppCard &)> unfollow;
    // What the menus of the apps in front reach beyond the page.
    AppCardMenuServices menus;
    // Scans the open app in all its markets; none: the scan buttons stay off.
    std::function<void()> scan;
    // Whether the listing tab can be shown; "Open listing" stays off with the tooltip until then.
    bool listingTabBuilt = false;
    QString listingTabMissing;
};

class OverviewPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int movesShownFolded = 4;
    static constexpr int wideFrom = 940;
    static constexpr int panelWidth = 388;
    static constexpr int panelMargin = 16;
    static constexpr int aboveIconSide = 32;

    OverviewPage(WorkspaceController &workspace, OverviewServices services, OverviewPageActions actions,
                 QWidget *parent = nullptr);
    ~OverviewPage() override;

    OverviewPageController &controller() const { return *m_controller; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // How many times the sections were built.
    int buildCount() const { return m_builds; }
    // The floating panel of the keyword picked in a list while its row is selected, or null.
    QWidget *keywordPanel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void updatePanel();
    void layOutPanel();
    QWidget *buildPlaceholder();
    QWidget *buildStatus();
    QWidget *buildStanding();
    QWidget *buildAttention();
    QWidget *buildMoves(bool dropped);
    QWidget *buildDays();
    QWidget *buildSweetSpot();
    // Two cards side by side at flex 3 and 2 on a wide page, one above the other else.
    QWidget *pairOfCards(const QString &name, QWidget *first, QWidget *second);
    QWidget *buildCountries();
    QWidget *buildAbove();
    void runAttention(const AttentionItem &item);

    WorkspaceController &m_workspace;
    std::unique_ptr<OverviewPageController> m_controller;
    OverviewPageActions m_actions;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_panel;
    QString m_panelKey;
    // The panel's day-by-day numbers stay unread here: the keywords tab reads them.
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> m_panelHistory;
    bool m_rebuildScheduled = false;
    bool m_wide = true;
    bool m_droppedOpen = false;
    bool m_climbedOpen = false;
    int m_builds = 0;
};

} // namespace quorvel
