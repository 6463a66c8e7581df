/*
 * Two chained coroutines carry an app from the add dialog to its first keyword work, with
 * AddFoundAppFromWindow as the step between them that stores the app. Each co_await can last as
 * long as the user keeps a dialog open, so the widget and the shell controller are held as
 * QPointer and tested again afterwards. An empty optional passed from one step to the next ends
 * the flow, and the step that returned it has already told the user what was needed. Failures of
 * the add and of the queueing are caught as exceptions and shown as notices.
 */
#include "app/ui/shell/add_app_flow.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/keywords/scans/first_work.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/shell/store_sources.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace quorvel {

QCoro::Task<std::optional<TrackedApp>> AddFoundAppFromWindow::operator()(ShellController &shell, AppCard card,
                                                                         QString marketCode, EAppKind kind) const
{
    // Asked before the add, which would itself make the answer true, and before the card and
    // market code are moved away below.
    const bool trackedBefore = shell.isAppTracked(card.id, marketCode);
    // The controller came in as a reference and may be deleted while the add is awaited; this
    // pointer then turns null and the steps that need the shell are skipped.
    QPointer<ShellController> alive(&shell);
    std::optional<AddedApp> added;
    // The handler only keeps the text, and the notice is shown after the try block.
    std::optional<QString> failure;
    try {
        auto adding = m_addTrackedApp(std::move(card), std::move(marketCode), kind);
        added = co_await adding;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Past this block `added` holds a value, because the awaited add either assigned it or threw.
    if (failure) {
        m_notices.showErrorNotice(*failure);
        co_return std::nullopt;
    }
    // Comes before the tracked-already test, so an app that was already there is opened too.
    if (alive)
        alive->openTrackedApp(added->app.id);
    // The first flag is the shell's answer from before the await, the second is the add's own. An
    // app stored by someone else during the await shows up only in the second.
    if (trackedBefore || added->trackedBefore) {
        m_notices.showNotice(texts::currentTranslations().agent().alreadyTracked({.name = added->app.name}));
        co_return std::nullopt;
    }
    if (alive)
        alive->warnCardUnread(added->app, added->note);
    co_return added->app;
}

QCoro::Task<void> addAppWithDialog(QWidget *context, AddAppWithDialogOptions options)
{
    // A null context and a context without a shell controller end the same way: nothing is shown.
    ShellController *shell = context ? shellControllerOf(context) : nullptr;
    if (!shell)
        co_return;
    QPointer<QWidget> window(context);
    QPointer<ShellController> shellAlive(shell);
    ServiceContainer &container = serviceContainerOf(context);

    AddAppDialogOptions dialog;
    dialog.title = texts::uiTextsOf(context).shell().addApp();
    dialog.marketCode = options.marketCode;
    dialog.allowStoreChange = options.allowStoreChange;
    dialog.askKind = true;
    // The dialog may ask this at a time when the shell is gone, so the closure holds its own
    // QPointer and then answers that the app is not tracked.
    dialog.isTracked = [shellAlive](const AppCard &card, const QString &marketCode) {
        return shellAlive && shellAlive->isAppTracked(card.id, marketCode);
    };
    dialog.presetCard = options.presetCard;
    dialog.kind = options.kind;
    auto showing = showAddAppDialog(context, std::move(dialog));
    const std::optional<AddAppChoice> choice = co_await showing;
    // No choice means there is nothing to add, and without the shell there is nowhere to open the
    // app.
    if (!choice || !shellAlive)
        co_return;

    // The shared pointer stays in this coroutine's frame on purpose: operator() is itself a
    // coroutine that reads its object's members after its await, so the object has to outlive it.
    const std::shared_ptr<AddFoundAppFromWindow> add = container.make<AddFoundAppFromWindow>();
    auto adding = (*add)(*shellAlive, choice->card, choice->marketCode, choice->kind);
    const std::optional<TrackedApp> app = co_await adding;
    // An empty result covers both a failed add and an app tracked before, so neither is offered
    // first work.
    if (!app || !window)
        co_return;
    auto offering = offerFirstWork(window, *app);
    co_await offering;
}

QCoro::Task<void> offerFirstWork(QWidget *context, TrackedApp app)
{
    if (!context)
        co_return;
    ServiceContainer &container = serviceContainerOf(context);
    const texts::Translations &texts = texts::uiTextsOf(context);
    const ModuleManager &modules = container.resolve<ModuleManager>();
    FindKeywordsDialogOptions find;
    // The app's markets are both the list to choose from and the starting choice: an app with
    // three markets opens with all three selected.
    find.appMarkets = app.markets;
    find.preselected = app.markets;
    find.isIdea = app.kind == EAppKind::idea;
    find.store = app.store;
    find.sources = moduleSourcesOfStore(modules, app.store);
    // Read from the settings as they stand when the dialog is opened.
    find.hintsAvailable =
        storeHasHintsSource(modules, settingsControllerOf(context).settings().value().sourceRoles, app.store);
    find.title = texts.apps().setup().title();
    find.closeText = texts.apps().setup().later();
    auto asking = showFindKeywordsDialog(context, std::move(find));
    const std::optional<FindKeywordsChoice> choice = co_await asking;
    // A choice that names no market counts as declining, even if brands or seed text were filled
    // in.
    if (!choice || choice->markets.isEmpty())
        co_return;
    KeywordsAndScanRequest request;
    // The app is moved only here, after its markets, kind and store have been read for the dialog.
    request.app = std::move(app);
    request.markets = choice->markets;
    request.find.brands = choice->brands;
    request.find.moduleSources = choice->sources;
    request.find.seedText = choice->seedText;
    request.find.useStoreHints = choice->useHints;
    NoticeService &notices = container.resolve<NoticeService>();
    // A refusal to queue arrives as an exception. Caught here, it becomes a notice; the app itself
    // stays tracked.
    try {
        queueFirstWork(notices, *container.make<KeywordsAndScanRequester>(), std::move(request));
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
