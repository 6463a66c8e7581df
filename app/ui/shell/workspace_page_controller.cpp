/*
 * Ties app pages to workspace controllers, which can outlive the page that shows them. A keeper
 * caches controllers by app id, and a holder object among the page's children shares ownership;
 * when the page ends, the holder lets go and the keeper decides whether to dispose. The page maker
 * joins controller, workspace page and tab makers, in an order that lets a kept controller return
 * to its tab. Two follow functions then carry the area's activity and narrowness to the pages,
 * finding the controller or the workspace page among the page's children.
 */
#include "app/ui/shell/workspace_page_controller.h"

#include "app/core/services/service_container.h"
#include "app/keywords/directions/directions_rows.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/overview/overview_rows.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/rivals/rivals_page_controller.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/ui/directions/directions_panel.h"
#include "app/ui/drafts/drafts_tab.h"
#include "app/ui/listing/listing_page.h"
#include "app/ui/rivals/rivals_tab_rows.h"
#include "app/ui/shell/idea_flows.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Holds the controller as the page's child; the page's end hands it back to the keeper,
// or disposes it when the keeper is gone.
class ControllerHolder : public QObject
{
public:
    // The keeper is held weakly, so a page does not prolong its life; an empty pointer is allowed
    // and makes this holder the one that disposes.
    ControllerHolder(std::shared_ptr<WorkspaceController> controller, QString appId,
                     std::weak_ptr<WorkspaceControllerKeeper> keeper, QObject *parent)
        : QObject(parent)
        , controller(std::move(controller))
        , m_appId(std::move(appId))
        , m_keeper(std::move(keeper))
    {
        setObjectName(QStringLiteral("workspace/controller"));
    }
    ~ControllerHolder() override
    {
        if (const std::shared_ptr<WorkspaceControllerKeeper> keeper = m_keeper.lock()) {
            // The keeper counts the holders: this one lets go first.
            controller.reset();
            keeper->releasePage(m_appId);
        } else {
            // This also ends the controllers that the keeper's destructor left alone because a
            // page still held them.
            controller->dispose();
        }
    }

    std::shared_ptr<WorkspaceController> controller;

private:
    QString m_appId;
    std::weak_ptr<WorkspaceControllerKeeper> m_keeper;
};

// The area's page of an app: its controller and the workspace page over it. The page goes
// before the controller it reads.
class OpenAppPage : public QWidget
{
public:
    explicit OpenAppPage() { setObjectName(QStringLiteral("openAppPage")); }
    // Left to QObject, children are deleted in the order they were added, and the holder is added
    // before the workspace page. Deleting the page here, ahead of the base destructor, keeps its
    // controller alive until it is gone.
    ~OpenAppPage() override { delete m_page.data(); }

    // Call this once: a widget accepts a single layout. Adding the page to the layout also makes
    // it a child of this widget.
    void setPage(WorkspacePage *page)
    {
        m_page = page;
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }

private:
    QPointer<WorkspacePage> m_page;
};

// The directions tab of an idea: its panel over the run's services, a direction made an
// idea through the window's add flow.
QWidget *makeDirectionsPage(ServiceContainer &services, WorkspaceController &workspace)
{
    const KeywordsPageServices keywords = keywordsPageServicesOf(services);
    DirectionsPanelActions actions;
    actions.adding = keywords.adding;
    actions.rivals = keywords.rivals;
    actions.openAiSettings = [](QWidget *context) { openSettingsAt(context, ESettingsSection::ai); };
    // The idea comes by value, so its keyword and rival lists can be moved on into the options.
    // The shell is looked up from the pressed widget at that moment, not stored when the panel is
    // made.
    actions.makeIdea = [](QWidget *context, DirectionIdea idea) {
        AddIdeaOptions options;
        options.store = idea.store;
        options.name = idea.name;
        options.about = idea.about;
        options.category = idea.category;
        options.markets = idea.markets;
        options.keywords = std::move(idea.keywords);
        options.rivalCards = std::move(idea.rivalCards);
        addAppFlow(context, shellControllerOf(context), std::move(options));
    };
    return new DirectionsPanel(workspace, directionsPageServicesOf(services), std::move(actions));
}

} // namespace

