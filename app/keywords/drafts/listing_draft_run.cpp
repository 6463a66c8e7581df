/*
 * Makes a new listing draft for one market: it reads the market's keyword rows, asks the AI for
 * further phrases, measures those, has variants written and reviewed, and stores the result.
 * runListingDraft is that whole run; runDraftListingTask calls it for each market of a task and
 * turns results and failures into one outcome. The stored draft is changed only in the run's last
 * step, through mergeNewDraft, so a stop or failure before it leaves the old draft standing. The
 * phrases measured along the way become the draft's evidence, and their order of preparation
 * matters: measuring must end before the writing context is filled.
 */
#include "app/keywords/drafts/listing_draft_run.h"

#include "app/core/controllers/derived_value.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/draft_prompt_lines.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/drafts/variant_writing.h"
#include "app/keywords/drafts/variants_prompt.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/prompts/scout_answer.h"
#include "app/keywords/prompts/scout_prompt.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QSet>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// What the keyword rows of the market give the run.
struct MarketRows
{
    std::vector<KeywordRow> rows;
    // Empty when the table has no size for the market; planPhraseOfRow then leaves the size ratio
    // unset.
    std::optional<double> ownSize;
};

// The arguments are taken by value because the coroutine suspends while the table is built, and a
// reference to a caller's temporary could dangle by then.
QCoro::Task<MarketRows> readMarketRows(DraftRunServices::TableBuild build, QString appId, QString marketCode,
                                       QStringList extraPhrases)
{
    const QStringList markets{marketCode};
    const KeywordTable table = co_await build(appId, markets, std::move(extraPhrases));
    MarketRows market;
    for (const KeywordRow &row : table.rows)
        if (row.keyword.marketCode == marketCode)
            market.rows.push_back(row);
    if (const auto size = table.ownSizes.find(marketCode); size != table.ownSizes.end())
        market.ownSize = size->second;
    co_return market;
}

// Only such rows become evidence: muted and brand phrases stay out even when they have numbers.
bool isMeasurable(const KeywordRow &row)
{
    return row.day().has_value() && !row.keyword.muted && !row.keyword.brand;
}

