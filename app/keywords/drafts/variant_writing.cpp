/*
 * Runs the model exchanges that write variants and review them. writeAndPickVariants turns an
 * answer into scored candidates, asks again for weak or absent ones, and finally sorts them by
 * whether they break a store rule. reviewVariants evaluates the draft, sends the variants with
 * notes on what was found, and tries every usable fix in a copy of the draft before applying it.
 * Both take the run context, the model client and the stop signal from one DraftWriter, which must
 * outlive the returned task. Replies are checked against the request's schema before anything is
 * read from them.
 */
#include "app/keywords/drafts/variant_writing.h"

#include "app/core/records/keyword_work.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/json_shape.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/drafts/draft_prompt_lines.h"
#include "app/keywords/drafts/review_prompt.h"
#include "app/keywords/drafts/variant_notes.h"
#include "app/keywords/drafts/variants_answer.h"
#include "app/keywords/drafts/variants_prompt.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Bounds the repair loop: with the first request, a run sends at most three writing requests, even
// when the rewrites never improve.
constexpr int repairPasses = 2;

// The best variant so far for one goal, with the score a rewrite has to beat.
struct Candidate
{
    EDraftGoal goal;
    ScoredVariant scored;
};

// The pointer goes into the vector, so a later push_back may leave it dangling; look it up again
// after adding a candidate. Null means the goal has no variant yet.
Candidate *candidateOf(std::vector<Candidate> &candidates, EDraftGoal goal)
{
    for (Candidate &candidate : candidates)
        if (candidate.goal == goal)
            return &candidate;
    return nullptr;
}

// Gives null both for a value that is no object and for an absent key, so callers can probe model
// output without exceptions. The pointer lives as long as the object.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString fieldTextOf(const DraftVariant &variant, EListingField field)
{
    return variantFieldText(variant, field);
}

// Maps the model's field name to a field a fix may touch. Anything else gives nothing and the fix
// is skipped: "description" for every store, and "keywords" outside the App Store, where variants
// carry description phrases instead.
std::optional<EListingField> fixField(const Json &fix, EStore store)
{
    const Json *field = member(fix, "field");
    if (!field || !field->is_string())
        return std::nullopt;
    const std::string name = field->get<std::string>();
    if (name == "name")
        return EListingField::name;
    if (name == "subtitle")
        return EListingField::subtitle;
    if (name == "keywords" && store == EStore::appStore)
        return EListingField::keywords;
    return std::nullopt;
}

// The draft with the variant in place of its namesake.
ListingDraft draftWithVariant(const ListingDraft &draft, const DraftVariant &variant)
{
    // The choice is handed on unchanged; only the variant list differs from the given draft.
    return draftWithChoiceAndVariants(draft, draft.chosen, variantsWithReplaced(draft.variants, variant));
}

// Puts an assessment into phrases for the review prompt. A variant without an assessment, or one
// with no losses and no near twin, gets an empty list.
QStringList reviewNotes(const VariantAssessment *assessment, const ListingDraft &draft)
{
    QStringList notes;
    if (!assessment)
        return notes;
    if (assessment->comparison) {
        if (!assessment->comparison->lost.isEmpty())
            notes << QStringLiteral("it drops phrases the app is in the top 10 for: ") +
                    quotedList(assessment->comparison->lost);
        if (!assessment->comparison->weakened.isEmpty())
            notes << QStringLiteral("it moves phrases the app is in the top 10 for to a weaker place: ") +
                    quotedList(assessment->comparison->weakened);
    }
    // The twin is named by its text because the model sees labels, not variant ids. An id that is
    // not in the draft adds no note.
    if (assessment->similarTo)
        if (const DraftVariant *similar = draftVariantById(draft, assessment->similarTo))
            notes << QStringLiteral("it is almost the same as the variant named ") + quotedText(similar->name);
    return notes;
}

} // namespace