// The list is kept as a function and asked at each release, so the decision rests on the recent
// ids of that moment.
WorkspaceControllerKeeper::WorkspaceControllerKeeper(std::function<QStringList()> recentAppIds)
    : m_recentAppIds(std::move(recentAppIds))
{}

// The loop takes references and adds no owner, so a count of 1 means the map is the sole holder.
WorkspaceControllerKeeper::~WorkspaceControllerKeeper()
{
    // A controller a page still holds is disposed by that page's end.
    for (const std::shared_ptr<WorkspaceController> &controller : std::as_const(m_kept))
        if (controller.use_count() == 1)
            controller->dispose();
}

// Gives back the kept controller of the app, or makes and keeps one. A disposed entry does not
// count and is overwritten by the insert. When a kept one is returned, the record passed in is
// used for its id alone. The result is null when the services have no such controller registered.
std::shared_ptr<WorkspaceController> WorkspaceControllerKeeper::controllerFor(ServiceContainer &services,
                                                                              const TrackedApp &app)
{
    if (const std::shared_ptr<WorkspaceController> kept = m_kept.value(app.id); kept && !kept->isDisposed())
        return kept;
    if (!services.kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName))
        return nullptr;
    TrackedApp opened = app;
    std::shared_ptr<WorkspaceController> made = services.makeWith<WorkspaceController>(opened);
    m_kept.insert(app.id, made);
    return made;
}

void WorkspaceControllerKeeper::releasePage(const QString &appId)
{
    // This copy and the map's entry make a count of 2, so a page still holding the controller
    // brings it to 3. The sum works only because the ending holder resets its own pointer before
    // it calls.
    const std::shared_ptr<WorkspaceController> kept = m_kept.value(appId);
    if (!kept)
        return;
    // Another page still holds it (the new one is made before the old one goes).
    if (kept.use_count() > 2)
        return;
    // An app still in the recent list keeps its controller without a page, so a page made later
    // finds the same state. Without a list function the last release disposes it.
    if (m_recentAppIds && m_recentAppIds().contains(appId))
        return;
    // The local copy keeps the object alive through dispose after the map has let go.
    m_kept.remove(appId);
    kept->dispose();
}

// The returned pointer is not the caller's to delete: the holder, a child of the page, shares in
// owning it. Without a keeper the holder has a controller of its own and disposes it when the page
// ends.
WorkspaceController *attachWorkspaceController(QWidget *page, ServiceContainer &services, const TrackedApp &app,
                                               const std::shared_ptr<WorkspaceControllerKeeper> &keeper)
{
    std::shared_ptr<WorkspaceController> controller;
    if (keeper) {
        controller = keeper->controllerFor(services, app);
    } else if (services.kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName)) {
        TrackedApp opened = app;
        controller = services.makeWith<WorkspaceController>(opened);
    }
    if (!controller)
        return nullptr;
    auto *holder = new ControllerHolder(std::move(controller), app.id, keeper, page);
    // A kept controller may still be active from its former page, so it starts inactive here and
    // waits for the area to report the page as shown.
    holder->controller->setWorkspaceActive(false);
    return holder->controller.get();
}

// The result is null for a null page and for a placeholder, which has no holder.
WorkspaceController *workspaceControllerOf(const QWidget *page)
{
    if (!page)
        return nullptr;
    // The holder class declares no Q_OBJECT, so qobject_cast and findChild cannot single it out;
    // dynamic_cast over the direct children can.
    for (QObject *child : page->children())
        if (auto *holder = dynamic_cast<ControllerHolder *>(child))
            return holder->controller.get();
    return nullptr;
}

namespace {

// A tab whose controller the services offer gets its page, made when it is first shown.
template <class Controller>
void offerTabPage(WorkspacePage &page, const std::shared_ptr<ServiceContainer> &services, EWorkspaceTab tab,
                  QWidget *(*make)(ServiceContainer &, WorkspaceController &))
{
    if (!services->kindOf<Controller>(ServiceContainer::parameterInstanceName))
        return;
    // The maker is stored in the page, so a strong pointer would keep the services alive as long
    // as the page. If they are gone when the tab is first shown, the tab gets an empty widget
    // instead of null.
    std::weak_ptr<ServiceContainer> container = services;
    page.setTabPageMaker(tab, [container, make](WorkspaceController &workspace) -> QWidget * {
        const std::shared_ptr<ServiceContainer> made = container.lock();
        return made ? make(*made, workspace) : new QWidget;
    });
}

} // namespace

