/*
 * Works out which markets a find or a bring can cover and passes the request to the queue through
 * the callbacks in KeywordAddingServices. A find runs from startFindKeywords, which builds an
 * offer out of the workspace's current values and waits for the dialog, to
 * applyFindKeywordsResult, which queues the answer. A bring needs no dialog and goes straight
 * through bringKeywordsToMarkets. The functions over tasks and counts keep no state and change
 * nothing, so their results hold only for the lists they were given.
 */
#include "app/ui/workspace/keyword_adding.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/meanings/phrase_languages.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/keyword_row_services.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

namespace {

int countOf(const std::map<QString, int> &counts, const QString &market)
{
    // Looked up with find because the map may lack the market, which counts as 0.
    const auto found = counts.find(market);
    return found == counts.end() ? 0 : found->second;
}

// Without a notice service the action runs bare, and an exception from the queue reaches the
// caller.
void guarded(const KeywordAddingServices &services, const std::function<void()> &action)
{
    if (services.notices)
        reportActionError(*services.notices, action);
    else
        action();
}

} // namespace

bool hasFindTaskFor(const QList<TaskRecord> &tasks, const QString &market)
{
    // A task that is no longer active does not count, so its markets can be searched again.
    return std::any_of(tasks.begin(), tasks.end(), [&](const TaskRecord &task) {
        return task.isActive() && task.kind == ETaskKind::findKeywords && task.markets.contains(market);
    });
}

bool hasBringTaskFor(const QList<TaskRecord> &tasks, const QString &source, const QString &target)
{
    // The direction matters: a bring from us into de covers neither de into us nor fr into de.
    return std::any_of(tasks.begin(), tasks.end(), [&](const TaskRecord &task) {
        return task.isActive() && task.kind == ETaskKind::bringKeywords && task.fromMarket == source &&
            task.markets.contains(target);
    });
}

FindKeywordsOffer findKeywordsOffer(FindKeywordsScope scope, const TrackedApp &app, const QString &current,
                                    const QList<TaskRecord> &tasks, const std::map<QString, int> &counts)
{
    // Take an app with us, de and fr, a find active on de, and counts of 5 for us and none for fr.
    // Offered are us and fr; "several" preselects fr, "all" preselects both, and "current" with de
    // as the current market preselects nothing.
    FindKeywordsOffer offer;
    for (const QString &market : app.markets)
        if (!hasFindTaskFor(tasks, market))
            offer.offered.append(market);
    switch (scope) {
    case FindKeywordsScope::current:
        if (offer.offered.contains(current))
            offer.preselected = {current};
        break;
    case FindKeywordsScope::all:
        offer.preselected = offer.offered;
        break;
    case FindKeywordsScope::several:
        for (const QString &market : offer.offered)
            if (countOf(counts, market) == 0)
                offer.preselected.append(market);
        // When every offered market has keywords already, all of them are preselected, so the
        // choice does not start out empty.
        if (offer.preselected.isEmpty())
            offer.preselected = offer.offered;
        break;
    }
    return offer;
}

QStringList marketsWithKeywords(const TrackedApp &app, const QString &current, const std::map<QString, int> &counts)
{
    QStringList markets;
    for (const QString &market : app.markets)
        if (market != current && countOf(counts, market) > 0)
            markets.append(market);
    return markets;
}

// The counterpart of marketsWithKeywords: each market of the app but the current one lands in
// exactly one of the two lists. One whose keywords are all hidden lands here, as the counts cover
// visible ones.
QStringList marketsWithoutKeywords(const TrackedApp &app, const QString &current, const std::map<QString, int> &counts)
{
    QStringList markets;
    for (const QString &market : app.markets)
        if (market != current && countOf(counts, market) == 0)
            markets.append(market);
    return markets;
}

void bringKeywordsToMarkets(const KeywordAddingServices &services, const std::optional<TrackedApp> &app,
                            const QString &source, const QStringList &targets)
{
    if (!app || !services.queueBring)
        return;
    QStringList remaining;
    // An empty hasSmartAi is treated as having no AI, which gives the narrower set of targets.
    if (services.hasSmartAi && services.hasSmartAi()) {
        for (const QString &target : targets)
            if (target != source)
                remaining.append(target);
    } else {
        // Without an AI the phrases cannot be carried into another language.
        remaining = marketsSharingLanguage(source, targets);
    }
    if (remaining.isEmpty()) {
        if (services.notices)
            services.notices->showNotice(texts::currentTranslations().keywords().messages().needAiToBring());
        return;
    }
    guarded(services, [&] { services.queueBring(*app, source, remaining); });
}

void applyFindKeywordsResult(const KeywordAddingServices &services, const std::optional<TrackedApp> &app,
                             const FindKeywordsChoice &choice)
{
    // An empty market list ends here, so the queue is not asked for a find without markets.
    if (!app || choice.markets.isEmpty() || !services.queueFind)
        return;
    FindKeywordsOptions options;
    options.brands = choice.brands;
    options.moduleSources = choice.sources;
    options.seedText = choice.seedText;
    options.useStoreHints = choice.useHints;
    guarded(services, [&] { services.queueFind(*app, choice.markets, options); });
}

QCoro::Task<void> startFindKeywords(QWidget *context, WorkspaceController *controller, KeywordAddingServices services,
                                    FindKeywordsScope scope)
{
    // Both pointers are guarded because the page or the workspace can be destroyed while the
    // dialog is open. The services are a by-value parameter for the same reason: the coroutine
    // keeps its own copy across the wait.
    const QPointer<WorkspaceController> workspace(controller);
    const QPointer<QWidget> page(context);
    if (!workspace || !page || !workspace->openApp.value())
        co_return;
    const TrackedApp app = *workspace->openApp.value();
    const FindKeywordsOffer offer =
        findKeywordsOffer(scope, app, workspace->marketCode.value(), workspace->keywordTasks.value(),
                          workspace->keywords().counts().markets);
    if (offer.offered.isEmpty())
        co_return;
    FindKeywordsDialogOptions options;
    // Only the free markets reach the dialog, so one under an active find cannot be picked twice.
    options.appMarkets = offer.offered;
    options.preselected = offer.preselected;
    options.isIdea = app.kind == EAppKind::idea;
    options.store = app.store;
    if (services.moduleSources)
        options.sources = services.moduleSources(app.store);
    options.hintsAvailable = workspace->hintsReadable.value();
    auto asking = showFindKeywordsDialog(context, std::move(options));
    const std::optional<FindKeywordsChoice> choice = co_await asking;
    // Covers a dialog closed without a choice, a page that is gone, and a workspace that still
    // exists but is already disposed.
    if (!choice || !page || !workspace || workspace->isDisposed())
        co_return;
    applyFindKeywordsResult(services, workspace->openApp.value(), *choice);
}

void stopKeywordSearch(const WorkspaceController &controller, const KeywordAddingServices &services)
{
    // Only this one task is stopped; others behind it stay as they are. With no task there is
    // nothing to do.
    const std::optional<TaskRecord> &head = controller.firstKeywordTask.value();
    if (head && services.stopTask)
        services.stopTask(head->id);
}

} // namespace quorvel
