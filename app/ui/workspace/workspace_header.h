#pragma once
// The bar over an open app's tabs: the app's title button (its store and genre in the
// tooltip) with its menu, the tab strip with the offered tabs, the scan control and, under it, the bar of
// market chips with each market's keyword count when the app has more than one market. Tabs
// whose page is not built here yet are disabled, each with a tooltip saying what is missing.
// The tab strip shows every label when they fit, else only the current tab's, else icons
// only; the app's name takes what the strip leaves.
#include "app/keywords/workspace/workspace_scan_actions.h"
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/store_widgets/market_chips_bar.h"
#include "app/ui/workspace/workspace_title_menu.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QSpacerItem;

namespace quorvel {

class DraftsLanguageChips;

class WorkspaceController;
class WorkspaceScanControl;

// The tabs this page builds; the others are shown disabled.
bool workspaceTabBuilt(EWorkspaceTab tab);
// What the user misses on a tab that is not built yet.
QString missingTabText(EWorkspaceTab tab);
// The tab's label; the drafts tab of an idea is its first listing.
QString workspaceTabLabel(EWorkspaceTab tab, bool idea);
AppIcon workspaceTabIcon(EWorkspaceTab tab);
// The store's name, then " · " and the genre when the app has one; for an idea, the
// idea's store line.
QString workspaceSubtitle(const TrackedApp &app);

class WorkspaceHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 52;
    // What the bar keeps beside the tab strip and the name: the title button's icon and
    // arrow, the gaps, the scan control and the chat button.
    static constexpr int fixedRoom = 328;
    // What a narrow window takes more: the drawer button at the strip's start and its gap.
    static constexpr int narrowWindowRoom = 42;

    explicit WorkspaceHeader(WorkspaceController &controller, WorkspaceTitleServices titleServices = {},
                             WorkspaceScanServices scanServices = {}, QWidget *parent = nullptr);

    WorkspaceTitleButton *titleButton() const { return m_titleButton; }
    QLabel *titleLabel() const { return m_titleButton->nameLabel(); }
    SegmentTab *tabButton(EWorkspaceTab tab) const { return m_tabs.value(int(tab)); }
    // A page made without the overview's services keeps its overview tab off.
    void setOverviewOffered(bool offered);
    // The strip of the shown tabs; null when none are shown.
    SegmentedChoice *tabStrip() const { return m_tabStrip; }
    QList<EWorkspaceTab> shownTabs() const { return m_shownTabs; }
    WorkspaceScanControl *scanControl() const { return m_scan; }
    MarketChipsBar *marketRow() const { return m_markets; }
    MarketChip *marketChip(const QString &code) const { return m_markets->chip(code); }
    // Null while the app has one market.
    MarketChip *allMarketsChip() const
    {
        return m_markets->markets().isEmpty() ? nullptr : m_markets->allMarketsChip();
    }
    // The market row's pencil, which changes the app's countries as the title menu does.
    QWidget *editMarketsButton() const { return m_markets->trailing(); }
    // The drafts tab's market row: one chip per listing language, in place of the markets.
    DraftsLanguageChips *languageRow() const { return m_languages; }

    // In a narrow window the frame's drawer button stands at the bar's start, over the
    // page: the bar leaves it the room.
    void setNarrowWindow(bool narrow);
    bool isNarrowWindow() const { return m_narrowWindow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Makes the strip of the tabs offered anew.
    void rebuildTabStrip(const QList<EWorkspaceTab> &offered, bool idea);
    bool tabShownOn(EWorkspaceTab tab) const;
    void updateTabOffer(EWorkspaceTab tab, SegmentTab *button);
    void rebuildMarkets();
    void updateMarketCounts();
    void updateSelection();
    void updateTitle();

    WorkspaceController &m_controller;
    bool m_narrowWindow = false;
    QHBoxLayout *m_barRow = nullptr;
    QSpacerItem *m_drawerRoom = nullptr;
    WorkspaceTitleButton *m_titleButton = nullptr;
    QHBoxLayout *m_tabRow = nullptr;
    QPointer<SegmentedChoice> m_tabStrip;
    QHash<int, SegmentTab *> m_tabs;
    QList<EWorkspaceTab> m_shownTabs;
    bool m_shownForIdea = false; // the tabs' names are an idea's
    bool m_overviewOffered = true;
    WorkspaceScanControl *m_scan = nullptr;
    MarketChipsBar *m_markets = nullptr;
    DraftsLanguageChips *m_languages = nullptr;
    WorkspaceTitleServices m_titleServices;
};

} // namespace quorvel
