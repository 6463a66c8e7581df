/*
 * Joins the header, the store banner and a stack of tab pages into the workspace, and gathers from
 * the service container the callbacks those parts work with. keywordsPageServicesOf fills a bundle
 * of functions, leaving one empty where the container lacks its service, and the page hands parts
 * of that bundle to the header, the keywords page and the overview. Each tab starts as an empty
 * box in the stack; showTab builds the real page the first time it is needed and keeps it. Tabs
 * other than overview and keywords get theirs from makers set from outside, and the first overview
 * may be held back until the opening tab is settled.
 */
#include "app/ui/workspace/workspace_page.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/ui/core/desktop_opener.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/numbers/number_sources.h"
#include "app/keywords/numbers/numbers_task_queue.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/workspace/workspace_use_cases.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/workspace/unconnected_store_banner.h"
#include "app/keywords/overview/overview_rows.h"
#include "app/ui/overview/overview_page.h"
#include "app/ui/workspace/rival_following.h"

#include <QPointer>
#include "app/ui/workspace/workspace_header.h"
#include "app/keywords/workspace/workspace_scan_actions.h"
#include "app/core/util/operation_error.h"

#include <QFrame>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The queue's finds, brings and scans, the AI and the modules, as far as the container has them.
void addKeywordAddingServices(ServiceContainer &services, KeywordsPageServices &made)
{
    // Copies the notices and stopTask out of made, so the caller has to set both before calling
    // this.
    KeywordAddingServices &adding = made.adding;
    adding.notices = made.notices;
    adding.stopTask = made.stopTask;
    if (services.kindOf<StartFindKeywordsTaskUseCase>()) {
        std::shared_ptr<StartFindKeywordsTaskUseCase> find = services.make<StartFindKeywordsTaskUseCase>();
        adding.queueFind = [find](const TrackedApp &app, const QStringList &markets, FindKeywordsOptions options) {
            return (*find)(app, markets, std::move(options));
        };
    }
    // One use case object serves both ways of bringing keywords, a whole market's and a chosen
    // list's; the two closures share its ownership.
    if (services.kindOf<StartBringKeywordsTaskUseCase>()) {
        std::shared_ptr<StartBringKeywordsTaskUseCase> bring = services.make<StartBringKeywordsTaskUseCase>();
        adding.queueBring = [bring](const TrackedApp &app, const QString &source, const QStringList &targets) {
            return bring->fromMarket(app, source, targets);
        };
        made.queueKeywordBring = [bring](const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                         const QStringList &targets) {
            return bring->ofKeywords(app, keywords, targets);
        };
    }
    // The settings are read at each call, so a connection added later counts without building the
    // services again.
    if (SettingsController *settings = services.find<SettingsController>())
        adding.hasSmartAi = [settings] { return hasSmartAiConnection(settings->settings().value()); };
    if (ModuleManager *modules = services.find<ModuleManager>()) {
        // The closures may outlive the module manager, so they hold it by QPointer and give an
        // empty list once it is gone.
        QPointer<ModuleManager> alive(modules);
        adding.moduleSources = [alive](EStore store) {
            return alive ? moduleSourcesOfStore(*alive, store) : std::vector<ModuleSourceChoice>{};
        };
        // The captures of a coroutine lambda live in the closure and not in the coroutine's frame,
        // so alive and settings are used up before the co_await. The query and market code come by
        // value for the same reason: the frame then owns them while the answer is awaited.
        if (SettingsStore *settings = services.find<SettingsStore>())
            made.fetchHints = [alive, settings](QString query, QString marketCode) -> QCoro::Task<QStringList> {
                if (!alive)
                    co_return QStringList();
                ResolvedSource source = SourceForMarket(*settings, *alive).resolve(marketCode, DataKind::hints);
                auto asking = hintsFromSource(std::move(source), std::move(query), std::move(marketCode));
                co_return co_await asking;
            };
    }
    if (ScanEngine *engine = services.find<ScanEngine>())
        made.queueScan = [engine](const TrackedApp &app, const std::vector<TrackedKeyword> &keywords) {
            return engine->scanKeywords(app, keywords);
        };
}

// Shares ownership of the manifest, so an entry can still be read if its module is unloaded in the
// meantime.
struct ServingNumberModule
{
    std::shared_ptr<const ModuleManifest> manifest;
    bool formulaOnly = false; // only a formula part: it works the answers out again
};

