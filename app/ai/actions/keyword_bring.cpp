/*
 * Brings an app's tracked keywords from the markets they are in to other markets. A run groups the
 * chosen keywords by source market and then works through the targets, one source at a time.
 * Between markets of one language the rows are copied; otherwise the AI proposes variants in
 * batches, and the store's search hints decide which variant is kept and how well it is proven.
 * Rows are written batch by batch, so a stop or a failure leaves the earlier batches in place. The
 * runner methods at the end tie such a run to a task, with its token, progress and resulting
 * count.
 */
#include "app/ai/actions/keyword_bring.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/meanings/meaning_prompts.h"
#include "app/keywords/meanings/phrase_languages.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"

#include <map>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// One wording the AI proposes for a keyword; the meaning is absent when the reply has none that
// can be used.
struct Variant
{
    QString phrase;
    std::optional<QString> meaning;
};

QString usableForm(const Json &value)
{
    if (!value.is_string())
        return {};
    const QString phrase = collapseSpaces(QString::fromStdString(value.get<std::string>())).toLower();
    // Counted in code points and not in UTF-16 units, so an emoji that QString counts as 2 counts
    // as 1 here. An empty result tells the callers that the value is unusable.
    const qsizetype length = phrase.toUcs4().size();
    return length >= 1 && length <= 100 ? phrase : QString();
}

std::optional<QString> meaningForm(const Json &variant)
{
    const auto found = variant.find("meaning");
    if (found == variant.end() || !found->is_string())
        return std::nullopt;
    const QString meaning = collapseSpaces(QString::fromStdString(found->get<std::string>()));
    const qsizetype length = meaning.toUcs4().size();
    // A missing, empty or overlong meaning costs only the meaning; the variant itself stays.
    if (length == 0 || length > 160)
        return std::nullopt;
    return meaning;
}

std::vector<Variant> variantsOf(const Json &item)
{
    // The order of the reply is kept, because the first usable variant is the one chosen when the
    // hints favour none.
    std::vector<Variant> variants;
    const auto found = item.find("variants");
    if (found == item.end() || !found->is_array())
        return variants;
    for (const Json &variant : *found) {
        if (!variant.is_object())
            continue;
        const auto phrase = variant.find("phrase");
        const QString form = phrase == variant.end() ? QString() : usableForm(*phrase);
        if (!form.isEmpty())
            variants.push_back({form, meaningForm(variant)});
    }
    return variants;
}

bool smartAiSet(const FinderServices &services)
{
    // Reads the settings at the time of the call, so a connection set or removed during a run
    // counts from the next pair of markets.
    return aiConnectionFor(services.settings->current(), AiPurpose::smart).has_value();
}

// Fills what copied and adapted rows have in common. `since` is the start of the whole run, so its
// rows share one time however long the run takes.
TrackedKeyword newRow(const TrackedApp &app, const QString &market, const QDateTime &since)
{
    TrackedKeyword keyword;
    keyword.uid = newUniqueId();
    keyword.appId = app.id;
    keyword.marketCode = market;
    keyword.since = since;
    return keyword;
}

} // namespace

QCoro::Task<int> runBringTask(FinderServices services, TrackedApp app, QStringList targets, BringChoice choice,
                              std::shared_ptr<CancelToken> cancel, BringProgress progress)
{
    // With a token of its own, the rest of the run can ask isCancelled without checking for null.
    if (!cancel)
        cancel = std::make_shared<CancelToken>();
    auto loading = services.keywords->loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> keywords = co_await loading;
    // Remembers the markets in the order they first appear; the map alone would go through them
    // sorted by code.
    QStringList sourceOrder;
    std::map<QString, std::vector<TrackedKeyword>> bySource;
    for (const TrackedKeyword &keyword : keywords) {
        if (keyword.muted)
            continue;
        // The choice is either a market code, which takes its keywords that are not muted, or a
        // set of keyword uids from any market.
        const bool chosen = std::holds_alternative<QString>(choice)
            ? keyword.marketCode == std::get<QString>(choice)
            : std::get<QSet<QString>>(choice).contains(keyword.uid);
        if (!chosen)
            continue;
        if (!bySource.count(keyword.marketCode))
            sourceOrder << keyword.marketCode;
        bySource[keyword.marketCode].push_back(keyword);
    }
    if (sourceOrder.isEmpty())
        co_return 0;
    const QString meaningLanguage = services.settings->current().meaningLanguage;
    QStringList kept;
    // A target stays if at least one source market differs from it. With keywords from market A
    // only, the targets A and B shrink to B and progress counts one step; with keywords from both
    // A and B, both targets stay.
    for (const QString &target : targets)
        if (std::any_of(sourceOrder.begin(), sourceOrder.end(), [&](const QString &s) { return s != target; }))
            kept << target;
    const QDateTime startedAt = appClock().now();
    StopSignalPtr stop = StopSignal::create();
    // The AI call takes the token, while the hint requests take a stop signal; this listener
    // passes a cancel on to the latter.
    const std::function<void()> removeListener = listenWithRemover(cancel, [stop] { stop->fire(); });
    int total = 0;
    try {
        const int n = int(kept.size());
        for (int i = 0; i < n; ++i) {
            const QString &target = kept.at(i);
            if (progress)
                progress(i, n);
            for (const QString &source : std::as_const(sourceOrder)) {
                if (cancel->isCancelled())
                    break;
                if (source == target)
                    continue;
                // Copying within a language needs no AI, so those pairs still run without a
                // connection, and the others are passed over without failing the run.
                if (!smartAiSet(services) && !sameLanguage(source, target))
                    continue;
                auto bringing = bringToMarket(services, app, bySource.at(source), cancel, source, meaningLanguage,
                                              startedAt, stop, target);
                total += co_await bringing;
            }
            // The break above leaves only the loop over the sources; this one ends the targets
            // too.
            if (cancel->isCancelled())
                break;
        }
    } catch (...) {
        // The listener has to go on this path as well, before the failure is passed on.
        removeListener();
        throw;
    }
    removeListener();
    // Reports the last step as done only after a full run; a cancelled one stays at its last count
    // and still returns the total so far.
    if (!cancel->isCancelled() && progress)
        progress(int(kept.size()), int(kept.size()));
    co_return total;
}

