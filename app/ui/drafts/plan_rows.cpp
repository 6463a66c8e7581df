/*
 * Turns a draft's evidence and its evaluation into rows ready to draw, using no widgets.
 * planRowLooks() sorts the evidence, then looks up each phrase's chance, star and places by its
 * text. The evaluation may be absent, or lack a phrase or a variant; such gaps become empty values
 * or the mark for no place, not errors.
 */
#include "app/ui/drafts/plan_rows.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

std::optional<double> chanceOf(const std::optional<DraftEvaluation> &evaluation, const QString &phrase)
{
    if (!evaluation)
        return std::nullopt;
    const auto found = evaluation->chances.constFind(phrase);
    if (found == evaluation->chances.constEnd())
        return std::nullopt;
    return *found;
}

// Brings the numeric columns to one type, so that a single comparison serves them all. The phrase
// column has no number and is compared as text before this is called.
std::optional<double> numberOf(const PhrasePlanRow &row, PlanSortColumn column,
                               const std::optional<DraftEvaluation> &evaluation)
{
    const auto real = [](std::optional<int> value) { return value ? std::optional<double>(*value) : std::nullopt; };
    switch (column) {
    case PlanSortColumn::volume:
        return real(row.volume);
    case PlanSortColumn::difficulty:
        return real(row.difficulty);
    case PlanSortColumn::rank:
        return real(row.rank);
    case PlanSortColumn::chance:
        return chanceOf(evaluation, row.phrase);
    case PlanSortColumn::phrase:
        break;
    }
    return std::nullopt;
}

std::optional<PhrasePlace> placeIn(const QHash<QString, PhrasePlace> &places, const QString &phrase)
{
    const auto found = places.constFind(phrase);
    return found == places.constEnd() ? std::nullopt : std::optional<PhrasePlace>(*found);
}

// Negative when a comes first, positive when b does, 0 when neither is less. It needs only
// operator<, so it serves both strings and doubles.
template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::vector<PhrasePlanRow> sortedPlanRows(const std::vector<PhrasePlanRow> &rows,
                                          const std::optional<DraftEvaluation> &evaluation, PlanSort sort)
{
    const auto byColumn = [&](const PhrasePlanRow &a, const PhrasePlanRow &b) {
        if (sort.column == PlanSortColumn::phrase) {
            const int order = threeWay(a.phrase, b.phrase);
            return sort.ascending ? order : -order;
        }
        const std::optional<double> x = numberOf(a, sort.column, evaluation);
        const std::optional<double> y = numberOf(b, sort.column, evaluation);
        // Decided before the direction is applied, so turning the sort round cannot bring empty
        // values to the top. Volumes 40, none, 10 become 10, 40, none ascending and 40, 10, none
        // descending.
        if (!x || !y)
            return x ? -1 : (y ? 1 : 0); // without a value last, whichever the direction
        const int order = threeWay(*x, *y);
        return sort.ascending ? order : -order;
    };
    // A copy is sorted, so the draft's evidence keeps its order. The sort is stable: rows equal in
    // both the column and the volume stay in that order.
    std::vector<PhrasePlanRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const PhrasePlanRow &a, const PhrasePlanRow &b) {
        if (const int order = byColumn(a, b))
            return order < 0;
        // This tie-break ignores the direction. A missing volume counts as -1 and so falls behind
        // a volume of 0.
        return a.volume.value_or(-1) > b.volume.value_or(-1);
    });
    return sorted;
}

PlanSort sortAfterTap(PlanSort sort, PlanSortColumn tapped)
{
    if (sort.column == tapped)
        return PlanSort{tapped, !sort.ascending};
    // Going from volume to rank starts ascending, so place 1 comes before place 20; going to
    // difficulty starts with the highest.
    return PlanSort{tapped, tapped == PlanSortColumn::phrase || tapped == PlanSortColumn::rank};
}

int planTableWidth(bool isIdea, int variantColumns)
{
    // For a listing with two variants this is 538 + 60 + 72 + 18 = 688; for an idea, which has no
    // column for the listing now, 628.
    return 538 + (isIdea ? 0 : planNowWidth) + planVariantWidth * variantColumns + 18;
}

int chancePercent(double chance)
{
    // A chance of 0.125 gives 12.5 and shows as 13; a plain cast to int would cut it to 12.
    return int(std::lround(chance * 100));
}

PlanMark planMarkOf(std::optional<PhrasePlace> place)
{
    const auto &marks = texts::currentTranslations().drafts().marks();
    if (!place)
        return {QStringLiteral("\u2013"), PaletteRole::muted, marks.none()};
    // Name and subtitle share the filled mark. Any other place falls through to the open one
    // below, so a new PhrasePlace value would show as that too.
    if (*place == PhrasePlace::name || *place == PhrasePlace::subtitle)
        return {QStringLiteral("\u25CF"), PaletteRole::scoreHigh, marks.whole()};
    return {QStringLiteral("\u25CB"), PaletteRole::textSecondary, marks.words()};
}

std::vector<PlanRowLook> planRowLooks(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                      const std::vector<VariantColumn> &columns, bool isIdea, PlanSort sort,
                                      bool weighing)
{
    std::vector<PlanRowLook> looks;
    looks.reserve(draft.evidence.size());
    for (const PhrasePlanRow &row : sortedPlanRows(draft.evidence, evaluation, sort)) {
        PlanRowLook look;
        // Exactly as many marks as columns: a table holds a mark per phrase and variant.
        look.marks.reserve(columns.size());
        look.phrase = row;
        // Weighing alone is not enough: with an evaluation at hand the row shows its values, even
        // if another is being weighed.
        look.pending = weighing && !evaluation;
        look.starred = evaluation && evaluation->strongMissing.contains(row.phrase);
        if (const std::optional<double> value = chanceOf(evaluation, row.phrase))
            look.chance = chancePercent(*value);
        if (!isIdea) {
            // For a listing the mark is set even without coverage, and is then the dash. For an
            // idea it stays unset, which tells the two cases apart.
            std::optional<PhrasePlace> now;
            if (evaluation && evaluation->listingCoverage)
                now = placeIn(evaluation->listingCoverage->places, row.phrase);
            look.now = planMarkOf(now);
        }
        // One mark is added per column, with or without an evaluation, so that marks[i] belongs to
        // columns[i]. A variant the evaluation does not know gets the dash.
        for (const VariantColumn &column : columns) {
            std::optional<PhrasePlace> place;
            if (evaluation) {
                const auto found = evaluation->variants.find(column.id);
                if (found != evaluation->variants.end())
                    place = placeIn(found->second.coverage.places, row.phrase);
            }
            look.marks.push_back(planMarkOf(place));
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

} // namespace quorvel
