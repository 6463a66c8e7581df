#pragma once
// What the phrase plan table shows, apart from how it is drawn: the variant columns, the
// sort and the order it gives the phrases, the width W, the chance as a percentage, the
// marks of where a listing holds a phrase, and what each row shows.
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/core/palette.h"

#include <optional>
#include <vector>

namespace quorvel {

// The listing now's mark column and each variant's.
inline constexpr int planNowWidth = 60;
inline constexpr int planVariantWidth = 36;

// A variant that gets a mark column; ordinal counts from 1 in the draft's variant list.
struct VariantColumn
{
    EDraftGoal goal = EDraftGoal::reach;
    QString id;
    int ordinal = 1;
    bool operator==(const VariantColumn &) const = default;
};

enum class PlanSortColumn { phrase, volume, difficulty, chance, rank };

struct PlanSort
{
    PlanSortColumn column = PlanSortColumn::volume;
    bool ascending = false;
    bool operator==(const PlanSort &) const = default;
};

// The rows in the sort's order: a phrase without a value for the column comes last in
// either direction; ties go to the larger volume.
std::vector<PhrasePlanRow> sortedPlanRows(const std::vector<PhrasePlanRow> &rows,
                                          const std::optional<DraftEvaluation> &evaluation, PlanSort sort);
// The sort after a tap on a column's header: the same column flips; another starts
// ascending for phrase and rank, descending for the numbers.
PlanSort sortAfterTap(PlanSort sort, PlanSortColumn tapped);
// The width the table needs: 538, 60 for the listing now, 36 per variant, 18.
int planTableWidth(bool isIdea, int variantColumns);
// The chance as a whole percentage, rounded half away from zero.
int chancePercent(double chance);

// How a place shows in a mark column.
struct PlanMark
{
    QString glyph;
    PaletteRole colour = PaletteRole::muted;
    QString tooltip;
    bool operator==(const PlanMark &) const = default;
};
PlanMark planMarkOf(std::optional<PhrasePlace> place);

// What one phrase row shows.
struct PlanRowLook
{
    PhrasePlanRow phrase;
    bool starred = false;
    std::optional<int> chance; // whole percent
    std::optional<PlanMark> now; // none for an idea
    std::vector<PlanMark> marks; // one per variant column
    // The evaluation is still to come: the chance and the marks show as pending.
    bool pending = false;
    bool operator==(const PlanRowLook &) const = default;
};

// The rows of the draft's evidence in the sort's order, each with its star, chance and
// marks; pending without an evaluation while one is being weighed.
std::vector<PlanRowLook> planRowLooks(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                      const std::vector<VariantColumn> &columns, bool isIdea, PlanSort sort,
                                      bool weighing = false);

} // namespace quorvel
