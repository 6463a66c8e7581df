/*
 * Condenses a variant's assessment into notes a rewrite can act on, and ranks scored variants.
 * scoreVariant bundles the variant, its assessment and its notes; rewriteRequest reads that bundle
 * and decides between no rewrite, one of the keyword field alone and a full one, with
 * compareWithListing wording the reasons. variantBeats compares two such bundles, which should
 * come from the same evidence and rules for their sums to be comparable.
 */
#include "app/keywords/drafts/variant_notes.h"

#include "app/keywords/drafts/draft_prompt_lines.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/matching/phrase_text.h"
#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

namespace {

// Applied to losses and to missing phrases separately, so the notes name up to sixteen phrases.
constexpr size_t mostNoted = 8;
// The floor itself is long enough: 84 characters are noted as leaving room, 85 are not.
constexpr int keywordFieldFloor = 85;

// An unmeasured phrase counts as volume 0, so the tests for at least 1 below leave out unmeasured
// and zero-volume phrases alike.
int volumeOf(const std::optional<int> &volume)
{
    return volume.value_or(0);
}

QString differenceText(qint64 difference)
{
    if (difference == 0)
        return QStringLiteral("the same");
    if (difference < 0)
        return QString::number(-difference) + QStringLiteral(" less");
    return QString::number(difference) + QStringLiteral(" more");
}

QString lossText(const PhraseMove &move, EStore store)
{
    return quotedText(move.phrase) + QStringLiteral(" (volume ") +
        (move.volume ? QString::number(*move.volume) : QStringLiteral("?")) + QStringLiteral("; ") +
        placementText(move.before, store) + QStringLiteral(", now ") + placementText(move.after, store) +
        QLatin1Char(')');
}

QString missingPhraseText(const MissingPhrase &missing)
{
    return quotedText(missing.phrase.phrase) + QStringLiteral(" (volume ") +
        (missing.phrase.volume ? QString::number(*missing.phrase.volume) : QStringLiteral("?")) +
        QStringLiteral(", chance ") + percentText(missing.chance) + QStringLiteral(") lacks ") +
        quotedList(missing.lacking);
}

// Lower is better, as lessWins expects; a value outside the enum ranks with worse.
int verdictOrder(CoverageVerdict verdict)
{
    switch (verdict) {
    case CoverageVerdict::better:
        return 0;
    case CoverageVerdict::same:
        return 1;
    case CoverageVerdict::worse:
        return 2;
    }
    return 2;
}

// Negative when the first wins, positive when the second does, 0 at a tie.
template <typename T>
int lessWins(T first, T second)
{
    return first < second ? -1 : (second < first ? 1 : 0);
}

} // namespace

QStringList idleWordsOf(const VariantAssessment &assessment)
{
    QStringList words;
    for (const ListingFinding &finding : assessment.findings)
        if (finding.kind == EListingIssueKind::idleWords)
            words << finding.words;
    return words;
}

int violationCount(const VariantAssessment &assessment)
{
    return int(std::count_if(assessment.findings.begin(), assessment.findings.end(),
                             [](const ListingFinding &f) { return f.severity == EListingSeverity::violation; }));
}

VariantNotes variantNotes(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                          const VerdictRules &rules)
{
    PhraseMatchCache cache;
    return variantNotes(variant, assessment, draft, rules, cache);
}

