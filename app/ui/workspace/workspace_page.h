#pragma once
// The page of one open app: the header with its tabs and market chips over a stack of the
// tabs' pages. A tab's page is built the first time the tab is shown and then kept, with
// its state, while the page lives; tabs not built here yet stay disabled.
#include "app/core/startup/first_frame_gate.h"
#include "app/keywords/overview/overview_page_controller.h"
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/ui/workspace/keywords_page.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QStackedWidget;

namespace quorvel {

class ServiceContainer;
class UnconnectedStoreBanner;
class WorkspaceHeader;

// What the keywords page takes from the services of the run.
KeywordsPageServices keywordsPageServicesOf(ServiceContainer &services);

class WorkspacePage : public QWidget
{
    Q_OBJECT
public:
    WorkspacePage(WorkspaceController &controller, KeywordsPageServices services, QWidget *parent = nullptr);
    // With the overview tab (which an opened app lands on) when its services are given;
    // without them the page has the keywords tab alone.
    WorkspacePage(WorkspaceController &controller, KeywordsPageServices services,
                  std::optional<OverviewServices> overview, QWidget *parent = nullptr);

    WorkspaceController &controller() const { return m_controller; }
    WorkspaceHeader *header() const { return m_header; }
    // Shown while no module reads the app's store.
    UnconnectedStoreBanner *storeBanner() const { return m_storeBanner; }
    QStackedWidget *tabStack() const { return m_stack; }
    // The page of the tab, or null while the tab was never shown.
    QWidget *tabPage(EWorkspaceTab tab) const;
    KeywordsPage *keywordsPage() const;
    // Makes the page of a tab other than the keywords one the first time it is shown; a
    // tab without a maker shows an empty box.
    using TabPageMaker = std::function<QWidget *(WorkspaceController &)>;
    void setTabPageMaker(EWorkspaceTab tab, TabPageMaker maker);

private:
    void showTab(EWorkspaceTab tab);
    void releaseOpeningTab();
    bool hasPageOf(EWorkspaceTab tab) const;
    QWidget *buildOverviewPage();

    WorkspaceController &m_controller;
    KeywordsPageServices m_services;
    std::optional<OverviewServices> m_overview;
    WorkspaceHeader *m_header = nullptr;
    UnconnectedStoreBanner *m_storeBanner = nullptr;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_built; // per tab, null until shown
    std::map<EWorkspaceTab, TabPageMaker> m_makers;
    // While the opening's tab is not chosen yet, the overview is not made: an app without
    // keywords turns to the keywords tab, and the overview's cards would only flash by.
    bool m_openingTabHeld = false;
    // Meanwhile the window's first paint waits too: it would show an empty box where the
    // tab comes a few milliseconds later.
    std::unique_ptr<HeldFirstFrame> m_openingFrame;
};

} // namespace quorvel
