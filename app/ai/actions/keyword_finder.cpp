/*
 * Searches one store market for new keywords of an app and writes them to the keyword store as
 * rows. A single state object travels by reference through the steps: listing, AI ideas, module
 * ideas, rivals and hints, ranking, AI choice and saving. The steps feed one shared pool of
 * phrases, and the set of taken phrases keeps a phrase from being added twice. A cancel token is
 * checked between steps, while a stop signal fired by that token reaches the hints requests. The
 * steps must keep their order, since later ones use earlier phrases as seeds and the proof marks
 * need the filled pool. The functions at the end, for hints, rivals, proof marks and the sorting
 * of failures, stand outside the run state and take their services as arguments.
 */
#include "app/ai/actions/keyword_finder.h"

#include "app/ai/actions/keyword_finder_prompts.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/rivals_store.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/finding/snapshot_pairs.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Both lengths count Unicode code points, as codePoints measures them, and not the UTF-16 units of
// QString::size().
constexpr int phraseMaxLength = 100;
constexpr int meaningMaxLength = 160;
// Applies to phrases that are suggested or put into the pool. Phrases the AI reports as held are
// saved even when they have more words.
constexpr int candidateMaxWords = 5;

// Converts to UCS-4 so that a character stored as a surrogate pair counts once: a lone emoji with
// a size() of 2 gives 1 here.
qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

// The phrase in normal form when it is usable (1 to 100 characters), else empty.
QString usablePhrase(const QString &text)
{
    const QString phrase = collapseSpaces(text).toLower();
    const qsizetype length = codePoints(phrase);
    return length >= 1 && length <= phraseMaxLength ? phrase : QString();
}

// The word count splits the text as given, so the phrase must already be in the form usablePhrase
// returns; two spaces in a row would count an empty part as a word. "photo editor for cat owners"
// has five words and passes, a sixth word fails it.
bool isValidCandidate(const QString &phrase)
{
    return !usablePhrase(phrase).isEmpty() && phrase.split(QLatin1Char(' ')).size() <= candidateMaxWords;
}

// A meaning that is too long is dropped, not cut: 160 characters pass, 161 give nullopt. The
// phrase itself is still used, only without a meaning.
std::optional<QString> meaningOf(const Json &item)
{
    const auto found = item.find("meaning");
    if (found == item.end() || !found->is_string())
        return std::nullopt;
    const QString meaning = collapseSpaces(QString::fromStdString(found->get<std::string>()));
    const qsizetype length = codePoints(meaning);
    if (length == 0 || length > meaningMaxLength)
        return std::nullopt;
    return meaning;
}

