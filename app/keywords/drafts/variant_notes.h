#pragma once

#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_run_context.h"
#include "app/keywords/drafts/variants_prompt.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// A measured phrase a variant does not hold, with the words its text lacks.
struct MissingPhrase
{
    PhrasePlanRow phrase;
    QStringList lacking;
    double chance = 0;
    bool operator==(const MissingPhrase &) const = default;
};

// What a rewrite of one variant is told.
struct VariantNotes
{
    std::optional<CoverageComparison> comparison;
    std::vector<PhraseMove> losses; // at most 8
    QStringList idleWords;
    int freeCharacters = 0;
    std::vector<MissingPhrase> missing; // at most 8, strongest first
    bool operator==(const VariantNotes &) const = default;
};

// A variant weighed alone against the listing now.
struct ScoredVariant
{
    DraftVariant variant;
    VariantAssessment assessment;
    VariantNotes notes;
};

// With a match cache of its own; or with the cache of a pass that notes many variants
// against one draft's phrases (the notes are the same either way).
VariantNotes variantNotes(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                          const VerdictRules &rules);
VariantNotes variantNotes(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                          const VerdictRules &rules, PhraseMatchCache &cache);
ScoredVariant scoreVariant(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                           const VerdictRules &rules);
ScoredVariant scoreVariant(const DraftVariant &variant, const VariantAssessment &assessment, const ListingDraft &draft,
                           const VerdictRules &rules, PhraseMatchCache &cache);
// The variant put alone in a draft of the run and weighed there.
ScoredVariant scoreInRun(const DraftRunContext &context, const DraftVariant &variant);

QStringList idleWordsOf(const VariantAssessment &assessment);
int violationCount(const VariantAssessment &assessment);
bool needsFieldRewrite(const VariantNotes &notes);
QStringList compareWithListing(const VariantNotes &notes, EStore store, bool keywordFieldOnly);
// What to ask again of the scored variant, or nothing when it stays as it is.
std::optional<VariantRewrite> rewriteRequest(EStore store, const ScoredVariant &scored);
// Whether the first is the better variant; a full tie is no win.
bool variantBeats(const ScoredVariant &first, const ScoredVariant &second);

} // namespace quorvel
