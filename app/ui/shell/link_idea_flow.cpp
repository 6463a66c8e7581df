/*
 * Ties an idea to a store app the user picks. linkIdeaFlow gathers the services and asks for the
 * app; linkIdeaToChosenApp then either merges the idea into an app that is already tracked or
 * links it to the new one, and a link can go on to a scan. The use cases come in as callbacks in
 * IdeaLinkFlowServices. Each flow keeps the widget and shell in QPointers over its waits and
 * reports failures through the shell's notices, which are silent once the shell is gone.
 */
#include "app/ui/shell/link_idea_flow.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/failures.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_dialogs.h"

#include <QLabel>
#include <QPointer>

namespace quorvel {

namespace {

constexpr int linkedDialogWidth = 420;
constexpr int mergeDialogWidth = 440;

// Null when the shell is gone, disposed or has no notice service, so callers test the result and
// need no checks of their own.
NoticeService *noticesOf(const QPointer<ShellController> &shell)
{
    return shell && !shell->isDisposed() ? shell->services().notices : nullptr;
}

void showErrorOf(const QPointer<ShellController> &shell, const std::exception &error)
{
    if (NoticeService *notices = noticesOf(shell))
        notices->showErrorNotice(QString::fromUtf8(error.what()));
}

} // namespace

// Making the use cases may throw, which linkIdeaFlow catches. The scan engine is optional: without
// it scanApp stays empty and scanLinkedApp does nothing. The engine is held as a bare pointer and
// must outlive the services, while the use cases are shared with their lambdas.
IdeaLinkFlowServices ideaLinkFlowServicesOf(ServiceContainer &container)
{
    IdeaLinkFlowServices services;
    auto link = container.make<LinkIdeaToStoreAppUseCase>();
    services.link = [link](TrackedApp idea, AppCard card, QString marketCode, EAppKind kind) {
        return (*link)(std::move(idea), std::move(card), std::move(marketCode), kind);
    };
    auto merge = container.make<MergeIdeaIntoAppUseCase>();
    services.merge = [merge](TrackedApp idea, TrackedApp app) { return (*merge)(std::move(idea), std::move(app)); };
    if (ScanEngine *engine = container.find<ScanEngine>())
        services.scanApp = [engine](const TrackedApp &app) { return engine->scanApp(app); };
    return services;
}

// With 12 keywords added and 2 markets skipped the text has both parts, joined by a space; with 0
// skipped the second part is left out.
QString mergedNoticeText(const texts::Translations &texts, const QString &appName, const IdeaMerge &merge)
{
    QString text =
        texts.ideas().merged({.name = appName, .moved = texts.common().keywordsCount({.count = merge.added})});
    if (merge.skippedMarkets > 0)
        text += QLatin1Char(' ') + texts.ideas().mergeSkipped({.count = merge.skippedMarkets});
    return text;
}

QCoro::Task<void> linkIdeaFlow(QWidget *context, ShellController *shell, TrackedApp idea)
{
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    if (!at || !controller)
        co_return;
    IdeaLinkFlowServices services;
    // Done before the dialog opens, so a service that cannot be made is reported before the user
    // has picked an app.
    try {
        services = ideaLinkFlowServicesOf(serviceContainerOf(at));
    } catch (const std::exception &error) {
        showErrorOf(controller, error);
        co_return;
    }
    AddAppDialogOptions options;
    options.title = texts::uiTextsOf(at).ideas().linkTitle();
    options.marketCode = defaultMarketCode(idea);
    options.askKind = true;
    // Holds the shell weakly, as the dialog may still ask after it has gone; the answer is then
    // false.
    options.isTracked = [controller](const AppCard &card, const QString &marketCode) {
        return controller && controller->isAppTracked(card.id, marketCode);
    };
    auto choosing = showAddAppDialog(at, std::move(options));
    const std::optional<AddAppChoice> choice = co_await choosing;
    if (!choice || !at || !controller)
        co_return;
    auto linking = linkIdeaToChosenApp(at, controller, std::move(services), std::move(idea), choice->card,
                                       choice->marketCode, choice->kind);
    co_await linking;
}

// Tracking is judged by store id and market together, so an app tracked in another market may
// still be linked here. The merge path leaves the chosen kind unused, since the tracked app is
// already there.
QCoro::Task<void> linkIdeaToChosenApp(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                      TrackedApp idea, AppCard card, QString marketCode, EAppKind kind)
{
    if (!context || !shell)
        co_return;
    // The found app is copied into the merge flow, so a reload of the shell's list during the
    // question does not affect it.
    if (const auto tracked = shell->findTrackedApp(card.id, marketCode)) {
        auto merging = mergeIdeaFlow(context, shell, std::move(services), std::move(idea), *tracked);
        co_await merging;
        co_return;
    }
    auto linking = linkIdeaToApp(context, shell, std::move(services), std::move(idea), std::move(card),
                                 std::move(marketCode), kind);
    co_await linking;
}

QCoro::Task<void> linkIdeaToApp(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                TrackedApp idea, AppCard card, QString marketCode, EAppKind kind)
{
    // Taken before the first wait, as the bare pointers cannot be trusted after it.
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    if (!at || !controller || !services.link)
        co_return;
    std::optional<LinkedIdea> linked;
    try {
        auto linking = services.link(std::move(idea), std::move(card), std::move(marketCode), kind);
        linked = co_await linking;
    } catch (const std::exception &error) {
        showErrorOf(controller, error);
        co_return;
    }
    // The link is already stored here; a closed shell just means that nothing is opened or asked.
    if (!linked || !controller || controller->isDisposed())
        co_return;
    controller->openTrackedApp(linked->app.id);
    controller->warnCardUnread(linked->app, linked->note);
    // The app is opened and the warning given even when the widget has gone; the widget is needed
    // just for the scan question.
    if (!at)
        co_return;
    const texts::Translations &texts = texts::uiTextsOf(at);
    QLabel *body = confirmBody(texts.ideas().linkedBody({.name = linked->app.name}));
    ConfirmRequestLabels labels{.title = texts.ideas().linkedTitle(),
                                .confirmLabel = texts.keywords().actions().scan(),
                                .cancelLabel = texts.common().close(),
                                .width = linkedDialogWidth};
    auto asking = askToConfirm(at, body, std::move(labels));
    const bool scan = co_await asking;
    // The scan needs the shell and not the widget, so the shell alone is checked again.
    if (scan && controller)
        scanLinkedApp(controller, services, linked->app);
}

void scanLinkedApp(ShellController *shell, const IdeaLinkFlowServices &services, const TrackedApp &app)
{
    QPointer<ShellController> controller(shell);
    if (!controller || !services.scanApp)
        return;
    try {
        // A full queue gets a notice of its own, shown at length; other failures get the plain
        // error notice. In both cases the link stays.
        services.scanApp(app);
    } catch (const TaskQueueFullError &full) {
        if (NoticeService *notices = noticesOf(controller))
            notices->showNotice(QString::fromUtf8(full.what()), true);
    } catch (const std::exception &error) {
        showErrorOf(controller, error);
    }
}

QCoro::Task<void> mergeIdeaFlow(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                TrackedApp idea, TrackedApp app)
{
    QPointer<QWidget> at(context);
    QPointer<ShellController> controller(shell);
    if (!at || !controller || !services.merge)
        co_return;
    const texts::Translations &texts = texts::uiTextsOf(at);
    ConfirmDialogRequest request{.title = texts.ideas().mergeTitle(),
                                 .body = texts.ideas().mergeBody({.app = app.name, .idea = idea.name}),
                                 .confirmLabel = texts.ideas().mergeButton(),
                                 .width = mergeDialogWidth};
    auto asking = askToConfirm(at, std::move(request));
    const bool confirmed = co_await asking;
    // From here on the widget is not used, so the merge goes ahead even if it closed along with
    // the question.
    if (!confirmed || !controller)
        co_return;
    IdeaMerge merge;
    try {
        // The idea is moved away but the app is copied, because its id and name are needed after
        // the merge.
        auto merging = services.merge(std::move(idea), app);
        merge = co_await merging;
    } catch (const std::exception &error) {
        showErrorOf(controller, error);
        co_return;
    }
    if (!controller || controller->isDisposed())
        co_return;
    // Opens the app that took the keywords in, not the idea that was merged into it.
    controller->openTrackedApp(app.id);
    // The texts are fetched anew and not through the widget, which may be gone after the waits.
    if (NoticeService *notices = noticesOf(controller))
        notices->showSuccessNotice(mergedNoticeText(texts::currentTranslations(), app.name, merge));
}

} // namespace quorvel
