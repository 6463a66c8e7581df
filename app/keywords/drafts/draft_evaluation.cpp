/*
 * Weighs the variants of a draft against the current listing and picks the one to recommend.
 * Evaluation::run measures the listing first, then assesses the variants one by one, and only then
 * compares them with each other: rename gains, strong phrases that none holds, the recommendation.
 * This order is needed, since an assessment is compared with the listing's coverage and the pick
 * reads the rename gains. Given a memo, it reuses earlier assessments as long as the setting, the
 * variant and its links to other variants are equal.
 */
#include "app/keywords/drafts/draft_evaluation.h"

#include "app/core/records/keyword_work.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/matching/phrase_text.h"
#include "app/sources/markets/market_tables.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

bool hasViolation(const QList<ListingFinding> &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const ListingFinding &f) { return f.severity == EListingSeverity::violation; });
}

// A draft without a listing has no comparison, and that passes; with one, only the verdict
// `better` does. Being similar to another variant does not disqualify, being its duplicate does.
bool isEligible(const VariantAssessment &a)
{
    return !hasViolation(a.findings) && !a.sameAsListing && !a.duplicateOf &&
        (!a.comparison || a.comparison->verdict == CoverageVerdict::better);
}

// Counts whole-word matches that do not overlap: "run run" occurs once in "run run run", because
// the search goes on behind the match. Text and phrase are folded and split alike, so they meet in
// the same form.
int countPhraseInText(const QString &text, const QString &phrase)
{
    const QStringList words = splitWords(foldText(text));
    const QStringList wanted = splitWords(foldText(phrase));
    // An empty phrase would match at every position and advance by zero words, so the loop would
    // never end.
    if (wanted.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype i = 0; i + wanted.size() <= words.size();) {
        if (std::equal(wanted.begin(), wanted.end(), words.begin() + i)) {
            ++count;
            i += wanted.size();
        } else {
            ++i;
        }
    }
    return count;
}

namespace {

// As a set, the texts compare without regard to order, repeats and blanks: {"Run", " Run ", ""}
// gives a single entry.
QSet<QString> foldedTextSet(const QStringList &texts)
{
    QSet<QString> set;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            set.insert(foldText(trimmed));
    }
    return set;
}

// Takes in the name, the subtitle, the keywords and the description phrases, but not the full
// description. Singular forms keep a mere plural from counting as a different word.
QSet<QString> variantWordSet(const DraftVariant &v)
{
    QStringList parts{v.name, v.subtitle, v.keywords};
    parts += v.descriptionPhrases;
    QSet<QString> words;
    for (const QString &word : splitWords(parts.join(QLatin1Char(' '))))
        words.insert(singularizeWord(word));
    return words;
}

// Looks only at earlier variants and returns the first equal one, so the first of a group stays
// free and the later ones point at it. Name and subtitle must match exactly apart from outer
// blanks; keywords and phrases match as folded sets.
std::optional<QString> findSameVariant(const std::vector<DraftVariant> &variants, size_t i)
{
    const DraftVariant &v = variants[i];
    for (size_t j = 0; j < i; ++j) {
        const DraftVariant &e = variants[j];
        if (e.name.trimmed() == v.name.trimmed() && e.subtitle.trimmed() == v.subtitle.trimmed() &&
            e.description == v.description &&
            foldedTextSet(splitKeywordField(e.keywords)) == foldedTextSet(splitKeywordField(v.keywords)) &&
            foldedTextSet(e.descriptionPhrases) == foldedTextSet(v.descriptionPhrases))
            return e.id;
    }
    return std::nullopt;
}

// Similar means that shared words make up at least 0.8 of all the words of both. Two variants of 9
// words sharing 8 have 10 in all, and 8 / 10 is enough; two of 8 words sharing 7 have 9 in all,
// and 7 / 9 is not.
std::optional<QString> findSimilarVariant(const std::vector<DraftVariant> &variants, size_t i)
{
    const QSet<QString> words = variantWordSet(variants[i]);
    if (words.isEmpty())
        return std::nullopt;
    for (size_t j = 0; j < i; ++j) {
        const QSet<QString> other = variantWordSet(variants[j]);
        if (other.isEmpty())
            continue;
        // QSet's intersect and unite change the set they are called on, so each works on a copy
        // and `words` stays whole for the next variant.
        const double shared = double(QSet<QString>(words).intersect(other).size());
        const double all = double(QSet<QString>(words).unite(other).size());
        if (shared / all >= 0.8)
            return variants[j].id;
    }
    return std::nullopt;
}

