/*
 * Takes a new idea from the dialog to queued work as a chain of coroutines: addAppFlow asks,
 * ideaDraftOf shapes the answer, createIdeaAndOpen stores and opens the idea, and startIdeaWork
 * settles the AI question and queues the search. What the chain needs from the service container
 * comes in as small structs of callbacks and references. The widget and the shell can go away
 * during a wait, so the flows hold them in QPointers and look again afterwards. An idea already
 * created stays when a later step ends the flow.
 */
#include "app/ui/shell/idea_flows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/apps_repository.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/ideas/store_categories.h"
#include "app/keywords/scans/first_work.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/store_sources.h"

#include <QPointer>

namespace quorvel {

// A category of blanks counts as none, so an idea whose list holds just " " still has the AI
// choose one.
IdeaShapeAsk ideaShapeAskFor(const TrackedApp &idea, bool nameGiven)
{
    const bool hasCategory = std::any_of(idea.categories.begin(), idea.categories.end(),
                                         [](const QString &category) { return !category.trimmed().isEmpty(); });
    return IdeaShapeAsk{.chooseCategory = !hasCategory, .nameIt = !nameGiven};
}

IdeaWorkSteps ideaWorkStepsOf(QWidget *context)
{
    // With no service scope above the widget the steps go back empty, and startIdeaWork then ends
    // without asking or queueing.
    IdeaWorkSteps steps;
    if (!context || !ServiceScope::nearest(context))
        return steps;
    QPointer<QWidget> at(context);
    // Reads the settings at each call, so an AI set up after the steps were made is seen. A widget
    // that is gone counts as not ready.
    steps.aiReady = [at] { return at && isAiReadyFor(settingsControllerOf(at).settings().value(), AiPurpose::smart); };
    ServiceContainer &container = serviceContainerOf(context);
    std::shared_ptr<KeywordsAndScanRequester> requester;
    try {
        if (container.kindOf<KeywordsAndScanRequester>())
            requester = container.make<KeywordsAndScanRequester>();
    } catch (const ServiceContainerError &) {
        // The keyword finder is not there (a build without it): no first work.
    }
    // Looked up apart from the requester: a missing shaper costs the idea its AI naming and
    // filing, while a missing requester leaves queueWork empty and so ends the first work.
    std::shared_ptr<StartShapeIdeaTaskUseCase> shaper;
    try {
        if (container.kindOf<StartShapeIdeaTaskUseCase>())
            shaper = container.make<StartShapeIdeaTaskUseCase>();
    } catch (const ServiceContainerError &) {
        // No AI layer in this build: the idea keeps the name and category it was given.
    }
    if (requester) {
        NoticeService *notices = container.find<NoticeService>();
        // The lambda shares ownership of the requester and the shaper, so they last as long as the
        // steps do. The notice service is a bare pointer and has to outlive them; when it was not
        // found, nothing is queued.
        steps.queueWork = [at, requester, shaper, notices, aiReady = steps.aiReady](
                              const TrackedApp &idea, IdeaShapeAsk ask, std::optional<IdeaBasedOn> source) {
            KeywordsAndScanRequest request;
            request.app = idea;
            request.markets = idea.markets;
            // Brands of neither kind: an idea has no name of its own in the stores yet.
            request.find.brands = BrandKeep{false, false};
            // Once the widget is gone there are no texts to name the categories with, so the
            // shaping is left out while the search and scan are still queued.
            if (shaper && at) {
                IdeaShapeRequest shaping;
                shaping.nameIt = ask.nameIt;
                // The category list stays empty unless a choice is asked for, which is how a
                // request for just a name looks.
                if (ask.chooseCategory)
                    shaping.categories = storeCategories(idea.store, texts::uiTextsOf(at));
                ShapeIdeaOptions options;
                options.sourceAppName = source ? source->name : QString();
                // Called at the request's shaping step; the shaper itself queues nothing
                // when nothing is asked or no AI serves smart work.
                request.shapeIdea = [shaper, idea, shaping, options, aiReady] {
                    (*shaper)(idea, shaping, aiReady(), options);
                };
            }
            if (notices)
                queueFirstWork(*notices, *requester, std::move(request));
        };
    }
    ModuleManager *modules = container.find<ModuleManager>();
    // The source roles are read when the question is put, so the dialog's hint about a keyword
    // source follows the current settings. Without a module manager it is told there is none.
    steps.askWithoutAi = [modules](QWidget *at, EStore store) -> QCoro::Task<std::optional<bool>> {
        const bool hints =
            modules && storeHasHintsSource(*modules, settingsControllerOf(at).settings().value().sourceRoles, store);
        auto asking = showNoAiDialog(at, store, hints, false);
        co_return co_await asking;
    };
    steps.openAiSettings = [](QWidget *at) { openSettingsAt(at, ESettingsSection::ai); };
    return steps;
}

// All four services are needed; one missing gives none, and addAppFlow then ends before anything
// is created. The stores are held by reference, so the result must not outlive the container.
std::optional<IdeaMaking> ideaMakingOf(QWidget *context)
{
    if (!context || !ServiceScope::nearest(context))
        return std::nullopt;
    ServiceContainer &container = serviceContainerOf(context);
    AppsRepository *apps = container.find<AppsRepository>();
    KeywordsStore *keywords = container.find<KeywordsStore>();
    RivalsStore *rivals = container.find<RivalsStore>();
    SettingsController *settings = container.find<SettingsController>();
    if (!apps || !keywords || !rivals || !settings)
        return std::nullopt;
    return IdeaMaking{IdeaStores{*apps, *keywords, *rivals}, settings->settings().value().starterMarkets};
}

// The result tells whether the idea was created, not whether it was opened: none means a null
// shell or a failure.
QCoro::Task<std::optional<TrackedApp>> createIdeaAndOpen(ShellController *shell, IdeaMaking making, IdeaDraft draft)
{
    if (!shell)
        co_return std::nullopt;
    QPointer<ShellController> controller(shell);
    try {
        auto creating = createIdea(making.stores, std::move(draft), making.starterMarkets);
        TrackedApp idea = co_await creating;
        // The shell may have closed while the idea was being stored. The idea exists by now, so it
        // is still returned, just not opened.
        if (!controller || controller->isDisposed())
            co_return idea;
        // The sidebar lists it at its next reload; the open id holds until then.
        controller->openTrackedApp(idea.id);
        co_return idea;
    } catch (const std::exception &error) {
        // The controller is checked again because the exception may arrive after a wait in which
        // it went away.
        if (controller && !controller->isDisposed() && controller->services().notices)
            controller->services().notices->showErrorNotice(QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

IdeaDraft ideaDraftOf(const IdeaDialogResult &result, const AddIdeaOptions &options)
{
    // No preset store counts as the same store. With a preset store and another one chosen in the
    // dialog, the keywords and rival cards are dropped, as they belong to the preset store.
    const bool sameStore = !options.store || *options.store == result.store;
    IdeaDraft draft;
    draft.name = result.name.isEmpty() ? titleFromWords(result.about) : result.name;
    draft.about = result.about;
    draft.store = result.store;
    draft.markets = result.markets;
    draft.category = result.category;
    draft.phrases = result.phrases;
    if (sameStore) {
        draft.keywordsToCopy = options.keywords;
        draft.rivalCards = options.rivalCards;
    }
    return draft;
}

// The idea, the source and the steps are taken by value because they must live in the coroutine
// across the AI question.
QCoro::Task<void> startIdeaWork(QWidget *context, ShellController *shell, TrackedApp idea, bool nameGiven,
                                std::optional<IdeaBasedOn> sourceApp, IdeaWorkSteps steps)
{
    if (!context || !shell)
        co_return;
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    // An empty aiReady counts as no AI, so the question is asked in that case too.
    if (!steps.aiReady || !steps.aiReady()) {
        if (!steps.askWithoutAi)
            co_return;
        auto asking = steps.askWithoutAi(context, idea.store);
        const std::optional<bool> withoutAi = co_await asking;
        // The answer has three states, so it is compared with false and not negated: a closed
        // dialog gives none, which must not open the settings.
        if (withoutAi == false && at && steps.openAiSettings)
            steps.openAiSettings(at);
        // Opening the AI settings also ends this flow; the work is not queued by itself once an AI
        // has been set.
        if (withoutAi != true)
            co_return;
    }
    if (!steps.queueWork || !controller || controller->isDisposed())
        co_return;
    try {
        steps.queueWork(idea, ideaShapeAskFor(idea, nameGiven), std::move(sourceApp));
    } catch (const std::exception &error) {
        // A full queue is said at length: the idea stays and its work can be asked again.
        if (controller->services().notices)
            controller->services().notices->showNotice(QString::fromUtf8(error.what()), true);
    }
}

QCoro::Task<void> addAppFlow(QWidget *context, ShellController *shell, AddIdeaOptions options,
                             IdeaDialogServices services, IdeaWorkSteps steps)
{
    if (!context || !shell)
        co_return;
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    // The dialog is given the counts alone; the keywords and cards stay in options until
    // ideaDraftOf decides whether they go along.
    IdeaDialogPresets presets{.basedOn = options.sourceApp,
                              .preferredStore = options.store,
                              .name = options.name,
                              .about = options.about,
                              .category = options.category,
                              .markets = options.markets,
                              .keywordCount = int(options.keywords.size()),
                              .rivalCount = int(options.rivalCards.size())};
    auto asking = openIdeaDialog(context, std::move(presets), std::move(services));
    const std::optional<IdeaDialogResult> result = co_await asking;
    if (!result || !at || !controller)
        co_return;
    // Fetched after the dialog has closed, so the starter markets are those in the settings at
    // that moment.
    const std::optional<IdeaMaking> making = ideaMakingOf(at);
    if (!making)
        co_return;
    IdeaDraft draft = ideaDraftOf(*result, options);
    auto creating = createIdeaAndOpen(controller, *making, std::move(draft));
    const std::optional<TrackedApp> idea = co_await creating;
    if (!idea || !at || !controller)
        co_return;
    // Whether a name was given is judged from the dialog's answer, not from the idea: a blank name
    // has been filled from the about text by now, and the AI should still be asked for a better
    // one. The source app is likewise the one in the answer.
    auto starting = startIdeaWork(at, controller, *idea, !result->name.isEmpty(), result->basedOn, std::move(steps));
    co_await starting;
}

QCoro::Task<void> addAppFlow(QWidget *context, ShellController *shell, AddIdeaOptions options)
{
    IdeaDialogServices services = ideaDialogServicesOf(context);
    IdeaWorkSteps steps = ideaWorkStepsOf(context);
    auto flow = addAppFlow(context, shell, std::move(options), std::move(services), std::move(steps));
    co_await flow;
}

QCoro::Task<void> newIdeaFromAppFlow(QWidget *context, ShellController *shell, TrackedApp app)
{
    // An app without a store id, such as an idea not yet linked, cannot serve as a pattern, so
    // nothing opens.
    if (!app.storeId || app.storeId->isEmpty())
        co_return;
    AddIdeaOptions options;
    options.sourceApp = IdeaBasedOn{defaultMarketCode(app), app.name, *app.storeId};
    auto flow = addAppFlow(context, shell, std::move(options));
    co_await flow;
}

} // namespace quorvel