// Gathers what the writing prompt needs from the run. Goals, earlier variants and rewrites are
// taken by value and moved in, so a caller that needs its lists again must pass copies.
VariantsPromptInput variantsPromptInput(const DraftWriter &writer, std::vector<EDraftGoal> goals,
                                        std::vector<DraftVariant> before, bool critique,
                                        std::vector<VariantRewrite> rewrites)
{
    const DraftRunContext &context = writer.context;
    const DraftEvaluation &now = context.listingNowEvaluation();
    VariantsPromptInput input;
    input.app = context.app;
    input.market = context.market;
    input.listingNow = context.listing;
    input.anchor = context.anchor;
    input.direction = context.direction;
    input.instructions = writer.instructions;
    input.mutedPhrases = context.mutedPhrases;
    input.brandWords = context.brandWords;
    input.nowFindings = now.listingFindings;
    input.nowCoverage = now.listingCoverage;
    input.thirdFieldKnown = now.thirdFieldCounts;
    input.measuredPhrases = context.plan;
    input.topApps = context.resultApps;
    input.rules = context.rules;
    input.goals = std::move(goals);
    input.variantsBefore = std::move(before);
    input.rewrites = std::move(rewrites);
    input.critique = critique;
    input.readerLanguage = readerLanguageName();
    return input;
}

ReviewPromptInput reviewPromptInput(const DraftWriter &writer, const std::vector<DraftVariant> &variants,
                                    const ListingDraft &draft, const DraftEvaluation &evaluation)
{
    const DraftRunContext &context = writer.context;
    ReviewPromptInput input;
    input.app = context.app;
    input.measuredPhrases = context.plan;
    input.listingNow = context.listing;
    input.brandWords = context.brandWords;
    input.market = context.market;
    input.instructions = writer.instructions;
    input.readerLanguage = readerLanguageName();
    input.unheldPhrases = evaluation.strongMissing;
    input.rules = context.rules;
    // Labels follow the position: variants[0] is v1, variants[2] is v3. reviewVariants finds a
    // variant through the index of its label, so items must keep the order and length of variants.
    for (size_t i = 0; i < variants.size(); ++i) {
        const auto assessment = evaluation.variants.find(variants[i].id);
        input.items.push_back(
            {reviewNotes(assessment == evaluation.variants.end() ? nullptr : &assessment->second, draft),
             QStringLiteral("v") + QString::number(i + 1), variants[i]});
    }
    return input;
}

namespace {

QCoro::Task<Json> sendVariantsPrompt(const DraftWriter &writer, std::vector<EDraftGoal> goals,
                                     std::vector<DraftVariant> before, bool critique,
                                     std::vector<VariantRewrite> rewrites)
{
    // The request is a local of the coroutine, so it survives the wait, and its schema is still
    // there to check the answer against.
    const AiJsonRequest request = buildVariantsPrompt(
        variantsPromptInput(writer, std::move(goals), std::move(before), critique, std::move(rewrites)));
    Json answer = co_await writer.ai.ask(request, writer.stop);
    // An answer of another shape is the run's failure, never variants read from a part
    // of it.
    if (replyShapeMisfit(answer, request.schema))
        std::rethrow_exception(writer.ai.failed(texts::currentTranslations().errors().ai().wrongShape()));
    co_return answer;
}

} // namespace