// A missing key, a value of another type and an empty string all come back as an empty string, so
// callers need just one check.
QString textOf(const Json &item, const char *key)
{
    const auto found = item.find(key);
    return found != item.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The brand rule of both answers: whether the phrase may come in, and its brand mark.
std::pair<bool, bool> brandVerdict(const Json &item, const BrandAllowance &brands)
{
    const QString brand = textOf(item, "brand");
    if (brand == QStringLiteral("own"))
        return {brands.own, true};
    if (brand == QStringLiteral("other"))
        return {brands.others, true};
    // Any other value, a missing one included, counts as no brand, so the phrase is allowed and
    // unmarked.
    return {true, false};
}

// Gives an empty array for an answer of another form, so the loops over it simply run zero times.
// The array is a copy and does not depend on the answer's lifetime.
Json keywordItemsOf(const Json &answer)
{
    if (!answer.is_object())
        return Json::array();
    const auto found = answer.find("keywords");
    return found != answer.end() && found->is_array() ? *found : Json::array();
}

// Being seen outranks being asked: a phrase that is in both sets is confirmed. Unchecked means
// that this run learned nothing about the phrase, which is why runMarket does not write that value
// over a stored mark.
EKeywordProof proofOf(const PhraseIdeaPool &pool, const QString &phrase)
{
    if (pool.seen.contains(phrase))
        return EKeywordProof::confirmed;
    if (pool.asked.contains(phrase))
        return EKeywordProof::unconfirmed;
    return EKeywordProof::unchecked;
}

QString failureText(std::exception_ptr failure)
{
    return toOperationError(failure).message();
}

// Everything one market run holds while it works.
struct MarketRun
{
    FinderServices services;
    TrackedApp app;
    QString market;
    BrandAllowance brands;
    std::shared_ptr<CancelToken> cancel;
    MarketFindOptions options;
    FinderLimits limits;
    AppSettings settings;
    bool smartAi = false;
    // Starts from the options, the smart connection and the gateway, and is switched off when the
    // ideas request fails, so that the choice step is not asked either. smartAi keeps its value in
    // that case.
    bool mayUseAi = false;
    bool hintsServed = false;
    std::optional<StoreListing> listing;
    QStringList tracked;
    // Text for the prompts only: an entry may carry the user's note in brackets, so it cannot be
    // compared with phrases. The bare hidden phrases are in taken.
    QStringList hidden;
    // Phrases that must not be added again: those the market already has, hidden ones included,
    // then the held and the newly chosen ones. Whoever adds a row has to insert its phrase here
    // too.
    QSet<QString> taken;
    // Set once per run, so all rows made by one run carry the same time.
    QDateTime since;
    PhraseIdeaPool pool;
    // Proposals of the AI and the modules in the order they came, including held phrases and ones
    // with too many words. They also serve as seeds, so users of this list check validity and
    // taken themselves.
    QStringList candidates;
    // Meanings and brand marks from the ideas answer, kept by phrase because the rows for these
    // phrases are made only after ranking.
    QHash<QString, std::optional<QString>> meanings;
    QHash<QString, bool> brandMarks;
    std::vector<TrackedKeyword> marketKeywords;
    std::vector<TrackedKeyword> heldRows;
    std::vector<TrackedKeyword> newRows;
    // Failures that did not end the run. They go back with the result, so a caller can get added
    // rows and a trouble text together.
    std::optional<QString> aiTrouble;
    std::optional<QString> moduleTrouble;

    // The token is dereferenced without a check; findKeywordsInMarket puts a fresh one in place of
    // a null token before the run starts.
    bool cancelled() const { return cancel->isCancelled(); }
    void stage(FinderStage stage) const
    {
        if (options.onStage)
            options.onStage(stage);
    }
    void step() const
    {
        if (options.onStep)
            options.onStep();
    }
    MarketFindResult result(int added) const { return {added, aiTrouble, moduleTrouble}; }

    // Builds a row in memory and saves nothing. The meaning's language is set only together with a
    // meaning, and the proof is left for runMarket to fill in once the hints have been asked.
    TrackedKeyword row(const QString &phrase, EKeywordOrigin origin, std::optional<QString> meaning, bool brand) const
    {
        TrackedKeyword keyword;
        keyword.uid = newUniqueId();
        keyword.appId = app.id;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.origin = origin;
        keyword.brand = brand;
        keyword.meaning = std::move(meaning);
        if (keyword.meaning)
            keyword.meaningLang = settings.meaningLanguage;
        keyword.since = since;
        return keyword;
    }

    // The count is the number of phrases to ask for: the ideas prompt passes the propose limit,
    // the choice prompt the keep limit.
    FinderPromptInput promptInput(int count) const
    {
        FinderPromptInput input;
        input.app = app;
        input.market = marketOrFail(market);
        input.hiddenPhrases = hidden;
        input.brands = brands;
        input.hint = options.hint;
        input.count = count;
        input.listing = listing;
        input.meaningLanguageName = languageName(settings.meaningLanguage);
        return input;
    }
};

ResolvedSource sourceOf(const MarketRun &run, const QString &market, DataKind kind)
{
    if (!run.services.modules)
        return NoSourceRoute{kind, market};
    return resolveDataSource(*run.services.modules, run.settings.sourceRoles, market, kind);
}

// Step 2: the stored listing, read from the store first when it was never read.
QCoro::Task<void> readListing(MarketRun &run)
{
    auto finding = run.services.listings->findListingForMarket(run.app.id, run.market);
    run.listing = co_await finding;
    // An idea is never looked up in the store, and a listing with a read time is used as stored,
    // so the fetch below runs only for an app whose listing is absent or has not been read.
    if (run.app.kind == EAppKind::idea || (run.listing && run.listing->readAt))
        co_return;
    run.stage(FinderStage::asking);
    const auto *modules = run.services.modules;
    const SourceRouteTable routes = run.settings.sourceRoles;
    // The callback holds its own copy of the routes and resolves the market it is handed, so it
    // does not reach back into the run state.
    ListingSourceOf listingSource = [modules, routes](const QString &market) -> ResolvedSource {
        if (!modules)
            return NoSourceRoute{DataKind::listing, market};
        return resolveDataSource(*modules, routes, market, DataKind::listing);
    };
    try {
        auto fetching = fetchStoreListing(*run.services.listings, listingSource, run.app, run.market);
        // An empty result leaves the stored listing in place instead of clearing it.
        std::optional<StoreListing> fetched = co_await fetching;
        if (fetched)
            run.listing = std::move(fetched);
    } catch (...) {
        // The stored listing, or none, stays.
    }
}

// Step 4: the AI's own phrases. Gives false when the run is to end (cancelled).
QCoro::Task<bool> askAiIdeas(MarketRun &run)
{
    run.stage(FinderStage::thinking);
    const AiJsonRequest request =
        buildKeywordIdeasPrompt(run.promptInput(run.limits.propose), run.tracked, run.options.patternListing);
    Json answer;
    try {
        auto asking = askAiJson(*run.services.ai, request, run.cancel);
        answer = co_await asking;
        // Checked inside the try so that an answer of the wrong shape goes through the same
        // handlers as a failed request.
        requireReplyShape(answer, request.schema);
    } catch (const AiError &error) {
        // An answer that cannot be used (another shape, no JSON) is the run's failure, not
        // a search without the AI.
        if (error.kind() == AiErrorKind::badAnswer && !run.cancelled())
            throw;
        if (run.cancelled())
            co_return false;
        // The run goes on with modules, rivals and hints; the failure is only noted and the AI is
        // not asked again.
        run.aiTrouble = failureText(std::current_exception());
        run.mayUseAi = false;
        co_return true;
    } catch (...) {
        if (run.cancelled())
            co_return false;
        run.aiTrouble = failureText(std::current_exception());
        run.mayUseAi = false;
        co_return true;
    }
    const bool idea = run.app.kind == EAppKind::idea;
    for (const Json &item : keywordItemsOf(answer)) {
        if (!item.is_object())
            continue;
        const QString phrase = usablePhrase(textOf(item, "phrase"));
        // Phrases the market already has are skipped, hidden ones too, so a keyword the user has
        // hidden does not return as a suggestion.
        if (phrase.isEmpty() || run.taken.contains(phrase))
            continue;
        const auto [allowed, brand] = brandVerdict(item, run.brands);
        if (!allowed)
            continue;
        // Added before the held check on purpose of seeding: held phrases are not suggested, but
        // they are still used as seeds for rivals and hints.
        run.candidates << phrase;
        // A held phrase is one the AI reports as already in the listing. For an idea the mark is
        // ignored and the phrase is treated as an ordinary proposal.
        const bool held = textOf(item, "kind") == QStringLiteral("held") && !idea;
        if (!held) {
            if (isValidCandidate(phrase))
                run.pool.addOrigin(phrase, IdeaOrigin::ai);
            run.meanings.insert(phrase, meaningOf(item));
            run.brandMarks.insert(phrase, brand);
        } else {
            // Marks the phrase as taken at once, which keeps a repeat in the same answer and the
            // later suggestion steps from making a second row for it.
            run.taken.insert(phrase);
            run.heldRows.push_back(run.row(phrase, EKeywordOrigin::listing, meaningOf(item), brand));
        }
    }
    co_return true;
}

// Step 7: the keyword-idea modules. Gives false when a stop ends the run.
QCoro::Task<bool> askModules(MarketRun &run)
{
    if (!run.services.modules)
        co_return true;
    for (const QString &moduleId : run.options.moduleIds) {
        const LoadedModule *module = run.services.modules->module(moduleId);
        // A module without a manifest, an ideas scope or a source is passed over silently and
        // leaves no trouble text.
        if (!module || !module->manifest || !module->manifest->ideas || module->sourceOrder.isEmpty())
            continue;
        const StoreScope &scope = *module->manifest->ideas;
        if (!moduleServesMarket(scope.stores, scope.markets, run.market))
            continue;
        // The shared pointer and the copied name carry the request through the await; the module
        // pointer is not used again after it.
        const std::shared_ptr<ModuleSource> source = module->sources.at(module->sourceOrder.first());
        const QString moduleName = module->manifest->name;
        Json appObject = Json::object();
        appObject["name"] = run.app.name.toStdString();
        appObject["storeId"] = run.app.storeId ? Json(run.app.storeId->toStdString()) : Json();
        appObject["store"] = enumName(run.app.store).toStdString();
        appObject["developer"] = run.app.developer.toStdString();
        appObject["about"] = run.app.kind == EAppKind::idea ? Json(run.app.about.toStdString()) : Json();
        Json arguments = Json::object();
        arguments["app"] = std::move(appObject);
        Json phrases = Json::array();
        for (const QString &phrase : run.tracked)
            phrases.push_back(phrase.toStdString());
        arguments["phrases"] = std::move(phrases);
        arguments["limit"] = run.limits.propose;
        QStringList ideas;
        try {
            ResolvedSource resolved = source;
            auto asking = ideasFromSource(std::move(resolved), std::move(arguments), run.market);
            ideas = co_await asking;
        } catch (...) {
            // A stop ends the whole step, while any other failure costs only this module: the
            // first one is kept as the trouble text and the loop moves on to the next module.
            if (isStopFailure(std::current_exception()))
                co_return false;
            if (!run.moduleTrouble)
                run.moduleTrouble = texts::currentTranslations().errors().modules().ideasFailed(
                    {.name = moduleName, .error = failureText(std::current_exception())});
            continue;
        }
        // The limit is also sent to the module, but the cut here holds even if it returns more:
        // with a limit of 25, a reply of 60 ideas has its first 25 looked at.
        for (const QString &text : ideas.mid(0, run.limits.propose)) {
            const QString phrase = usablePhrase(text);
            // A phrase that is already a candidate is skipped before its origin is recorded, so
            // one the AI proposed first does not get the module origin as well.
            if (phrase.isEmpty() || run.taken.contains(phrase) || run.candidates.contains(phrase))
                continue;
            run.candidates << phrase;
            if (isValidCandidate(phrase))
                run.pool.addOrigin(phrase, IdeaOrigin::module);
        }
    }
    co_return true;
}

// Keeps the first occurrence of each phrase and the order of the list. Callers cut such lists from
// the front, so the order is their priority.
QStringList distinct(const QStringList &phrases)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &phrase : phrases)
        if (!phrase.isEmpty() && !seen.contains(phrase)) {
            seen.insert(phrase);
            out << phrase;
        }
    return out;
}