// The loaded modules that give numbers or formula results for the store, in their order.
std::vector<ServingNumberModule> numberModulesServing(const QPointer<ModuleManager> &modules, EStore store)
{
    // A module counts as formula-only for a store, not in general. One with numbers for store A
    // and a formula for A and B is listed for both, with formulaOnly false for A and true for B. A
    // module that covers the store with neither part is left out.
    std::vector<ServingNumberModule> serving;
    if (!modules)
        return serving;
    for (const auto &manifest : numberModules(*modules)) {
        const bool numbers = manifest->numbers && manifest->numbers->scope.stores.count(store) > 0;
        const bool formula = manifest->formula && manifest->formula->stores.count(store) > 0;
        if (numbers || formula)
            serving.push_back({manifest, !numbers});
    }
    return serving;
}

// The open app's scans through the scan engine; the number modules the modules offer.
void addScanControlServices(ServiceContainer &services, WorkspaceScanServices &scan)
{
    // Both closures keep a plain pointer to the engine, so it has to outlive the services made
    // here.
    if (ScanEngine *engine = services.find<ScanEngine>()) {
        scan.scanApp = [engine](const TrackedApp &app, std::optional<QStringList> markets, bool anew) {
            return engine->scanApp(app, std::move(markets), false, anew);
        };
        scan.scanNeed = [engine](const TrackedApp &app, std::optional<QStringList> markets) {
            return engine->scanNeed(app.id, std::move(markets));
        };
    }
    if (ModuleManager *modules = services.find<ModuleManager>()) {
        QPointer<ModuleManager> alive(modules);
        scan.numberModules = [alive](EStore store) {
            std::vector<ScanNumberModule> serving;
            for (const ServingNumberModule &module : numberModulesServing(alive, store))
                serving.push_back({module.manifest->id, module.manifest->name, module.formulaOnly});
            return serving;
        };
    }
    // Listing the modules and recounting are filled apart from each other: without the numbers
    // queue the list above is still there and only recountNumbers stays empty.
    if (services.kindOf<NumbersTaskQueue>()) {
        std::shared_ptr<NumbersTaskQueue> queue = services.make<NumbersTaskQueue>();
        NoticeService *notices = services.find<NoticeService>();
        scan.recountNumbers = [queue, notices](const TrackedApp &app, const ScanNumberModule &module,
                                               std::optional<QString> market) {
            // The two flags are opposites here: a module marked as formula passes true and then
            // false, any other false and then true. askModule, by contrast, passes its again flag
            // in both places.
            runNumbersForOpenApp(*queue, notices, app, module.id, module.formula, std::move(market), !module.formula);
        };
    }
}

// The numbers menu's module items: the modules serving the store, asked as numbers tasks.
void addNumberModuleServices(ServiceContainer &services, KeywordsPageServices &made)
{
    ModuleManager *modules = services.find<ModuleManager>();
    // All or nothing: modules that could not be asked are not listed, so either both functions are
    // set or neither is.
    if (!modules || !services.kindOf<NumbersTaskQueue>())
        return;
    QPointer<ModuleManager> alive(modules);
    made.numberModules = [alive](EStore store) {
        std::vector<NumberModuleEntry> serving;
        for (const ServingNumberModule &module : numberModulesServing(alive, store))
            serving.push_back(
                {module.manifest->id, module.manifest->name, module.manifest->version, module.formulaOnly});
        return serving;
    };
    std::shared_ptr<NumbersTaskQueue> queue = services.make<NumbersTaskQueue>();
    NoticeService *notices = services.find<NoticeService>();
    made.askModule = [queue, notices](const TrackedApp &app, const QString &moduleId, bool again) {
        // No market is named, in contrast to recountNumbers, which passes on the one it is given.
        runNumbersForOpenApp(*queue, notices, app, moduleId, again, std::nullopt, again);
    };
}

} // namespace