QCoro::Task<WrittenVariants> writeAndPickVariants(const DraftWriter &writer, std::vector<EDraftGoal> goals,
                                                  bool critique, std::vector<DraftVariant> earlier)
{
    const DraftRunContext &context = writer.context;
    const EStore store = context.app.store;
    const std::vector<VariantRewrite> noRewrites;
    // goals and earlier are copied into the request rather than moved, since the repair passes and
    // the final sorting read them again.
    const Json answer = co_await sendVariantsPrompt(writer, goals, earlier, critique, noRewrites);
    WrittenVariants result;
    // Pick and critique come from this first answer alone. The pick can therefore name a goal
    // whose variant ends up in dropped. An absent or unknown goal leaves it empty.
    result.pick = goalOfText(member(answer, "pick"));
    if (critique)
        result.critique = answerText(answer, "critique").trimmed();

    std::vector<Candidate> candidates;
    // Each variant gets a fresh id here and keeps it through its rewrites.
    for (const auto &[goal, answered] : readVariantsAnswer(answer, goals))
        candidates.push_back({goal, scoreInRun(context, variantFromAnswer(store, newUniqueId(), goal, answered))});

    // Each pass works out its requests anew from the current candidates, so a variant repaired in
    // the first pass is not asked for in the second.
    for (int pass = 0; pass < repairPasses; ++pass) {
        std::vector<VariantRewrite> rewrites;
        for (const Candidate &candidate : candidates)
            if (std::optional<VariantRewrite> rewrite = rewriteRequest(store, candidate.scored))
                rewrites.push_back(std::move(*rewrite));
        std::vector<EDraftGoal> missing;
        for (EDraftGoal goal : goals)
            if (!candidateOf(candidates, goal))
                missing.push_back(goal);
        // Nothing to improve and no goal left open: leave without spending another request.
        if (rewrites.empty() && missing.empty())
            break;
        // readVariantsAnswer accepts only goals in this list, so it has to name the rewrites as
        // well as the missing goals. With reach to be rewritten and brand missing, it is reach,
        // brand; a top variant in the reply is then ignored.
        std::vector<EDraftGoal> asked;
        for (const VariantRewrite &rewrite : rewrites)
            asked.push_back(rewrite.variant.goal);
        asked.insert(asked.end(), missing.begin(), missing.end());
        const Json again = co_await sendVariantsPrompt(writer, asked, earlier, false, rewrites);
        const AnsweredVariants answered = readVariantsAnswer(again, asked);
        for (const VariantRewrite &rewrite : rewrites) {
            const AnsweredVariant *found = answeredFor(answered, rewrite.variant.goal);
            // The model left this rewrite out; the candidate stays, and the next pass may ask
            // again.
            if (!found)
                continue;
            AnsweredVariant taken = *found;
            // Here only the keyword field may change. The other texts are put back from the
            // variant that was sent, so a reply that altered them has no effect.
            if (rewrite.keepNameAndSubtitle) {
                taken.name = rewrite.variant.name;
                taken.subtitle = rewrite.variant.subtitle;
                taken.descriptionPhrases = rewrite.variant.descriptionPhrases;
                taken.rationale = rewrite.variant.rationale;
            }
            // The rewrite keeps the variant's id and goes through variantFromAnswer, which cleans
            // the new keywords against the name and subtitle it will really stand beside.
            ScoredVariant rewritten =
                scoreInRun(context, variantFromAnswer(store, rewrite.variant.id, rewrite.variant.goal, taken));
            Candidate *present = candidateOf(candidates, rewrite.variant.goal);
            // A rewrite that merely ties does not replace the present variant, since variantBeats
            // counts a full tie as no win.
            if (!present)
                candidates.push_back({rewrite.variant.goal, std::move(rewritten)});
            else if (variantBeats(rewritten, present->scored))
                present->scored = std::move(rewritten);
        }
        // Late variants join unconditionally, as there is nothing to compare them with. From the
        // next pass on they can be rewritten like the others.
        for (EDraftGoal goal : missing)
            if (const AnsweredVariant *found = answeredFor(answered, goal))
                candidates.push_back(
                    {goal, scoreInRun(context, variantFromAnswer(store, newUniqueId(), goal, *found))});
    }

    // Walking goals rather than candidates restores the asked order, which late additions may have
    // broken. A goal that was never answered appears in neither list.
    for (EDraftGoal goal : goals) {
        const Candidate *candidate = candidateOf(candidates, goal);
        if (!candidate)
            continue;
        // A single violation left after the passes is enough to drop a variant.
        if (violationCount(candidate->scored.assessment) > 0)
            result.dropped.push_back(candidate->scored.variant);
        else
            result.kept.push_back(candidate->scored.variant);
    }
    co_return result;
}

