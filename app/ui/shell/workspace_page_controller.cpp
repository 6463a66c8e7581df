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

// Holds the controller as the page's child; the page's end disposes it.
class ControllerHolder : public QObject
{
public:
    ControllerHolder(std::shared_ptr<WorkspaceController> controller, QObject *parent)
        : QObject(parent)
        , controller(std::move(controller))
    {
        setObjectName(QStringLiteral("workspace/controller"));
    }
    ~ControllerHolder() override { controller->dispose(); }

    std::shared_ptr<WorkspaceController> controller;
};

// The area's page of an app: its controller and the workspace page over it. The page goes
// before the controller it reads.
class OpenAppPage : public QWidget
{
public:
    explicit OpenAppPage() { setObjectName(QStringLiteral("openAppPage")); }
    ~OpenAppPage() override { delete m_page.data(); }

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

WorkspaceController *attachWorkspaceController(QWidget *page, ServiceContainer &services, const TrackedApp &app)
{
    if (!services.kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName))
        return nullptr;
    TrackedApp opened = app;
    auto *holder = new ControllerHolder(services.makeWith<WorkspaceController>(opened), page);
    holder->controller->setWorkspaceActive(false);
    return holder->controller.get();
}

WorkspaceController *workspaceControllerOf(const QWidget *page)
{
    if (!page)
        return nullptr;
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
    std::weak_ptr<ServiceContainer> container = services;
    page.setTabPageMaker(tab, [container, make](WorkspaceController &workspace) -> QWidget * {
        const std::shared_ptr<ServiceContainer> made = container.lock();
        return made ? make(*made, workspace) : new QWidget;
    });
}

} // namespace

WorkspaceArea::PageMaker workspacePageMaker()
{
    return [](const TrackedApp &app) -> QWidget * {
        const std::shared_ptr<ServiceContainer> services = currentServices().value();
        if (!services || !services->kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName))
            return new WorkspacePagePlaceholder(app);
        auto *page = new OpenAppPage;
        WorkspaceController *controller = attachWorkspaceController(page, *services, app);
        auto *workspacePage =
            new WorkspacePage(*controller, keywordsPageServicesOf(*services), overviewServicesOf(*services));
        offerTabPage<ListingPageController>(*workspacePage, services, EWorkspaceTab::listing, &makeListingPage);
        offerTabPage<DraftsPageController>(*workspacePage, services, EWorkspaceTab::drafts, &makeDraftsPage);
        offerTabPage<ChartsController>(*workspacePage, services, EWorkspaceTab::charts, &makeChartsPage);
        offerTabPage<RivalsPageController>(*workspacePage, services, EWorkspaceTab::rivals, &makeRivalsPage);
        offerTabPage<DirectionsPageController>(*workspacePage, services, EWorkspaceTab::directions,
                                               &makeDirectionsPage);
        page->setPage(workspacePage);
        return page;
    };
}

void followPageActivity(WorkspaceArea &area)
{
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

void followNarrowWindow(WorkspaceArea &area)
{
    const auto follow = [&area](QWidget *page) {
        if (auto *workspace = page ? page->findChild<WorkspacePage *>() : nullptr)
            workspace->header()->setNarrowWindow(area.narrow());
    };
    QObject::connect(&area, &WorkspaceArea::pageActivityChanged, &area, [follow](QWidget *page, bool active) {
        if (active)
            follow(page);
    });
    const auto followAll = [&area, follow] {
        for (const QString &id : area.pageIds())
            follow(area.pageOf(id));
    };
    QObject::connect(&area, &WorkspaceArea::narrowChanged, &area, followAll);
    followAll();
}

} // namespace quorvel