bool isSameAsListing(const DraftVariant &v, const StoreListing &listing, EStore store)
{
    if (v.name.trimmed() != listing.name.trimmed() || v.subtitle.trimmed() != listing.subtitle.trimmed())
        return false;
    // On the App Store the keyword sets decide. Elsewhere the variant counts as the listing only
    // if it brings neither phrases nor a description of its own.
    if (store == EStore::appStore)
        return foldedTextSet(splitKeywordField(v.keywords)) == foldedTextSet(splitKeywordField(listing.keywords));
    return v.descriptionPhrases.isEmpty() && !v.description;
}

} // namespace

// Everything but the variant itself that a variant's assessment is weighed by.
struct DraftAssessmentMemo::Setting
{
    QString shownName;
    std::optional<StoreListing> listing;
    bool isIdea = false;
    QString appId;
    QString marketCode;
    std::vector<PhrasePlanRow> evidence;
    std::optional<DraftBrandWords> lists;
    VerdictRules rules;
    // Compares every member, so any further input that an assessment depends on must become a
    // member here, or the memo would hand out outdated results. The rename margin is absent
    // because the gains are computed anew in each run.
    bool operator==(const Setting &) const = default;
};

// The links to other variants are part of the key: they can change when an earlier variant does,
// even though this one stayed the same.
struct DraftAssessmentMemo::Entry
{
    DraftVariant variant;
    std::optional<QString> similar;
    std::optional<QString> duplicate;
    VariantAssessment assessment;
};

// Defined here because destroying the held setting and entries needs the full types above.
DraftAssessmentMemo::DraftAssessmentMemo() = default;
DraftAssessmentMemo::~DraftAssessmentMemo() = default;

namespace {

// One evaluation's shared state: the inputs, the store and the one match cache.
class Evaluation
{
public:
    Evaluation(const QString &shownName, const std::optional<StoreListing> &listing, bool isIdea,
               const ListingDraft &draft, const VerdictRules &rules, double renameMargin, DraftAssessmentMemo *memo)
        : m_shownName(shownName)
        , m_listing(listing)
        , m_isIdea(isIdea)
        , m_draft(draft)
        , m_rules(rules)
        , m_margin(renameMargin)
        , m_store(storeOfMarketCode(draft.marketCode))
        , m_memo(memo)
    {
        // A phrase without a measured volume keeps an empty one, which stays distinct from a
        // measured zero.
        for (const PhrasePlanRow &phrase : draft.evidence)
            m_pairs.append(
                MeasuredPhrase{phrase.phrase, phrase.volume ? std::optional<qint64>(*phrase.volume) : std::nullopt});
    }

    DraftEvaluation run()
    {
        DraftEvaluation result;
        if (m_listing) {
            // The third field is the keyword field on the App Store and the description elsewhere.
            // If the listing leaves it blank, the flag turns false and goes into the measuring of
            // the listing and of the variants alike, so both sides are measured by one rule.
            const QString third = m_store == EStore::appStore ? m_listing->keywords : m_listing->description;
            result.thirdFieldCounts = !third.trimmed().isEmpty();
        }
        m_thirdFieldCounts = result.thirdFieldCounts;
        // Must come before anything is read from the memo: on a changed setting it drops the old
        // entries and the listing is measured again.
        const bool sameSetting = takeSetting();
        if (sameSetting) {
            result.listingCoverage = m_memo->listingCoverage;
            result.listingFindings = m_memo->listingFindings;
        } else if (m_listing) {
            result.listingCoverage =
                measureListingCoverage(*m_listing, m_draft.evidence, m_cache, m_rules, m_thirdFieldCounts);
            result.listingFindings = checkListing(*m_listing, checkInput(QString()));
        }
        m_listingCoverage = result.listingCoverage;
        std::vector<DraftAssessmentMemo::Entry> kept;
        const auto &variants = m_draft.variants;
        for (size_t i = 0; i < variants.size(); ++i) {
            const DraftVariant &v = variants[i];
            const std::optional<QString> similar = findSimilarVariant(variants, i);
            // The user's own and edited variants are never marked as duplicates, so a match with
            // an earlier one does not cost them their eligibility. They can still be reported as
            // similar.
            const std::optional<QString> duplicate =
                (v.goal == EDraftGoal::own || v.edited) ? std::nullopt : findSameVariant(variants, i);
            result.variants.emplace(v.id, assessOrRecall(v, similar, duplicate, kept));
        }
        // Dropped variants are assessed without links and kept in a map of their own, which leaves
        // them out of the rename gains, the missing phrases and the recommendation.
        for (const DraftVariant &v : m_draft.dropped)
            result.dropped.emplace(v.id, assessOrRecall(v, std::nullopt, std::nullopt, kept));
        // Stored only after both loops, since assessOrRecall searches the old entries until then.
        // Replacing them whole also discards entries of variants the draft no longer has.
        if (m_memo) {
            m_memo->listingCoverage = result.listingCoverage;
            m_memo->listingFindings = result.listingFindings;
            m_memo->entries = std::move(kept);
        }
        // Runs after the memo is filled, so remembered assessments carry no rename gain. A gain
        // depends on the other variants and could be wrong in the next run.
        applyRenameGains(result);
        result.strongMissing = strongMissing(result);
        result.recommendedId = pickRecommendedVariant(result);
        for (const PhrasePlanRow &phrase : m_draft.evidence)
            result.chances.insert(phrase.phrase, phraseChance(phrase, m_rules));
        return result;
    }

private:
    // The current listing is checked with an empty guarded name, a variant with the one
    // nameToGuard gives.
    ListingCheckInput checkInput(const QString &guardedName) const
    {
        ListingCheckInput input;
        input.measuredPhrases = m_pairs;
        input.currentListing = m_listing;
        input.brandWords = m_draft.lists;
        input.referenceName = guardedName;
        return input;
    }