// The first failure of the passes and the first fatal one.
struct HintsFailures
{
    std::optional<OperationError> first;
    std::optional<OperationError> fatal;

    void note(const HintsPass &pass)
    {
        if (!pass.error)
            return;
        if (!first)
            first = pass.error;
        if (!fatal && isFatalFailure(*pass.error))
            fatal = pass.error;
    }
};

// Step 9: rivals and hints. Gives false when the run is to end (cancelled).
QCoro::Task<bool> askRivalsAndHints(MarketRun &run, StopSignalPtr stop, HintsFailures &failures)
{
    QStringList ideaSeeds;
    // Phrases from the idea's own description stand in only when neither the AI nor the modules
    // proposed anything.
    if (run.app.kind == EAppKind::idea && run.candidates.isEmpty())
        ideaSeeds = aboutPhrases(run.app.about).mid(0, 12);
    run.stage(FinderStage::asking);
    QStringList rivalSeeds;
    if (run.listing)
        rivalSeeds << listingPhrases(*run.listing, 3);
    rivalSeeds << run.tracked << run.candidates << ideaSeeds;
    QStringList keywordPhrases;
    // Takes all keywords of the market, hidden ones included, since their stored snapshots show
    // rivals just as well.
    for (const TrackedKeyword &keyword : run.marketKeywords)
        keywordPhrases << keyword.phrase;
    auto gathering =
        rivalCardsForMarket(run.services, run.app, run.market, keywordPhrases, distinct(rivalSeeds), run.cancel);
    const std::vector<AppCard> cards = co_await gathering;
    for (const RivalPhrase &rival : rivalPhrases(cards, run.app.developer, run.app.storeId)) {
        const QString phrase = usablePhrase(rival.phrase);
        if (!phrase.isEmpty() && !run.taken.contains(phrase) && isValidCandidate(phrase))
            run.pool.addOrigin(phrase, IdeaOrigin::rivals);
    }
    if (run.cancelled())
        co_return false;

    // The idea seeds belong to the second branch only: with a listing the seeds start from its
    // phrases, without one from the first 12 tracked keywords plus the idea seeds.
    QStringList seeds = run.listing ? listingPhrases(*run.listing, 12) : run.tracked.mid(0, 12) + ideaSeeds;
    seeds << run.candidates.mid(0, run.limits.seedCandidates);
    seeds = distinct(seeds);
    auto firstPass = askHintsForSeeds(run.services, seeds, run.market, &run.pool, run.cancel, stop);
    HintsPass pass = co_await firstPass;
    failures.note(pass);
    const QSet<QString> seedSet(seeds.begin(), seeds.end());
    // The second pass asks about the eight best ranked ideas so far, passing the first seeds along
    // to the ranking. A pass that ended with stopped set skips the passes after it, because the
    // source gave a limit or a fatal failure.
    if (!pass.stopped) {
        const QStringList heard = rankedIdeas(run.pool, run.listing, seedSet).mid(0, 8);
        auto secondPass = askHintsForSeeds(run.services, heard, run.market, &run.pool, run.cancel, stop);
        pass = co_await secondPass;
        failures.note(pass);
    }
    if (!pass.stopped) {
        // The third pass looks for proof of ideas that no hint has confirmed yet. Taken phrases
        // and the first seeds are excluded, so its limited number of requests is not spent on
        // them.
        QSet<QString> excluded = run.taken;
        excluded.unite(seedSet);
        const QStringList unheard = unconfirmedIdeas(run.pool, excluded).mid(0, run.limits.confirm);
        auto confirming = askHintsForSeeds(run.services, unheard, run.market, &run.pool, run.cancel, stop);
        pass = co_await confirming;
        failures.note(pass);
    }
    co_return !run.cancelled();
}