QCoro::Task<int> bringToMarket(FinderServices services, TrackedApp app, std::vector<TrackedKeyword> sourceKeywords,
                               std::shared_ptr<CancelToken> cancel, QString sourceMarket, QString meaningLanguage,
                               QDateTime startedAt, StopSignalPtr stop, QString targetMarket)
{
    // 1. The same language: copied as they are.
    if (sameLanguage(targetMarket, sourceMarket)) {
        std::vector<TrackedKeyword> rows;
        for (const TrackedKeyword &source : sourceKeywords) {
            // The proof is not copied and keeps its default, as the hints of the source market say
            // nothing about this one.
            TrackedKeyword row = newRow(app, targetMarket, startedAt);
            row.phrase = source.phrase;
            row.origin = source.origin;
            row.brand = source.brand;
            row.meaning = source.meaning;
            row.meaningLang = source.meaningLang;
            rows.push_back(std::move(row));
        }
        auto writing = services.keywords->addKeywordRows(std::move(rows));
        co_return co_await writing;
    }

    // 2. Another language: the AI's variants, checked against the target's hints.
    QHash<QString, bool> brandOf;
    QStringList phrases;
    for (const TrackedKeyword &source : sourceKeywords) {
        brandOf.insert(source.phrase, source.brand);
        phrases << source.phrase;
    }
    const Market source = marketOrFail(sourceMarket);
    const Market target = marketOrFail(targetMarket);
    const AppSettings settings = services.settings->current();
    const bool hintsServed = services.modules && canServeHints(*services.modules, settings.sourceRoles, app.store);
    // Shared by the batches of this pair of markets, so hints fetched for one batch also weigh the
    // variants of later ones.
    PhraseIdeaPool pool;
    // Ends the hint requests for the rest of this pair, not the adapting: later batches still go
    // to the AI and are written.
    bool stopHints = false;
    std::optional<OperationError> fatal;
    int total = 0;

    // 3. Batches of 25.
    for (int start = 0; start < phrases.size() && !cancel->isCancelled(); start += bringBatchSize) {
        // The last batch may be shorter: 60 phrases go out as 25, 25 and 10. A cancel is looked at
        // before each batch.
        const QStringList batch = phrases.mid(start, bringBatchSize);
        // Checked only here because the copy within a language above works without the AI.
        if (!services.ai)
            throw aiTurnedOffError();
        const AiJsonRequest request = buildAdaptedPrompt(app, source, languageName(meaningLanguage), batch, target);
        auto asking = askAiJson(*services.ai, request, cancel);
        const Json answer = co_await asking;
        requireReplyShape(answer, request.schema);
        const auto items = answer.is_object() && answer.contains("keywords") && answer.at("keywords").is_array()
            ? answer.at("keywords")
            : Json::array();
        std::vector<TrackedKeyword> rows;
        QSet<QString> takenInBatch;
        for (const Json &item : items) {
            if (!item.is_object())
                continue;
            const std::vector<Variant> variants = variantsOf(item);
            if (variants.empty())
                continue;
            for (const Variant &variant : variants) {
                if (!hintsServed || stopHints || cancel->isCancelled())
                    break;
                // A phrase that already has a weight, perhaps from the hints of another phrase,
                // needs no request of its own.
                if (pool.weights.contains(variant.phrase))
                    continue;
                QStringList hints;
                try {
                    ResolvedSource hintsSource =
                        resolveDataSource(*services.modules, settings.sourceRoles, targetMarket, DataKind::hints);
                    auto fetching = hintsFromSource(std::move(hintsSource), variant.phrase, targetMarket, stop);
                    hints = co_await fetching;
                } catch (...) {
                    const std::exception_ptr failure = std::current_exception();
                    // A stopped request is no error: the flag ends the loop at its next turn, and
                    // the rows of this batch are still built and written.
                    if (isStopFailure(failure)) {
                        stopHints = true;
                        continue;
                    }
                    const std::optional<OperationError> error = operationFailureOf(failure);
                    // Anything that is not an operation failure leaves at once, and the rows of
                    // the current batch are not written.
                    if (!error)
                        throw;
                    if (error->kind() == EActionFailure::limited)
                        stopHints = true;
                    // The first fatal failure is kept and thrown only after the last batch, so
                    // that the adapted keywords are saved first. A failure that is neither fatal
                    // nor a limit costs just this variant's hints, and the next variant is asked.
                    if (isFatalFailure(*error)) {
                        if (!fatal)
                            fatal = error;
                        stopHints = true;
                    }
                    continue;
                }
                addHintPhrases(pool, variant.phrase, hints);
            }
            // The comparison is strict, so the earlier variant wins a tie: weights 0, 3 and 3
            // choose the second, and three zeros the first.
            const Variant *chosen = &variants.front();
            for (const Variant &variant : variants)
                if (pool.weights.value(variant.phrase, 0) > pool.weights.value(chosen->phrase, 0))
                    chosen = &variant;
            // An item whose best phrase an earlier item of the batch already took is dropped; it
            // does not fall back to its next variant.
            if (takenInBatch.contains(chosen->phrase))
                continue;
            takenInBatch.insert(chosen->phrase);
            TrackedKeyword row = newRow(app, targetMarket, startedAt);
            row.phrase = chosen->phrase;
            row.origin = EKeywordOrigin::suggested;
            // The reply's source goes through usableForm before the lookup; a phrase not found
            // under that form counts as no brand.
            const QString sourcePhrase = item.contains("source") ? usableForm(item.at("source")) : QString();
            row.brand = brandOf.value(sourcePhrase, false);
            // The order matters: a phrase seen among hints is confirmed whether or not it was
            // asked itself. Asked but not seen is unconfirmed, and neither, as when the store's
            // hints are not served, is unchecked.
            row.proof = pool.seen.contains(row.phrase) ? EKeywordProof::confirmed
                : pool.asked.contains(row.phrase)      ? EKeywordProof::unconfirmed
                                                       : EKeywordProof::unchecked;
            row.meaning = chosen->meaning;
            // The language is set only together with a meaning, so a row without one does not
            // claim a language for it.
            if (row.meaning)
                row.meaningLang = meaningLanguage;
            rows.push_back(std::move(row));
        }
        // Written before the next batch is asked, so a later failure or cancel does not lose these
        // rows.
        auto writing = services.keywords->addKeywordRows(std::move(rows));
        total += co_await writing;
    }
    // 4.
    if (fatal)
        throw *fatal;
    co_return total;
}