    // Whether the memo was left by a run in this same setting; it is made this run's either way.
    bool takeSetting()
    {
        if (!m_memo)
            return false;
        DraftAssessmentMemo::Setting now{m_shownName,        m_listing,        m_isIdea,      m_draft.appId,
                                         m_draft.marketCode, m_draft.evidence, m_draft.lists, m_rules};
        if (m_memo->setting && *m_memo->setting == now)
            return true;
        // The listing results in the memo still belong to the old setting at this point; `run`
        // overwrites them once it has measured anew.
        m_memo->setting = std::make_unique<DraftAssessmentMemo::Setting>(std::move(now));
        m_memo->entries.clear();
        return false;
    }

    // The memo's assessment of the variant weighed alike, else a new one; either is kept
    // for the next run.
    VariantAssessment assessOrRecall(const DraftVariant &v, const std::optional<QString> &similar,
                                     const std::optional<QString> &duplicate,
                                     std::vector<DraftAssessmentMemo::Entry> &kept)
    {
        if (!m_memo)
            return assessVariant(v, similar, duplicate);
        const auto found =
            std::find_if(m_memo->entries.begin(), m_memo->entries.end(), [&](const DraftAssessmentMemo::Entry &e) {
                return e.similar == similar && e.duplicate == duplicate && e.variant == v;
            });
        VariantAssessment a = found != m_memo->entries.end() ? found->assessment : assessVariant(v, similar, duplicate);
        // Recalled assessments are added too, otherwise they would be lost when `run` replaces the
        // memo's entries.
        kept.push_back({v, similar, duplicate, a});
        return a;
    }

    // Every variant, and every trial version with a fix applied, is measured with the evidence,
    // rules and third-field flag used for the listing, which makes the coverages comparable.
    ListingCoverage coverageOf(const DraftVariant &v)
    {
        return measureListingCoverage(listingForCoverage(v, m_draft.appId, m_draft.marketCode), m_draft.evidence,
                                      m_cache, m_rules, m_thirdFieldCounts);
    }

    VariantAssessment assessVariant(const DraftVariant &v, std::optional<QString> similar,
                                    std::optional<QString> duplicate)
    {
        VariantAssessment a;
        const ListingCheckInput input = checkInput(nameToGuard(v, m_shownName, m_isIdea));
        a.findings = checkListing(listingForCheck(v, m_draft.appId, m_draft.marketCode), input);
        a.coverage = coverageOf(v);
        // Without a listing there is nothing to compare with: comparison, moves and lost phrases
        // stay unset, and isEligible accepts that.
        if (m_listingCoverage) {
            a.comparison = compareCoverage(m_draft.evidence, *m_listingCoverage, a.coverage, m_rules.topRank);
            a.moves = phraseMoves(m_draft.evidence, *m_listingCoverage, a.coverage);
            a.lost = a.comparison->lost;
        }
        a.sameAsListing = m_listing && isWrittenByAi(v) && isSameAsListing(v, *m_listing, m_store);
        a.duplicateOf = std::move(duplicate);
        a.similarTo = std::move(similar);
        // Needs the findings and the coverage from above, as each fix is judged by what it changes
        // in them. The states follow the order of v.fixes, on which applyFixChange relies.
        for (const DraftChange &fix : v.fixes)
            a.fixes.push_back(assessFix(fix, v, a.coverage, a.findings, input));
        if (v.description) {
            for (const QString &phrase : v.descriptionPhrases)
                a.descriptionCounts.push_back(PhraseCount{phrase, countPhraseInText(*v.description, phrase)});
        }
        return a;
    }