// Step 12: the AI's choice among the ranked phrases. Gives false when cancelled; sets
// `chosen` when a choice was made.
QCoro::Task<bool> askAiChoice(MarketRun &run, const QStringList &ranked, bool &chosen)
{
    run.stage(FinderStage::choosing);
    const QStringList offered = ranked.mid(0, run.limits.offer);
    const AiJsonRequest request = buildHintChoicePrompt(run.promptInput(run.limits.keep), offered);
    Json answer;
    try {
        auto asking = askAiJson(*run.services.ai, request, run.cancel);
        answer = co_await asking;
        requireReplyShape(answer, request.schema);
    } catch (const AiError &error) {
        if (error.kind() == AiErrorKind::badAnswer && !run.cancelled())
            throw;
        if (run.cancelled())
            co_return false;
        if (!run.aiTrouble)
            run.aiTrouble = failureText(std::current_exception());
        co_return true;
    } catch (...) {
        if (run.cancelled())
            co_return false;
        if (!run.aiTrouble)
            run.aiTrouble = failureText(std::current_exception());
        co_return true;
    }
    // Set before the items are read, so an answer that picks nothing usable still counts as a
    // choice and the top of the ranking is not added in its place.
    chosen = true;
    const QSet<QString> offeredSet(offered.begin(), offered.end());
    int taken = 0;
    for (const Json &item : keywordItemsOf(answer)) {
        if (taken >= run.limits.keep)
            break;
        if (!item.is_object())
            continue;
        const QString phrase = usablePhrase(textOf(item, "phrase"));
        const auto [allowed, brand] = brandVerdict(item, run.brands);
        // Only phrases from the offered list are accepted, so the AI cannot bring in a phrase at
        // this point that skipped the ranking. Inserting into taken below also drops repeats
        // within the answer.
        if (phrase.isEmpty() || !offeredSet.contains(phrase) || !allowed || run.taken.contains(phrase))
            continue;
        run.taken.insert(phrase);
        std::optional<QString> meaning = meaningOf(item);
        // The meaning given with the choice wins; without one, the meaning from the ideas answer
        // is used, if there was any.
        if (!meaning)
            meaning = run.meanings.value(phrase);
        run.newRows.push_back(run.row(phrase, EKeywordOrigin::suggested, std::move(meaning), brand));
        ++taken;
    }
    co_return true;
}