// A caller tests a function before using it, as buildOverviewPage does, because an empty one means
// the container has no such service. The order counts inside: notices and stopTask are set early,
// since the scan, rival, title and adding parts take copies of them, and a copy taken sooner would
// stay empty.
KeywordsPageServices keywordsPageServicesOf(ServiceContainer &services)
{
    KeywordsPageServices made;
    made.notices = services.find<NoticeService>();
    made.keywords = services.find<KeywordsStore>();
    // The opener is looked up at each call, so one that is set or changed later is used; with none
    // set the link is ignored.
    made.openUrl = [](const QUrl &url) {
        if (const UrlOpener &open = urlOpener())
            open(url);
    };
    if (services.kindOf<AddKeywordsUseCase>()) {
        std::shared_ptr<AddKeywordsUseCase> add = services.make<AddKeywordsUseCase>();
        made.add = [add](QString appId, QStringList phrases, QStringList markets, bool brand) {
            return (*add)(std::move(appId), std::move(phrases), std::move(markets), brand);
        };
    }
    if (SettingsController *settings = services.find<SettingsController>()) {
        // A pointer to the controller's own value and not a copy, so changes to it are seen by
        // whoever holds the bundle. It stays unset without a settings controller.
        made.filtersOpen = &settings->filtersOpen();
        if (services.kindOf<SaveFiltersOpenUseCase>()) {
            std::shared_ptr<SaveFiltersOpenUseCase> save = services.make<SaveFiltersOpenUseCase>();
            // A write that fails is told by the use case; the strip stays as the user set
            // it for this run, only the next start does not know.
            made.saveFiltersOpen = [save](bool value) { (*save)(value); };
        }
    }
    if (TaskQueue *tasks = services.find<TaskQueue>()) {
        made.stopTask = [tasks](const QString &id) { tasks->stopTask(id); };
        made.scan.stopTask = made.stopTask;
    }
    addScanControlServices(services, made.scan);
    addNumberModuleServices(services, made);
    // The rules are worked out at each call through the shared object, so the closure does not
    // hold on to an old result.
    if (services.kindOf<CurrentVerdictRules>())
        made.rules = [rules = services.make<CurrentVerdictRules>()] { return (*rules)(); };
    made.rivals.notices = made.notices;
    if (services.kindOf<AddRivalUseCase>()) {
        std::shared_ptr<AddRivalUseCase> add = services.make<AddRivalUseCase>();
        made.rivals.addRival = [add](DBRivalItem rival) { return (*add)(std::move(rival)); };
    }
    if (services.kindOf<RemoveRivalUseCase>()) {
        std::shared_ptr<RemoveRivalUseCase> remove = services.make<RemoveRivalUseCase>();
        made.rivals.removeRival = [remove](QString forAppId, QString rivalAppId) {
            return (*remove)(std::move(forAppId), std::move(rivalAppId));
        };
    }
    made.title.notices = made.notices;
    if (AppsRepository *apps = services.find<AppsRepository>())
        made.title.updateApp = [apps](TrackedApp app) { return apps->updateApp(std::move(app)); };
    if (services.kindOf<FetchMissingListingsUseCase>()) {
        std::shared_ptr<FetchMissingListingsUseCase> fetch = services.make<FetchMissingListingsUseCase>();
        made.title.fetchMissingListings = [fetch](TrackedApp app) { return (*fetch)(std::move(app)); };
    }
    addKeywordAddingServices(services, made);
    made.exchange = keywordExchangeServicesOf(services);
    return made;
}

// Without overview services the header shows the overview tab disabled, and a controller standing
// on that tab is moved to keywords.
WorkspacePage::WorkspacePage(WorkspaceController &controller, KeywordsPageServices services, QWidget *parent)
    : WorkspacePage(controller, std::move(services), std::optional<OverviewServices>(), parent)
{}