// A store refusal that ends the measuring's step without failing the run.
std::optional<QString> measuringStopReason(std::exception_ptr failure)
{
    // Rethrowing is the way to reach the type inside an exception_ptr. No text in return means the
    // caller must pass the failure on.
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError &error) {
        switch (error.kind()) {
        case StoreFailure::limited:
        case StoreFailure::badKey:
        case StoreFailure::unusable:
            return error.message();
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

// The callback may be empty, and calling an empty std::function throws, so steps are reported
// through here.
void report(const DraftProgress &progress, EDraftStep step, int done = 0, int total = 0)
{
    if (progress)
        progress(step, done, total);
}

[[noreturn]] void failWithAi(const DraftAi &ai, const QString &message)
{
    std::rethrow_exception(ai.failed(message));
}

} // namespace

PhrasePlanRow planPhraseOfRow(const KeywordRow &row, std::optional<double> ownSize)
{
    PhrasePlanRow phrase;
    phrase.phrase = row.keyword.phrase;
    phrase.volume = shownVolume(row);
    phrase.difficulty = shownDifficulty(row);
    phrase.rank = row.rank();
    phrase.stance = row.verdict;
    // One is added to both sides so that a median of 0 does not divide by zero and an own size of
    // 0 still gives a ratio above zero, which phraseChance needs for its logarithm. An own size of
    // 0 against a median of 99 gives 1 / 100 = 0.01.
    if (ownSize && row.builtIn.topMedian)
        phrase.sizeRatio = (*ownSize + 1) / (double(*row.builtIn.topMedian) + 1);
    return phrase;
}

ListingDraft mergeNewDraft(const ListingDraft &fresh, const std::optional<ListingDraft> &stored)
{
    std::vector<DraftVariant> variants = fresh.variants;
    // A stored variant that is neither the user's own nor edited is left behind here: the fresh
    // ones take its place. One that is both is added once.
    if (stored)
        for (const DraftVariant &variant : stored->variants)
            if (variant.goal == EDraftGoal::own || variant.edited)
                variants.push_back(variant);
    ListingDraft merged = draftWithVariants(fresh, std::move(variants));
    // The choice is looked up among the merged variants, so it never points at one that was just
    // left behind; in that case the draft starts with nothing chosen.
    std::optional<QString> chosen;
    if (stored && stored->chosen && draftVariantById(merged, stored->chosen))
        chosen = stored->chosen;
    return draftWithChoiceAndVariants(merged, chosen, merged.variants);
}

QCoro::Task<std::optional<ListingDraft>> runListingDraft(DraftRunServices services, TrackedApp app, QString marketCode,
                                                         ListingDraftOptions options)
{
    const auto &tr = texts::currentTranslations();
    // The app is read again by its id, since the copy passed in may be out of date or the app
    // removed. Everything below uses the copy read here.
    const std::optional<TrackedApp> found = co_await services.apps->findAppById(app.id);
    if (!found)
        throw DraftStateError(tr.errors().appGone());
    const TrackedApp current = *found;
    const Market market = marketOrFail(marketCode);
    // A stored draft that does not read would fail the store step only after every AI
    // request: its reader's error ends the run before the first one.
    co_await services.drafts->readSavedDraft(current.id, marketCode);
    const std::optional<StoreListing> stored = co_await services.listings->findListingForMarket(current.id, marketCode);
    const std::optional<StoreListing> listing = listingOrEmpty(current, stored, marketCode);
    // Rules and margin are read once, so that picking, prompting and writing all judge by the same
    // numbers even if the settings change during the run.
    const VerdictRules rules = services.rules();
    // The setting is a whole percent: 15 becomes 0.15. Dividing by 100.0 keeps the fraction that
    // integer division would drop.
    const double renameMargin = services.renameMargin() / 100.0;
    report(options.progress, EDraftStep::reading);

    const QStringList noExtraPhrases;
    MarketRows market0 = co_await readMarketRows(services.buildTable, current.id, marketCode, noExtraPhrases);
    std::vector<TrackedKeyword> keywords;
    QStringList brandPhrases;
    // Holds each phrase of the market, muted and brand ones too, unlike measuredPhrases below,
    // which holds just those that entered the evidence.
    QSet<QString> knownPhrases;
    for (const KeywordRow &row : market0.rows) {
        keywords.push_back(trackedKeywordFromRow(row.keyword));
        knownPhrases.insert(row.keyword.phrase);
        if (row.keyword.brand && !row.keyword.muted && !brandPhrases.contains(row.keyword.phrase))
            brandPhrases << row.keyword.phrase;
    }
    const QStringList mutedPhrases = mutedPhrasesOfMarket(keywords, marketCode);
    std::vector<PhrasePlanRow> measured;
    // Guards the evidence against duplicates: the first measurable row of a phrase wins, and the
    // new phrases are checked against the same set later.
    QSet<QString> measuredPhrases;
    for (const KeywordRow &row : market0.rows)
        if (isMeasurable(row) && !measuredPhrases.contains(row.keyword.phrase)) {
            measured.push_back(planPhraseOfRow(row, market0.ownSize));
            measuredPhrases.insert(row.keyword.phrase);
        }

    report(options.progress, EDraftStep::choosing);
    ScoutPromptInput scout;
    scout.app = current;
    scout.market = market;
    scout.listingLines = currentListingLines(current, listing);
    scout.carriedLines = anchorAndDirectionLines(options.anchor, options.direction);
    scout.instructionLines = ownerInstructionsBlock(options.instructions);
    scout.mutedPhrases = mutedPhrases;
    scout.brandPhrases = brandPhrases;
    scout.categoryLabels = categoryLabelsOfApp(current, services.categories);
    scout.measured = pickMeasuredForPrompt(measured, rules.topRank);
    scout.measuredLine = [rules](const PhrasePlanRow &phrase) { return measuredPhraseLine(phrase, rules); };
    // Parentheses rather than braces, because brace initialisation of a nlohmann json value can
    // wrap it in a one-element array.
    const nlohmann::json scoutAnswer(co_await services.ai.ask(buildScoutPrompt(scout), options.stop));
    const QStringList newPhrases = scoutPhrasesToMeasure(scoutAnswer, knownPhrases);
    const std::optional<DraftBrandWords> brandWords = readScoutBrandWords(scoutAnswer);

    QStringList unmeasured;
    std::optional<QString> unmeasuredWhy;
    // Without new phrases the first table also serves the result apps below; otherwise the second
    // table replaces it.
    std::vector<KeywordRow> rows = market0.rows;
    if (!newPhrases.isEmpty()) {
        const DraftProgress progress = options.progress;
        // The failure is carried out of the handler and judged afterwards, because C++ allows no
        // co_await inside a catch block and the run may go on to await the table.
        std::exception_ptr failure;
        try {
            const std::function<void(int, int)> measuring = [progress](int done, int total) {
                report(progress, EDraftStep::measuring, done, total);
            };
            co_await services.probe(marketCode, newPhrases, options.stop, measuring);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A limited, badKey or unusable refusal gives a text and the run goes on with what was
            // measured so far. Anything else is rethrown, and since that comes before the stop
            // check, a stop that surfaces as an exception leaves as that exception.
            unmeasuredWhy = measuringStopReason(failure);
            if (!unmeasuredWhy)
                std::rethrow_exception(failure);
        }
        if (options.stop && options.stop->isCancelled())
            co_return std::nullopt;
        // The table is built anew with the new phrases as extras, which brings in their rows and
        // the numbers the probe has just fetched.
        const MarketRows market1 = co_await readMarketRows(services.buildTable, current.id, marketCode, newPhrases);
        rows = market1.rows;
        for (const QString &phrase : newPhrases) {
            const auto row =
                std::find_if(rows.begin(), rows.end(), [&](const KeywordRow &r) { return r.keyword.phrase == phrase; });
            // A phrase with no row or no day stays out of the evidence and is listed in the draft
            // as unmeasured.
            if (row == rows.end() || !row->day()) {
                unmeasured << phrase;
                continue;
            }
            if (!measuredPhrases.contains(phrase)) {
                measured.push_back(planPhraseOfRow(*row, market1.ownSize));
                measuredPhrases.insert(phrase);
            }
        }
        // A refusal that cost no phrase its numbers is not worth telling: the reason is kept only
        // along with phrases it may explain.
        if (unmeasured.isEmpty())
            unmeasuredWhy.reset();
    }
    // Reached when neither the tracked rows nor the new phrases gave numbers; ending here spares
    // the writing requests.
    if (measured.empty())
        failWithAi(services.ai, tr.errors().drafts().nothingMeasured());

    DraftRunContext context;
    context.app = current;
    context.market = market;
    context.listing = listing;
    // Picked a second time, now with the new phrases among the candidates. The same list is stored
    // below as the draft's evidence.
    context.plan = pickMeasuredForPrompt(measured, rules.topRank);
    context.brandWords = brandWords;
    context.mutedPhrases = mutedPhrases;
    context.anchor = options.anchor;
    context.direction = options.direction;
    context.resultApps = resultAppsByPhraseExceptOwn(rows, current);
    context.rules = rules;
    context.renameMargin = renameMargin;
    context.clock = services.clock;
    const DraftWriter writer{services.ai, context, options.instructions, options.stop};

    report(options.progress, EDraftStep::writing);
    const std::vector<EDraftGoal> goals{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand};
    const WrittenVariants written = co_await writeAndPickVariants(writer, goals, listing.has_value());
    // With no variant kept, the run fails with a text built from the dropped ones, and the stored
    // draft is not touched.
    if (written.kept.empty()) {
        const VariantCheckContext check{current, marketCode, listing, context.plan, brandWords};
        failWithAi(services.ai, noVariantKeptText(check, goals, written.dropped));
    }

    ListingDraft draft;
    draft.appId = current.id;
    draft.marketCode = marketCode;
    draft.createdAt = draftCreatedAtNow(services.clock ? *services.clock : appClock());
    // Records the texts the variants were written against; without a listing these fields keep
    // their defaults.
    if (listing) {
        draft.baseName = listing->name;
        draft.baseSubtitle = listing->subtitle;
        draft.baseKeywords = listing->keywords;
    }
    draft.evidence = context.plan;
    draft.unmeasured = unmeasured;
    draft.unmeasuredWhy = unmeasuredWhy;
    draft.lists = brandWords;
    draft.variants = written.kept;
    draft.dropped = written.dropped;
    // The writer names its pick by goal, while the draft stores an id. With reach and top kept and
    // top picked, the id of the top variant is taken; if no kept variant has that goal, aiPick
    // stays unset.
    if (written.pick)
        for (const DraftVariant &variant : written.kept)
            if (variant.goal == *written.pick) {
                draft.aiPick = variant.id;
                break;
            }
    draft.critique = written.critique;
    draft.anchor = options.anchor;
    draft.direction = options.direction;

    report(options.progress, EDraftStep::checking);
    // The review is handed the draft as filled so far, so the fields above have to be set before
    // this call.
    draft.variants = co_await reviewVariants(writer, written.kept, draft);
    // The merge works on the draft the store hands in at saving, not on one read at the start, so
    // variants the user added or edited during the run are carried over.
    DraftStore::DraftChangeFn change = [fresh = draft](const std::optional<ListingDraft> &stored) {
        return mergeNewDraft(fresh, stored);
    };
    ListingDraft saved = co_await services.drafts->updateStoredDraft(current.id, marketCode, std::move(change));
    co_return saved;
}

// With a single market the direction is passed on and a failure leaves as an exception. With
// several, the direction is withheld from each run and failures are gathered in the outcome.
QCoro::Task<TaskOutcome> runDraftListingTask(DraftRunServices services, TrackedApp app, QStringList marketCodes,
                                             std::optional<ChosenVariant> anchor,
                                             std::optional<DraftDirection> direction, QString instructions,
                                             TaskHandle handle)
{
    // The handle and index are captured by value, since the callback lives on inside the run's
    // options. A single market reports no index.
    const auto progressOf = [handle](std::optional<int> marketIndex) {
        return [handle, marketIndex](EDraftStep step, int done, int total) {
            TaskChanges changes;
            changes.draftStep = step;
            changes.done = done;
            changes.total = total;
            changes.marketIndex = marketIndex;
            handle.update(changes);
        };
    };
    TaskOutcome outcome;
    if (marketCodes.size() == 1) {
        ListingDraftOptions options{anchor, direction, instructions, handle.token(), progressOf(std::nullopt)};
        const std::optional<ListingDraft> draft =
            co_await runListingDraft(services, app, marketCodes.first(), std::move(options));
        outcome.count = draft ? 1 : 0;
        co_return outcome;
    }
    int failed = 0;
    // Of three markets with one failure, the outcome has a count of 2, issues of 1 and the failed
    // market's text as its issue.
    for (int index = 0; index < marketCodes.size(); ++index) {
        if (handle.isCancelled())
            break;
        progressOf(index)(EDraftStep::reading, 0, 0);
        ListingDraftOptions options{anchor, std::nullopt, instructions, handle.token(), progressOf(index)};
        std::exception_ptr failure;
        std::optional<ListingDraft> draft;
        try {
            draft = co_await runListingDraft(services, app, marketCodes[index], std::move(options));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            outcome.count += draft ? 1 : 0;
            continue;
        }
        // A failure that arrives after the task was cancelled is taken as part of the stop and not
        // counted.
        if (handle.isCancelled())
            break;
        ++failed;
        // Only the first failure's text is kept; later ones just raise the count.
        if (!outcome.issue)
            outcome.issue = countryDisplayName(marketCodes[index]) + QStringLiteral(": ") + failureText(failure);
    }
    // Leaving the loop on a cancel always leaves failed below the number of markets, so a stopped
    // task does not end up as a failed one here.
    if (failed == marketCodes.size()) {
        TaskOutcome failedAll;
        failedAll.error = outcome.issue;
        co_return failedAll;
    }
    outcome.issues = failed;
    co_return outcome;
}

} // namespace quorvel