QCoro::Task<MarketFindResult> runMarket(MarketRun &run, StopSignalPtr stop)
{
    // 1. Preparation.
    run.limits = finderLimitsOf(run.app.kind);
    // The result is not used here. The call stands first so that a market it refuses ends the run
    // before a store or the AI is touched.
    marketOrFail(run.market);
    run.settings = run.services.settings->current();
    run.smartAi = aiConnectionFor(run.settings, AiPurpose::smart).has_value();
    run.mayUseAi = run.options.useAi && run.smartAi && run.services.ai;
    run.hintsServed =
        run.services.modules && canServeHints(*run.services.modules, run.settings.sourceRoles, run.app.store);
    // The wish for confirmed phrases only counts when hints can be served; without hints no phrase
    // could be confirmed this way, so the remaining candidates are let in.
    const bool strict = run.options.confirmedOnly && run.hintsServed;

    // 2. Listing.
    co_await readListing(run);

    // 3. Keywords of the market.
    auto loading = run.services.keywords->loadAppKeywords(run.app.id);
    const std::vector<TrackedKeyword> all = co_await loading;
    for (const TrackedKeyword &keyword : all) {
        if (keyword.marketCode != run.market)
            continue;
        run.marketKeywords.push_back(keyword);
        // The note travels with the phrase into the prompt: "free games" with the note "too broad"
        // becomes "free games (too broad)".
        if (keyword.muted)
            run.hidden << (keyword.note.isEmpty()
                               ? keyword.phrase
                               : keyword.phrase + QStringLiteral(" (") + keyword.note + QLatin1Char(')'));
        else
            run.tracked << keyword.phrase;
        run.taken.insert(keyword.phrase);
    }
    run.since = appClock().now();

    // 4, 5. AI ideas.
    if (run.mayUseAi) {
        auto asking = askAiIdeas(run);
        if (!co_await asking)
            co_return MarketFindResult{};
    }
    if (run.cancelled())
        co_return run.result(0);

    // 6. The held phrases are saved at once.
    auto savingHeld = run.services.keywords->addKeywordRows(run.heldRows);
    const int savedCount = co_await savingHeld;

    // 7, 8. Module ideas.
    auto askingModules = askModules(run);
    if (!co_await askingModules)
        co_return run.result(savedCount);
    // Steps follow smartAi and not mayUseAi, so a run that reaches its end reports three steps
    // with a smart connection and one without, even if the AI failed on the way.
    if (run.smartAi)
        run.step();
    if (run.cancelled())
        co_return run.result(savedCount);

    // 9. Rivals and hints.
    HintsFailures failures;
    if (run.hintsServed) {
        auto asking = askRivalsAndHints(run, stop, failures);
        if (!co_await asking)
            co_return run.result(savedCount);
    }
    // 10.
    if (run.smartAi)
        run.step();

    // 11 to 14. Ranking, the choice, the rest.
    const QStringList ranked = rankedIdeas(run.pool, run.listing, run.taken);
    bool chosen = false;
    if (!ranked.isEmpty() && run.mayUseAi) {
        auto choosing = askAiChoice(run, ranked, chosen);
        if (!co_await choosing)
            co_return run.result(savedCount);
    }
    if (!chosen) {
        for (const QString &phrase : ranked.mid(0, run.limits.keep)) {
            if (run.taken.contains(phrase))
                continue;
            run.taken.insert(phrase);
            run.newRows.push_back(run.row(phrase, EKeywordOrigin::suggested, run.meanings.value(phrase),
                                          run.brandMarks.value(phrase, false)));
        }
    }
    // Adds candidates that have no weight in the pool. A candidate that has one was open to
    // ranking, so it is left out here and a phrase the choice passed over does not slip back in.
    if (!strict) {
        for (const QString &phrase : std::as_const(run.candidates)) {
            if (run.pool.weights.contains(phrase) || !isValidCandidate(phrase) || run.taken.contains(phrase))
                continue;
            run.taken.insert(phrase);
            run.newRows.push_back(run.row(phrase, EKeywordOrigin::suggested, run.meanings.value(phrase),
                                          run.brandMarks.value(phrase, false)));
        }
    }

    // 15. Proof marks of the market's keywords and of the held rows.
    QHash<QString, EKeywordProof> proofs;
    // Writes only real news: an unchecked phrase keeps its stored mark, and an equal mark is not
    // written again. A confirmed keyword does turn unconfirmed when this run asked about it and
    // did not see it.
    const auto markProof = [&](const TrackedKeyword &keyword) {
        const EKeywordProof proof = proofOf(run.pool, keyword.phrase);
        if (proof != EKeywordProof::unchecked && proof != keyword.proof)
            proofs.insert(keyword.uid, proof);
    };
    for (const TrackedKeyword &keyword : run.marketKeywords)
        markProof(keyword);
    // The held rows were saved before any hint was asked, so their proof has to follow as an
    // update by uid. The new rows get theirs before they are written.
    for (const TrackedKeyword &keyword : run.heldRows)
        markProof(keyword);
    auto marking = setKeywordProofs(*run.services.keywords, run.app.id, proofs);
    co_await marking;

    // 16, 17. The rest of the rows, then the failure that must be told.
    if (!failures.first || savedCount + int(run.newRows.size()) > 0) {
        for (TrackedKeyword &keyword : run.newRows)
            keyword.proof = proofOf(run.pool, keyword.phrase);
        auto saving = run.services.keywords->addKeywordRows(run.newRows);
        const int written = co_await saving;
        run.step();
        // Thrown after saving, so the rows found before a bad key or an unusable source are kept
        // even though the caller sees a failure.
        if (failures.fatal)
            throw *failures.fatal;
        co_return run.result(savedCount + written);
    }
    // Reached only when first is set, which makes the dereference valid. The fatal failure is
    // preferred over an earlier, milder one.
    throw failures.fatal ? *failures.fatal : *failures.first;
}

} // namespace