    // The field's present text decides first. Take a fix from "Run log" to "Run diary": marked
    // applied, it is stale unless the field reads "Run diary"; not yet applied, it is stale unless
    // the field reads "Run log". Only a fix that still fits is tried out and becomes refused or
    // open.
    FixAssessment assessFix(const DraftChange &fix, const DraftVariant &v, const ListingCoverage &coverage,
                            const QList<ListingFinding> &findings, const ListingCheckInput &input)
    {
        FixAssessment a;
        const QString current = variantFieldText(v, fix.field);
        if (fix.applied) {
            a.state = current == fix.after ? EFixState::applied : EFixState::stale;
            return a;
        }
        if (current != fix.before) {
            a.state = EFixState::stale;
            return a;
        }
        const DraftVariant fixed = variantWithField(v, fix.field, fix.after);
        // Only kinds of violation that the variant does not have yet refuse a fix. One that leaves
        // an existing kind in place stays open, so a variant with several faults can be mended
        // step by step.
        QSet<EListingIssueKind> known;
        for (const ListingFinding &f : findings) {
            if (f.severity == EListingSeverity::violation)
                known.insert(f.kind);
        }
        for (const ListingFinding &f : checkListing(listingForCheck(fixed, m_draft.appId, m_draft.marketCode), input)) {
            if (f.severity == EListingSeverity::violation && !known.contains(f.kind))
                a.violations.append(f);
        }
        if (!a.violations.isEmpty()) {
            a.state = EFixState::refused;
            return a;
        }
        a.state = EFixState::open;
        // Compares the variant before and after the fix, not the listing with the fixed variant.
        a.comparison = compareCoverage(m_draft.evidence, coverage, coverageOf(fixed), m_rules.topRank);
        return a;
    }

    // Measures what a new name brings beyond the best result possible under the current one. With
    // 100 winnable for the listing, 130 for an eligible variant of the same name and 150 for a
    // renamed one, the baseline is 130 and the gain 20; a margin of 0.1 asks for 13, so it is
    // enough.
    void applyRenameGains(DraftEvaluation &result) const
    {
        if (!m_listing || !m_listingCoverage)
            return;
        const QString currentName = m_listing->name.trimmed().toLower();
        qint64 baseline = roundedWinnable(*m_listingCoverage);
        for (const DraftVariant &v : m_draft.variants) {
            // `at` relies on `run` having entered every variant of the draft before this call.
            const VariantAssessment &a = result.variants.at(v.id);
            if (isEligible(a) && v.name.trimmed().toLower() == currentName)
                baseline = std::max(baseline, roundedWinnable(a.coverage));
        }
        for (const DraftVariant &v : m_draft.variants) {
            VariantAssessment &a = result.variants.at(v.id);
            // Variants that keep the name, compared without regard to case, get no gain, and the
            // recommendation then asks no margin of them.
            if (!isEligible(a) || v.name.trimmed().toLower() == currentName)
                continue;
            RenameGain gain;
            gain.gain = roundedWinnable(a.coverage) - baseline;
            // With a baseline of zero there is no ratio to give, and it stays unset.
            if (baseline >= 1)
                gain.ratio = double(gain.gain) / double(baseline);
            gain.margin = m_margin;
            // The demand for at least 1 matters at a baseline of zero, where the margin is zero
            // too and a gain of nothing would otherwise be enough.
            gain.enough = gain.gain >= 1 && double(gain.gain) >= double(baseline) * m_margin;
            a.renameGain = gain;
        }
    }