WorkspaceArea::PageMaker workspacePageMaker(std::shared_ptr<WorkspaceControllerKeeper> keeper)
{
    // The maker owns the keeper jointly, while the holders on the pages refer to it weakly. The
    // services are read anew for each page, so a page made after a change of services uses the new
    // ones.
    return [keeper](const TrackedApp &app) -> QWidget * {
        const std::shared_ptr<ServiceContainer> services = currentServices().value();
        if (!services || !services->kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName))
            return new WorkspacePagePlaceholder(app);
        auto *page = new OpenAppPage;
        // The controller is attached first because the workspace page takes it by reference.
        WorkspaceController *controller = attachWorkspaceController(page, *services, app, keeper);
        // A kept controller may be on a tab whose maker is given only below: the page
        // falls back to the keywords until then, and goes back to that tab after.
        const EWorkspaceTab wasOn = controller->tab.value();
        auto *workspacePage =
            new WorkspacePage(*controller, keywordsPageServicesOf(*services), overviewServicesOf(*services));
        offerTabPage<ListingPageController>(*workspacePage, services, EWorkspaceTab::listing, &makeListingPage);
        offerTabPage<DraftsPageController>(*workspacePage, services, EWorkspaceTab::drafts, &makeDraftsPage);
        offerTabPage<ChartsController>(*workspacePage, services, EWorkspaceTab::charts, &makeChartsPage);
        offerTabPage<RivalsPageController>(*workspacePage, services, EWorkspaceTab::rivals, &makeRivalsPage);
        offerTabPage<DirectionsPageController>(*workspacePage, services, EWorkspaceTab::directions,
                                               &makeDirectionsPage);
        // For a kept controller left on charts, wasOn is charts while the new page may have moved
        // it to the keywords. It goes back only if charts is offered again by now; otherwise the
        // fallback stays.
        if (controller->tab.value() != wasOn && controller->offeredTabs().contains(wasOn))
            controller->selectTab(wasOn);
        page->setPage(workspacePage);
        return page;
    };
}

void followPageActivity(WorkspaceArea &area)
{
    // Placeholder pages have no controller and are passed over.
    const auto follow = [](QWidget *page, bool active) {
        if (WorkspaceController *controller = workspaceControllerOf(page))
            controller->setWorkspaceActive(active);
    };
    QObject::connect(&area, &WorkspaceArea::pageActivityChanged, &area, follow);
    // An area made while an app is open has shown its page already.
    for (const QString &id : area.pageIds())
        if (QWidget *page = area.pageOf(id))
            follow(page, page->property("active").toBool());
}

// A page made after the last narrowChanged has not heard of the width, so the state is applied
// again whenever a page becomes active. The area is both captured by reference and the context of
// the connections, so they end with it.
void followNarrowWindow(WorkspaceArea &area)
{
    const auto follow = [&area](QWidget *page) {
        // The workspace page lies inside the area's page and is searched for by type; a
        // placeholder has none and is skipped.
        if (auto *workspace = page ? page->findChild<WorkspacePage *>() : nullptr)
            workspace->header()->setNarrowWindow(area.narrow());
    };
    QObject::connect(&area, &WorkspaceArea::pageActivityChanged, &area, [follow](QWidget *page, bool active) {
        if (active)
            follow(page);
    });
    // This reaches hidden pages as well, so their headers are already right when they are shown.
    const auto followAll = [&area, follow] {
        for (const QString &id : area.pageIds())
            follow(area.pageOf(id));
    };
    QObject::connect(&area, &WorkspaceArea::narrowChanged, &area, followAll);
    // Pages made before this call get the present state at once, without waiting for a change.
    followAll();
}

} // namespace quorvel