// The returned reference is to a function-local static and stays valid until the program ends. The
// values are positional and must match the field order of FinderLimits.
const FinderLimits &finderLimitsOf(EAppKind kind)
{
    static const FinderLimits app{25, 12, 12, 24, 90};
    static const FinderLimits idea{40, 20, 20, 40, 120};
    return kind == EAppKind::idea ? idea : app;
}

FinderServices finderServicesOf(ServiceContainer &services)
{
    FinderServices found;
    // The three resolved services are used throughout without a null check. Those fetched with
    // find may be null, and the code tests each of them before use.
    found.keywords = &services.resolve<KeywordsStore>();
    found.listings = &services.resolve<ListingsStore>();
    found.settings = &services.resolve<SettingsStore>();
    found.snapshots = services.find<SnapshotsStore>();
    found.rivals = services.find<RivalsStore>();
    found.modules = services.find<ModuleManager>();
    found.ai = services.find<AiGateway>();
    found.scans = services.find<ScanEngine>();
    return found;
}

QCoro::Task<MarketFindResult> findKeywordsInMarket(FinderServices services, TrackedApp app, QString marketCode,
                                                   BrandAllowance brands, std::shared_ptr<CancelToken> cancel,
                                                   MarketFindOptions options)
{
    if (!cancel)
        cancel = std::make_shared<CancelToken>();
    // Lives in this coroutine's frame until runMarket has finished, which is what lets the steps
    // take it by reference across their awaits.
    MarketRun run;
    run.services = services;
    run.app = std::move(app);
    run.market = std::move(marketCode);
    run.brands = brands;
    run.cancel = cancel;
    run.options = std::move(options);
    // The module and hints requests end on this signal; it is let go whatever the outcome.
    StopSignalPtr stop = StopSignal::create();
    // The listener shares ownership of the signal, so a cancel can fire it at any time until
    // removal. Both ways out below remove it; otherwise a longer-lived token would keep the signal
    // and its listener.
    const std::function<void()> removeListener = listenWithRemover(cancel, [stop] { stop->fire(); });
    try {
        auto running = runMarket(run, stop);
        MarketFindResult result = co_await running;
        removeListener();
        co_return result;
    } catch (...) {
        removeListener();
        throw;
    }
}