// Losses and missing phrases are cut in different ways. Losses are taken in the order of
// assessment.moves until eight are found, which gives the largest ones when the moves come sorted
// by volume, as phraseMoves returns them. Missing phrases follow the draft's evidence, so they are
// all gathered and sorted before the cut; stopping early could drop the most valuable.
VariantNotes variantNotes(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                          const VerdictRules &rules, PhraseMatchCache &cache)
{
    const EStore store = storeOfMarketCode(draft.marketCode);
    VariantNotes notes;
    for (const PhraseMove &move : assessment.moves) {
        if (notes.losses.size() == mostNoted)
            break;
        // PhrasePlace runs from strongest to weakest, so a higher number is a weaker place. Name
        // to lines (0 to 2) is a loss, and so is any place to none; subtitle to name is a gain,
        // and a phrase not held before cannot be lost.
        const bool weaker = move.before && (!move.after || int(*move.before) < int(*move.after));
        if (weaker && volumeOf(move.volume) >= 1)
            notes.losses.push_back(move);
    }
    const int keywordLength = codePointLength(variant.keywords);
    const QString text = listingSearchText(listingForCoverage(variant, draft.appId, draft.marketCode));
    // Built once from the text of the whole listing, so a word counts as present whichever field
    // holds it.
    const WordSliceSet keys = cache.matchKeySetOf(text);
    for (const PhrasePlanRow &phrase : draft.evidence) {
        if (volumeOf(phrase.volume) < 1 || textHasAllWords(text, phrase.phrase, cache))
            continue;
        MissingPhrase missing;
        missing.phrase = phrase;
        // Without blanks between words there is nothing to split by, so the phrase as a whole is
        // named as lacking.
        if (cache.isUnspacedScriptText(phrase.phrase)) {
            missing.lacking << phrase.phrase;
        } else {
            // The phrase's words and their singular keys, side by side.
            // The lacking words are copied out: the notes outlive the cache.
            const WordSlices words = cache.wordsOfText(phrase.phrase);
            const WordSlices wordKeys = cache.matchKeysOf(phrase.phrase);
            // Relies on both lists having the same length and order. The key decides whether a
            // word is lacking, while the word as written is what gets noted: if the listing has
            // "planner", the phrase "budget planners" lacks just "budget". A word that comes twice
            // in the phrase is noted once.
            for (qsizetype i = 0; i < words.size(); ++i)
                if (!keys.contains(wordKeys[i]) && !missing.lacking.contains(words[i]))
                    missing.lacking << words[i].toString();
        }
        missing.chance = phraseChance(phrase, rules);
        notes.missing.push_back(std::move(missing));
    }
    // Sorts by volume x chance: 40 x 0.5 = 20 comes before 60 x 0.3 = 18. At equal products the
    // larger volume leads, so 40 x 0.5 precedes 20 x 1, and full ties keep the order of the
    // evidence.
    std::stable_sort(notes.missing.begin(), notes.missing.end(), [](const MissingPhrase &a, const MissingPhrase &b) {
        const double aWeight = volumeOf(a.phrase.volume) * a.chance;
        const double bWeight = volumeOf(b.phrase.volume) * b.chance;
        if (aWeight != bWeight)
            return aWeight > bWeight;
        return volumeOf(a.phrase.volume) > volumeOf(b.phrase.volume);
    });
    if (notes.missing.size() > mostNoted)
        notes.missing.resize(mostNoted);
    notes.idleWords = idleWordsOf(assessment);
    // With a limit of 100, a field of 70 characters notes 30 free, while one of 90 notes nothing
    // although 10 remain: room above the floor is not worth a rewrite.
    if (store == EStore::appStore && keywordLength < keywordFieldFloor)
        notes.freeCharacters = fieldLimitsOfStore(store).keywords - keywordLength;
    notes.comparison = assessment.comparison;
    return notes;
}

ScoredVariant scoreVariant(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                           const VerdictRules &rules)
{
    return ScoredVariant{variant, assessment, variantNotes(variant, assessment, draft, rules)};
}

ScoredVariant scoreVariant(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                           const VerdictRules &rules, PhraseMatchCache &cache)
{
    return ScoredVariant{variant, assessment, variantNotes(variant, assessment, draft, rules, cache)};
}

// Puts the variant alone into a draft, evaluates that and looks the result up by variant.id, so
// the evaluation has to hold an entry under that id.
ScoredVariant scoreInRun(const DraftRunContext &context, const DraftVariant &variant)
{
    const ListingDraft draft = draftOfVariants(context, {variant});
    const DraftEvaluation evaluation = evaluateRunDraft(context, draft);
    return scoreVariant(variant, evaluation.variants.at(variant.id), draft, context.rules);
}

// Missing phrases do not ask for a rewrite by themselves; they are listed when something else
// does.
bool needsFieldRewrite(const VariantNotes &notes)
{
    return !notes.idleWords.isEmpty() || notes.freeCharacters > 0;
}

