#pragma once
// Which variants of a draft the drafts page shows as cards, which as a one-line repeat
// and which in the "no better" block; and the notes above the cards.
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/core/palette.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

class DraftsPageController;

// A variant of the draft and its place (from 1) in the draft's list.
struct PlacedVariant
{
    const DraftVariant *variant = nullptr;
    int position = 0;
};

struct DraftVariantClasses
{
    std::vector<PlacedVariant> shown;
    std::vector<PlacedVariant> repeats; // same as the listing now, or as an earlier variant
    std::vector<PlacedVariant> notBetter; // the same as the listing now or worse
};

// Each variant goes to the first class that fits: the user's own, edited, being edited
// or chosen ones and those the evaluation has not weighed are always shown.
DraftVariantClasses classifyDraftVariants(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                          const std::optional<QString> &editedId);
// The place (from 1) of the variant of the id in the draft's list; none without one.
std::optional<int> variantPosition(const ListingDraft &draft, const std::optional<QString> &id);

// One line of the notes above the draft's cards.
struct DraftPageNote
{
    QString key; // names the note, for its widget
    QString text;
    PaletteRole colour = PaletteRole::textSecondary;
    bool operator==(const DraftPageNote &) const = default;
};

// What the notes are worked out from.
struct DraftNotesInput
{
    ListingDraft draft;
    std::optional<DraftEvaluation> evaluation;
    std::optional<StoreListing> listing; // the page's saved listing
    bool isIdea = false;
    bool marketLeft = false; // the draft's market no longer reads this listing
    QStringList languageMarkets; // the app's markets of the selected listing language
    QStringList appMarkets;
};

std::vector<DraftPageNote> draftPageNotes(const DraftNotesInput &input);

// The draft's market is no longer one of the app's markets of the page's language.
bool draftMarketLeft(const DraftsPageController &page);

} // namespace quorvel