WorkspacePage::WorkspacePage(WorkspaceController &controller, KeywordsPageServices services,
                             std::optional<OverviewServices> overview, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_services(std::move(services))
    , m_overview(std::move(overview))
{
    setObjectName(QStringLiteral("workspacePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Takes the services from the member, as the parameter has already been moved from. The
    // overview is offered by default in the header, so the next line matters when the page has
    // none.
    m_header = new WorkspaceHeader(controller, m_services.title, m_services.scan, this);
    m_header->setOverviewOffered(m_overview.has_value());
    column->addWidget(m_header);
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("headerDivider"));
    divider->setFixedHeight(1);
    followFillColour(divider, PaletteRole::border);
    column->addWidget(divider);
    SettingsController *settings = controller.settingsController();
    // The banner follows the open app by itself. It gets null in place of the settings when the
    // controller has no settings controller.
    m_storeBanner = new UnconnectedStoreBanner(controller.openApp, settings ? &settings->settings() : nullptr,
                                               sourceSettingsOpener(this), this);
    column->addWidget(m_storeBanner);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);
    // One box for each tab, so that a tab's int value is its index both in the stack and in
    // m_built. This needs the enum's values to run from 0 without gaps.
    for (int i = 0; i < int(enumTable<EWorkspaceTab>().names().size()); ++i) {
        m_stack->addWidget(new QWidget(m_stack)); // an empty box until the tab is shown
        m_built.append(nullptr);
    }
    // Any change of tab ends the hold on the opening tab. The flag is cleared first, so a later
    // settled signal finds nothing to do, and the frame is let go only after the page is in place.
    connect(&controller.tab, &SharedValueBase::changed, this, [this] {
        m_openingTabHeld = false;
        showTab(m_controller.tab.value());
        m_openingFrame.reset();
    });
    // A tab without its page here opens the keywords tab instead.
    if (!hasPageOf(controller.tab.value()))
        controller.selectTab(EWorkspaceTab::keywords);
    // While the opening tab is unsettled the overview page is not built. If the controller moves
    // to keywords before settling, the handler above shows that tab and the overview is built only
    // when someone opens it.
    if (controller.tab.value() == EWorkspaceTab::overview && !controller.openingTabSettled.value()) {
        m_openingTabHeld = true;
        m_openingFrame = std::make_unique<HeldFirstFrame>();
        connect(&controller.openingTabSettled, &SharedValueBase::changed, this, &WorkspacePage::releaseOpeningTab);
        return;
    }
    showTab(controller.tab.value());
}

// Does nothing once a change of tab has ended the hold, so the settled signal cannot show a tab a
// second time. As in that handler, the page is shown before the frame is let go.
void WorkspacePage::releaseOpeningTab()
{
    if (!m_openingTabHeld)
        return;
    m_openingTabHeld = false;
    showTab(m_controller.tab.value());
    m_openingFrame.reset();
}

// Answers whether showTab can build a page, not whether one has been built; m_built tells that.
bool WorkspacePage::hasPageOf(EWorkspaceTab tab) const
{
    if (tab == EWorkspaceTab::overview)
        return m_overview.has_value();
    if (tab == EWorkspaceTab::keywords)
        return true;
    // The other tabs are made by the page makers the shell sets.
    return workspaceTabBuilt(tab) && m_makers.count(tab) > 0;
}

// Reads m_overview without a test, so it may be called only when the overview has its services;
// showTab makes sure of that through hasPageOf. An action whose service is missing stays empty.
QWidget *WorkspacePage::buildOverviewPage()
{
    OverviewPageActions actions;
    // The actions hold the controller weakly and the services by copy, so they do not depend on
    // this page being alive.
    QPointer<WorkspaceController> controller = &m_controller;
    if (m_services.rivals.addRival) {
        RivalFollowing following = m_services.rivals;
        actions.follow = [controller, following](const AppCard &card) {
            addRivalFromView(controller, following, card);
        };
    }
    if (m_services.rivals.removeRival) {
        RivalFollowing following = m_services.rivals;
        actions.unfollow = [controller, following](const AppCard &card) {
            removeRivalFromView(controller, following, card);
        };
    }
    actions.menus.notices = m_services.notices;
    if (m_services.scan.scanApp) {
        WorkspaceScanServices scan = m_services.scan;
        NoticeService *notices = m_services.notices;
        actions.scan = [controller, scan, notices] {
            if (!controller)
                return;
            // A scan that cannot start reports it by throwing. The error is turned into a notice
            // here, because Qt does not support exceptions that pass out through its event and
            // signal handling.
            try {
                scanOpenApp(*controller, scan);
            } catch (const std::exception &error) {
                if (notices)
                    notices->showError(QString::fromUtf8(error.what()));
            }
        };
    }
    actions.listingTabBuilt = workspaceTabBuilt(EWorkspaceTab::listing);
    actions.listingTabMissing = missingTabText(EWorkspaceTab::listing);
    return new OverviewPage(m_controller, *m_overview, std::move(actions));
}

// A maker set for the tab on show fills its empty box at once. If the tab's page is already built,
// the new maker does not replace it, as showTab builds each page only once.
void WorkspacePage::setTabPageMaker(EWorkspaceTab tab, TabPageMaker maker)
{
    m_makers[tab] = std::move(maker);
    if (m_controller.tab.value() == tab)
        showTab(tab);
}

// Null until the tab has been shown with a page, and also for a value outside the list, since
// value() checks the range.
QWidget *WorkspacePage::tabPage(EWorkspaceTab tab) const
{
    return m_built.value(int(tab));
}

KeywordsPage *WorkspacePage::keywordsPage() const
{
    return qobject_cast<KeywordsPage *>(tabPage(EWorkspaceTab::keywords));
}

// Safe to call again for the same tab: a built page is only brought to the front. A tab that has
// no page yet shows its empty box and is tried again at the next call.
void WorkspacePage::showTab(EWorkspaceTab tab)
{
    const int index = int(tab);
    if (!m_built.at(index) && hasPageOf(tab)) {
        QWidget *box = m_stack->widget(index);
        QWidget *page = tab == EWorkspaceTab::overview ? buildOverviewPage()
            : tab == EWorkspaceTab::keywords           ? new KeywordsPage(m_controller, m_services)
                                                       : m_makers.at(tab)(m_controller);
        // The page goes in at the box's own index and pushes the box one place up; taking the box
        // out brings the tabs behind it back to their indexes. Removing it first and adding the
        // page at the end would break the match between tab and index.
        m_stack->insertWidget(index, page);
        m_stack->removeWidget(box);
        // removeWidget leaves the box alive as a child of the stack, so it has to be deleted
        // separately.
        box->deleteLater();
        m_built[index] = page;
    }
    m_stack->setCurrentIndex(index);
}

} // namespace quorvel
