#pragma once

#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/phrase_coverage.h"
#include "app/keywords/listings/listing_check.h"

#include <QHash>
#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

enum class EFixState { stale, refused, open, applied };

// What applying one review fix would do.
struct FixAssessment
{
    EFixState state = EFixState::stale;
    QList<ListingFinding> violations; // new kinds of violation; for refused only
    std::optional<CoverageComparison> comparison; // the fixed variant against the variant; for open only
    bool operator==(const FixAssessment &) const = default;
};

struct PhraseCount
{
    QString phrase;
    int count = 0;
    bool operator==(const PhraseCount &) const = default;
};

// What a renaming variant wins over the best that keeps the name.
struct RenameGain
{
    qint64 gain = 0;
    std::optional<double> ratio; // none when the baseline is below 1
    double margin = 0;
    bool enough = false;
    bool operator==(const RenameGain &) const = default;
};

struct VariantAssessment
{
    ListingCoverage coverage;
    QList<ListingFinding> findings;
    std::vector<PhraseMove> moves;
    QStringList lost;
    std::optional<CoverageComparison> comparison;
    bool sameAsListing = false;
    std::optional<QString> duplicateOf;
    std::optional<RenameGain> renameGain;
    std::optional<QString> similarTo;
    std::vector<FixAssessment> fixes;
    std::vector<PhraseCount> descriptionCounts;
    bool operator==(const VariantAssessment &) const = default;
};

// Every variant of a draft weighed against the listing now and the store's rules.
struct DraftEvaluation
{
    std::optional<ListingCoverage> listingCoverage;
    QList<ListingFinding> listingFindings;
    bool thirdFieldCounts = true;
    std::map<QString, VariantAssessment> variants;
    std::map<QString, VariantAssessment> dropped;
    std::optional<QString> recommendedId;
    QStringList strongMissing; // at most five, strongest first
    QHash<QString, double> chances;
    bool operator==(const DraftEvaluation &) const = default;
};

// A variant breaks no rule, does not repeat the listing or an earlier variant, and
// does not do worse than the listing now.
bool isEligible(const VariantAssessment &assessment);
bool hasViolation(const QList<ListingFinding> &findings);
// How often the description holds the phrase, words folded.
int countPhraseInText(const QString &text, const QString &phrase);

// What one evaluation leaves for the next of the same draft: the listing's and each
// variant's assessment with what they were weighed in. A variant unchanged since, weighed
// in the same setting, is taken from here instead of weighed again; the result is the same
// as without it. For one evaluation at a time.
class DraftAssessmentMemo
{
public:
    DraftAssessmentMemo();
    ~DraftAssessmentMemo();
    DraftAssessmentMemo(const DraftAssessmentMemo &) = delete;
    DraftAssessmentMemo &operator=(const DraftAssessmentMemo &) = delete;

    struct Setting;
    struct Entry;
    std::unique_ptr<Setting> setting;
    std::optional<ListingCoverage> listingCoverage;
    QList<ListingFinding> listingFindings;
    std::vector<Entry> entries;
};

// Pure: the same inputs give the same evaluation. One match cache serves every
// coverage of the run and goes with it. A memo, when given, saves weighing what the
// last evaluation with it weighed alike.
DraftEvaluation evaluateDraft(const QString &shownName, const std::optional<StoreListing> &listing, bool isIdea,
                              const ListingDraft &draft, const VerdictRules &rules, double renameMargin,
                              DraftAssessmentMemo *memo = nullptr);
// A store app without a stored listing is weighed against an empty one with its name;
// an idea against none.
DraftEvaluation evaluateDraftForApp(const ListingDraft &draft, const TrackedApp &app,
                                    const std::optional<StoreListing> &listing, const VerdictRules &rules,
                                    double renameMargin, DraftAssessmentMemo *memo = nullptr);

// The evaluation under the rules and the rename margin in force now.
class DraftEvaluator
{
public:
    using RulesReader = std::function<VerdictRules()>;
    using MarginReader = std::function<int()>; // whole percent

    DraftEvaluator(RulesReader rules, MarginReader renameMargin)
        : m_rules(std::move(rules))
        , m_renameMargin(std::move(renameMargin))
    {}
    // Throws when the rules cannot be had yet (no calibration).
    DraftEvaluation operator()(const ListingDraft &draft, const TrackedApp &app,
                               const std::optional<StoreListing> &listing) const
    {
        return bind(draft, app, listing)();
    }
    // Reads the rules and the margin now, on the caller's thread; the evaluation it gives
    // owns copies of everything and may run on any thread (with the memo, on one at a
    // time). Throws as the call does.
    std::function<DraftEvaluation()> bind(ListingDraft draft, TrackedApp app, std::optional<StoreListing> listing,
                                          std::shared_ptr<DraftAssessmentMemo> memo = nullptr) const
    {
        return [draft = std::move(draft), app = std::move(app), listing = std::move(listing), rules = m_rules(),
                margin = m_renameMargin() / 100.0,
                memo = std::move(memo)] { return evaluateDraftForApp(draft, app, listing, rules, margin, memo.get()); };
    }

private:
    RulesReader m_rules;
    MarginReader m_renameMargin;
};

} // namespace quorvel