    // Strength is volume times chance, so a phrase without a volume counts as zero and is left
    // out. A phrase is held if any variant of the draft covers it, even an ineligible one.
    QStringList strongMissing(const DraftEvaluation &result) const
    {
        std::vector<std::pair<double, QString>> strengths;
        for (const PhrasePlanRow &phrase : m_draft.evidence) {
            const double strength = phrase.volume.value_or(0) * phraseChance(phrase, m_rules);
            if (!(strength > 0))
                continue;
            const bool held = std::any_of(result.variants.begin(), result.variants.end(), [&](const auto &entry) {
                return entry.second.coverage.places.contains(phrase.phrase);
            });
            if (!held)
                strengths.emplace_back(strength, phrase.phrase);
        }
        // The stable sort leaves phrases of equal strength in the order of the evidence.
        std::stable_sort(strengths.begin(), strengths.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList phrases;
        for (const auto &entry : strengths) {
            if (phrases.size() == 5)
                break;
            // A repeated phrase is skipped before it can take one of the five places.
            if (!phrases.contains(entry.second))
                phrases.append(entry.second);
        }
        return phrases;
    }

    std::optional<QString> pickRecommendedVariant(const DraftEvaluation &result) const
    {
        struct Candidate
        {
            size_t position;
            qint64 reach;
            qint64 winnable;
            QString id;
        };
        std::vector<Candidate> candidates;
        const auto &variants = m_draft.variants;
        for (size_t i = 0; i < variants.size(); ++i) {
            const VariantAssessment &a = result.variants.at(variants[i].id);
            // A variant with a new name must have gained enough to be a candidate; one without a
            // rename gain needs only to be eligible.
            if (isEligible(a) && (!a.renameGain || a.renameGain->enough))
                candidates.push_back({i, roundedReach(a.coverage), roundedWinnable(a.coverage), variants[i].id});
        }
        if (candidates.empty())
            return std::nullopt;
        // Without a listing the numbers do not rank the variants and the AI's pick decides. If
        // that pick is no candidate, nothing is recommended, not even another eligible variant.
        if (!result.listingCoverage) {
            std::optional<QString> target = m_draft.aiPick;
            if (target) {
                const auto found = result.variants.find(*target);
                // A pick that is a duplicate stands for the variant it repeats. One step is
                // enough, since findSameVariant already returns the earliest equal variant.
                if (found != result.variants.end() && found->second.duplicateOf)
                    target = found->second.duplicateOf;
            }
            for (const Candidate &c : candidates) {
                if (target && c.id == *target)
                    return c.id;
            }
            return std::nullopt;
        }
        // Winnable comes before reach: 50 winnable with a reach of 60 beats 40 with a reach of 90.
        // Full ties go to the variant that stands first in the draft.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            if (a.winnable != b.winnable)
                return a.winnable > b.winnable;
            if (a.reach != b.reach)
                return a.reach > b.reach;
            return a.position < b.position;
        });
        return candidates.front().id;
    }

    // The inputs are held by reference, so the caller's objects must outlive the evaluation.
    const QString &m_shownName;
    const std::optional<StoreListing> &m_listing;
    bool m_isIdea;
    const ListingDraft &m_draft;
    const VerdictRules &m_rules;
    double m_margin;
    EStore m_store;
    QList<MeasuredPhrase> m_pairs;
    DraftAssessmentMemo *m_memo;
    PhraseMatchCache m_cache; // lives as long as this one evaluation
    bool m_thirdFieldCounts = true;
    std::optional<ListingCoverage> m_listingCoverage;
};

} // namespace

DraftEvaluation evaluateDraft(const QString &shownName, const std::optional<StoreListing> &listing, bool isIdea,
                              const ListingDraft &draft, const VerdictRules &rules, double renameMargin,
                              DraftAssessmentMemo *memo)
{
    Evaluation evaluation(shownName, listing, isIdea, draft, rules, renameMargin, memo);
    return evaluation.run();
}

DraftEvaluation evaluateDraftForApp(const ListingDraft &draft, const TrackedApp &app,
                                    const std::optional<StoreListing> &listing, const VerdictRules &rules,
                                    double renameMargin, DraftAssessmentMemo *memo)
{
    // The shown name and the evaluation both use this same listing. It is a local because
    // Evaluation keeps only a reference, which has to stay valid until the call returns.
    const std::optional<StoreListing> current = listingOrEmpty(app, listing, draft.marketCode);
    return evaluateDraft(listingShownName(app, current), current, app.kind == EAppKind::idea, draft, rules,
                         renameMargin, memo);
}

} // namespace quorvel