// Variants and draft are taken by value so that the coroutine owns them while it waits for the
// model. The result has the order and length of variants on every path that returns.
QCoro::Task<std::vector<DraftVariant>> reviewVariants(const DraftWriter &writer, std::vector<DraftVariant> variants,
                                                      ListingDraft draft)
{
    if (variants.empty())
        co_return variants;
    const DraftRunContext &context = writer.context;
    const EStore store = context.app.store;
    const DraftEvaluation evaluation = evaluateRunDraft(context, draft);

    const ReviewPromptInput input = reviewPromptInput(writer, variants, draft, evaluation);

    const AiJsonRequest request = buildReviewPrompt(input);
    Json answer;
    // Holds a thrown failure so that it and a reply of the wrong shape go through the same
    // handling below.
    std::exception_ptr failure;
    try {
        answer = co_await writer.ai.ask(request, writer.stop);
    } catch (...) {
        failure = std::current_exception();
    }
    // A review of another shape is a failed review: none of its fixes is kept.
    if (!failure && replyShapeMisfit(answer, request.schema))
        failure = writer.ai.failed(texts::currentTranslations().errors().ai().wrongShape());
    if (failure) {
        // troubleOf sorts failures: a text means the review failed and the variants can carry that
        // text, while no text, or no troubleOf at all, sends the failure on to the caller.
        const std::optional<QString> trouble = writer.ai.troubleOf ? writer.ai.troubleOf(failure) : std::nullopt;
        if (!trouble)
            std::rethrow_exception(failure);
        std::vector<DraftVariant> failed;
        for (const DraftVariant &variant : variants) {
            VariantChanges changes;
            changes.review = EDraftReview::failed;
            changes.reviewTrouble = *trouble;
            failed.push_back(copyVariant(variant, changes));
        }
        co_return failed;
    }

    // Every variant starts as reviewed with its texts untouched, so one the answer skips still
    // comes back marked done. Entries are replaced below by index.
    std::vector<DraftVariant> reviewed;
    for (const DraftVariant &variant : variants) {
        VariantChanges changes;
        changes.review = EDraftReview::done;
        reviewed.push_back(copyVariant(variant, changes));
    }
    const Json *elements = member(answer, "variants");
    if (!elements || !elements->is_array())
        co_return reviewed;
    for (const Json &element : *elements) {
        if (!element.is_object())
            continue;
        const Json *id = member(element, "id");
        if (!id || !id->is_string())
            continue;
        const QString label = QString::fromStdString(id->get<std::string>());
        // Finds the position of the label; v2 gives index 1, which is valid for items, variants
        // and reviewed alike. An unknown label ends at size() and its element is skipped.
        size_t index = 0;
        while (index < input.items.size() && input.items[index].id != label)
            ++index;
        if (index == input.items.size())
            continue;
        // Starts from the variant as given, not from reviewed. If a label comes twice, the later
        // element replaces the earlier result with its fixes and remarks.
        DraftVariant v = variants[index];
        std::vector<DraftChange> fixes;
        if (const Json *given = member(element, "fixes"); given && given->is_array()) {
            for (const Json &fix : *given) {
                if (!fix.is_object())
                    continue;
                const std::optional<EListingField> field = fixField(fix, store);
                if (!field)
                    continue;
                // The text is normalized before the comparison below, so a fix that differs only
                // in extra spaces is not counted as a change.
                QString after = collapseSpaces(answerText(fix, "after"));
                if (*field == EListingField::keywords)
                    after = cleanKeywordField(after);
                // Read from v, which already holds the fixes applied so far. If one fix turned the
                // name "Tidy Notes" into "Tidy Notes Plan", a second name fix has the longer text
                // as its before.
                const QString before = fieldTextOf(v, *field);
                if (after.isEmpty() || after == before)
                    continue;
                DraftChange change{*field, before, after, answerText(fix, "reason").trimmed(), false};
                VariantChanges trial;
                // The new change goes last after the earlier ones, because its verdict is read
                // from the back of the assessed fixes.
                std::vector<DraftChange> tried = fixes;
                tried.push_back(change);
                trial.fixes = tried;
                const DraftVariant tryVariant = copyVariant(v, trial);
                // The trial draft holds the other variants as they came in; fixes applied to them
                // during this review are not in it.
                const DraftEvaluation tryEvaluation = evaluateRunDraft(context, draftWithVariant(draft, tryVariant));
                const auto assessed = tryEvaluation.variants.find(v.id);
                bool harmless = false;
                // A fix counts as harmless only on evidence: the variant was assessed, the fix is
                // still open, and its coverage comparison, if there is one, is not worse. Without
                // an assessment it is left unapplied.
                if (assessed != tryEvaluation.variants.end() && !assessed->second.fixes.empty()) {
                    const FixAssessment &state = assessed->second.fixes.back();
                    harmless = state.state == EFixState::open &&
                        (!state.comparison || state.comparison->verdict != CoverageVerdict::worse);
                }
                if (harmless) {
                    v = variantWithField(v, *field, after);
                    change.applied = true;
                }
                // Fixes that were not applied are kept too, with applied false, so the review's
                // proposals stay visible next to the applied ones.
                fixes.push_back(std::move(change));
            }
        }
        QStringList remarks;
        if (const Json *given = member(element, "remarks"); given && given->is_array())
            for (const Json &remark : *given)
                if (const QString text = answerText(&remark).trimmed(); !text.isEmpty())
                    remarks << text;
        // Built from v, so the applied texts, the list of fixes and the remarks are stored
        // together.
        VariantChanges changes;
        changes.review = EDraftReview::done;
        changes.remarks = remarks;
        changes.fixes = fixes;
        reviewed[index] = copyVariant(v, changes);
    }
    co_return reviewed;
}

} // namespace quorvel