// Asks the seeds one after another and adds the phrases to the pool, which must not be null and
// must outlive the call. Phrases from seeds that succeeded stay in the pool whatever happens
// later.
QCoro::Task<HintsPass> askHintsForSeeds(FinderServices services, QStringList seeds, QString marketCode,
                                        PhraseIdeaPool *pool, std::shared_ptr<CancelToken> cancel, StopSignalPtr stop)
{
    HintsPass pass;
    const AppSettings settings = services.settings->current();
    for (const QString &seed : seeds) {
        if (cancel && cancel->isCancelled())
            break;
        QStringList hints;
        try {
            // Resolved anew for each seed because the request takes the source by move.
            ResolvedSource source = services.modules
                ? resolveDataSource(*services.modules, settings.sourceRoles, marketCode, DataKind::hints)
                : ResolvedSource(NoSourceRoute{DataKind::hints, marketCode});
            auto asking = hintsFromSource(std::move(source), seed, marketCode, stop);
            hints = co_await asking;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // A stop ends the pass without an error and without setting stopped; the caller learns
            // of it from the cancel token.
            if (isStopFailure(failure))
                break;
            const std::optional<OperationError> error = operationFailureOf(failure);
            if (!error)
                throw;
            // A fatal failure replaces a milder one noted earlier, whereas a limit below reports
            // the first error of the pass. Other failures skip just the one seed.
            if (isFatalFailure(*error))
                co_return HintsPass{true, error};
            if (!pass.error)
                pass.error = error;
            if (error->kind() == EActionFailure::limited)
                co_return HintsPass{true, pass.error};
            continue;
        }
        addHintPhrases(*pool, seed, hints);
    }
    co_return pass;
}