// keywordFieldOnly leaves out the comparison with the current listing and keeps the notes on idle
// words, free characters and missing phrases. A better verdict also silences the comparison, even
// when some phrases were lost on the way.
QStringList compareWithListing(const VariantNotes &notes, EStore store, bool keywordFieldOnly)
{
    QStringList lines;
    if (!keywordFieldOnly && notes.comparison && notes.comparison->verdict != CoverageVerdict::better) {
        const CoverageComparison &comparison = *notes.comparison;
        lines << (comparison.verdict == CoverageVerdict::worse
                      ? QStringLiteral("it is worse than the current listing")
                      : QStringLiteral("it is no better than the current listing")) +
                QStringLiteral(": the phrases the app can win count ") + differenceText(comparison.winnableGain) +
                QStringLiteral(", all phrases together count ") + differenceText(comparison.reachGain);
        if (!comparison.lost.isEmpty())
            lines << QStringLiteral("it drops phrases the app is in the top 10 for: ") + quotedList(comparison.lost);
        if (!comparison.weakened.isEmpty())
            lines << QStringLiteral("it moves phrases the app is in the top 10 for to a weaker place: ") +
                    quotedList(comparison.weakened);
        if (!notes.losses.empty()) {
            QStringList losses;
            for (const PhraseMove &move : notes.losses)
                losses << lossText(move, store);
            lines << QStringLiteral("against the current listing it loses or weakens: ") +
                    losses.join(QStringLiteral("; "));
        }
    }
    if (!notes.idleWords.isEmpty())
        lines << QStringLiteral("words of the keyword field that complete no measured phrase: ") +
                quotedList(notes.idleWords);
    if (notes.freeCharacters > 0)
        lines << QStringLiteral("the keyword field has ") + QString::number(notes.freeCharacters) +
                QStringLiteral(" characters free");
    if (!notes.missing.empty()) {
        QStringList missing;
        for (const MissingPhrase &phrase : notes.missing)
            missing << missingPhraseText(phrase);
        lines << QStringLiteral("measured phrases it does not hold, each with the words it lacks: ") +
                missing.join(QStringLiteral("; "));
    }
    return lines;
}

// A violation, or a verdict of same or worse, asks for a full rewrite. Failing that, idle words or
// free characters ask for the keyword field alone, and otherwise there is no request. A variant
// without a comparison is treated like a better one. So a better variant with 30 free characters
// gets the narrow request, and the same variant with the verdict same gets the full one.
std::optional<VariantRewrite> rewriteRequest(EStore store, const ScoredVariant &scored)
{
    QStringList violations;
    for (const ListingFinding &finding : scored.assessment.findings)
        if (finding.severity == EListingSeverity::violation)
            violations << findingSentence(finding, store);
    const auto &comparison = scored.notes.comparison;
    if (violations.isEmpty() && (!comparison || comparison->verdict == CoverageVerdict::better)) {
        if (!needsFieldRewrite(scored.notes))
            return std::nullopt;
        return VariantRewrite{compareWithListing(scored.notes, store, true), true, scored.variant};
    }
    return VariantRewrite{violations + compareWithListing(scored.notes, store, false), false, scored.variant};
}

// Each measure is consulted only while the ones before it tie, so one violation fewer outweighs
// any gain in coverage. A complete tie gives false both ways round.
bool variantBeats(const ScoredVariant &first, const ScoredVariant &second)
{
    const VariantAssessment &a = first.assessment;
    const VariantAssessment &b = second.assessment;
    int order = lessWins(violationCount(a), violationCount(b));
    // Verdicts count only when both variants have one; otherwise the coverage sums decide. Lost
    // and weakened phrases weigh the same: one lost and one weakened beat three weakened.
    if (order == 0 && a.comparison && b.comparison) {
        order = lessWins(verdictOrder(a.comparison->verdict), verdictOrder(b.comparison->verdict));
        if (order == 0)
            order = lessWins(a.comparison->lost.size() + a.comparison->weakened.size(),
                             b.comparison->lost.size() + b.comparison->weakened.size());
    }
    // The arguments are swapped because the larger sum should win: 120 against 100 calls
    // lessWins(100, 120), which gives -1 for the first. Rounding lets 100.2 and 100.4 tie and
    // passes the choice to the next measure.
    if (order == 0)
        order = lessWins(roundedWinnable(b.coverage), roundedWinnable(a.coverage));
    if (order == 0)
        order = lessWins(roundedReach(b.coverage), roundedReach(a.coverage));
    if (order == 0)
        order = lessWins(first.notes.idleWords.size(), second.notes.idleWords.size());
    if (order == 0)
        order = lessWins(first.notes.freeCharacters, second.notes.freeCharacters);
    return order < 0;
}

} // namespace quorvel