QCoro::Task<TaskOutcome> ServicesBringRunner::bringFromMarket(TaskHandle handle, TrackedApp app, QString fromMarket,
                                                              QStringList targets)
{
    auto running = run(std::move(handle), std::move(app), std::move(targets), BringChoice(std::move(fromMarket)));
    co_return co_await running;
}

QCoro::Task<TaskOutcome> ServicesBringRunner::bringKeywords(TaskHandle handle, TrackedApp app, QStringList keywordIds,
                                                            QStringList targets)
{
    // The set drops repeated ids and makes the lookup for each keyword of the app quick.
    const QSet<QString> uids(keywordIds.begin(), keywordIds.end());
    auto running = run(std::move(handle), std::move(app), std::move(targets), BringChoice(uids));
    co_return co_await running;
}

QCoro::Task<TaskOutcome> ServicesBringRunner::run(TaskHandle handle, TrackedApp app, QStringList targets,
                                                  BringChoice choice)
{
    BringProgress progress = [handle](int done, int total) {
        // A single target has no steps worth showing. With three targets, the task hears 0, 1 and
        // 2 of 3 as they begin and 3 of 3 at the end.
        if (total <= 1)
            return;
        TaskChanges change;
        change.done = done;
        change.total = total;
        handle.update(change);
    };
    // The task's own token is the one the run watches, so stopping the task ends the run between
    // steps, and the count up to then becomes the outcome.
    auto running = runBringTask(finderServicesOf(m_services), std::move(app), std::move(targets), std::move(choice),
                                handle.token(), std::move(progress));
    TaskOutcome outcome;
    outcome.count = co_await running;
    co_return outcome;
}

} // namespace quorvel