// Joins the leading apps of the latest snapshots with the app's saved rivals. A card can appear
// more than once, for example when an app leads for two phrases.
QCoro::Task<std::vector<AppCard>> rivalCardsForMarket(FinderServices services, TrackedApp app, QString marketCode,
                                                      QStringList keywordPhrases, QStringList seeds,
                                                      std::shared_ptr<CancelToken> cancel)
{
    std::vector<AppCard> cards;
    if (services.snapshots) {
        std::map<QString, SnapshotPair> found;
        if (!keywordPhrases.isEmpty()) {
            QStringList markets{marketCode};
            auto reading = readLatestSnapshots(*services.snapshots, markets, keywordPhrases);
            found = co_await reading;
        }
        const auto anyLatest = [&found] {
            return std::any_of(found.begin(), found.end(), [](const auto &entry) { return entry.second.latest; });
        };
        // Live probing happens only if the stored snapshots have nothing for these keywords, and
        // then for at most three phrases. The snapshots are read again afterwards, since the
        // probe's return value is not used.
        if (!anyLatest() && !seeds.isEmpty() && services.scans) {
            const QStringList probed = seeds.mid(0, 3);
            std::vector<ScanPair> pairs;
            for (const QString &seed : probed)
                pairs.push_back(ScanPair{marketCode, seed});
            try {
                auto probing = services.scans->probePhrases(std::move(pairs), cancel);
                co_await probing;
            } catch (...) {
                // Stops and known source failures are tolerated, as the run can go on with fewer
                // rivals. Any other exception is passed on.
                if (!operationFailureOf(std::current_exception()) && !isStopFailure(std::current_exception()))
                    throw;
            }
            QStringList markets{marketCode};
            auto reading = readLatestSnapshots(*services.snapshots, markets, probed);
            found = co_await reading;
        }
        for (const auto &[key, pair] : found)
            if (pair.latest)
                for (std::size_t i = 0; i < pair.latest->leaders.size() && i < 10; ++i)
                    cards.push_back(pair.latest->leaders[i]);
    }
    if (services.rivals) {
        auto reading = rivalsOfApp(*services.rivals, app.id);
        const std::vector<RivalRecord> rivals = co_await reading;
        for (const RivalRecord &rival : rivals)
            if (!rival.ignored)
                cards.push_back(rival.card);
    }
    co_return cards;
}

// Sorted from the oldest to the newest; the stable sort leaves rivals with the same time in the
// order the store gave them.
QCoro::Task<std::vector<RivalRecord>> rivalsOfApp(RivalsStore &rivals, QString appId)
{
    auto reading = rivals.rivalsOfApp(appId);
    const std::vector<DBRivalItem> rows = co_await reading;
    std::vector<RivalRecord> records;
    for (const DBRivalItem &row : rows)
        records.push_back(rivalFromRow(row));
    std::stable_sort(records.begin(), records.end(),
                     [](const RivalRecord &a, const RivalRecord &b) { return a.since < b.since; });
    co_return records;
}

// The proofs are keyed by keyword uid. An empty set neither writes nor emits the change signal, so
// listeners are not woken for nothing.
QCoro::Task<void> setKeywordProofs(KeywordsStore &keywords, QString appId, QHash<QString, EKeywordProof> proofs)
{
    if (proofs.isEmpty())
        co_return;
    auto writing = keywords.updateKeywordProofs(std::move(proofs));
    co_await writing;
    emit keywords.keywordsChanged(appId, false);
}

// Finds the type by rethrowing, so the pointer must not be null: std::rethrow_exception is
// undefined for a null one.
bool isStopFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SourceStopped &) {
        return true;
    } catch (const TaskStoppedError &) {
        return true;
    } catch (const OperationError &error) {
        return error.kind() == EActionFailure::stopped;
    } catch (...) {
    }
    return false;
}

// Gives nullopt both for a stop and for an unknown exception, so callers that treat the two
// differently must ask isStopFailure as well. Testing for a stop first keeps an OperationError of
// the stopped kind from being reported as a failure.
std::optional<OperationError> operationFailureOf(std::exception_ptr failure)
{
    if (isStopFailure(failure))
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const OperationError &error) {
        return error;
    } catch (const SourceError &) {
        return toOperationError(failure);
    } catch (...) {
    }
    return std::nullopt;
}

// These two kinds end a hints pass at once and are thrown even after rows were saved; a limit also
// ends the pass but is not fatal.
bool isFatalFailure(const OperationError &error)
{
    return error.kind() == EActionFailure::badKey || error.kind() == EActionFailure::unusable;
}

} // namespace quorvel
