/*
 * Turns verdicts, ranks, scores and listing spots into colours of the widget's palette, and picks
 * the rows of one market. These are free functions without state, and a colour is looked up anew
 * on each call.
 */
#include "app/ui/keywords/keyword_view_helpers.h"

#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"

#include <cmath>

namespace quorvel {

QColor verdictColour(const QWidget *widget, EStance verdict)
{
    switch (verdict) {
    case EStance::target:
        return paletteTarget(widget);
    case EStance::push:
    case EStance::hold:
        return paletteScoreHigh(widget);
    case EStance::keep:
    case EStance::maybe:
    case EStance::review:
        return paletteTextSecondary(widget);
    case EStance::hard:
    case EStance::swap:
        return paletteScoreMid(widget);
    case EStance::dead:
        return paletteScoreLow(widget);
    case EStance::unclear:
    case EStance::noData:
    case EStance::unchecked:
        return paletteMuted(widget);
    }
    // Reached by a value that no case names; leaving out a default lets the compiler warn of a
    // forgotten enumerator.
    return paletteMuted(widget);
}

QColor rankColour(const QWidget *widget, std::optional<int> rank)
{
    if (!rank)
        return paletteMuted(widget);
    return *rank <= 10 ? paletteScoreHigh(widget) : paletteText(widget);
}

QColor scoreColour(const QWidget *widget, std::optional<double> score, bool invert)
{
    // NaN counts as no score and must be caught before llround, whose result for it is
    // unspecified.
    if (!score || std::isnan(*score))
        return paletteMuted(widget);
    // Rounding comes before the subtraction: an inverted 45.5 becomes 46, then 54, the middle
    // colour, though 100 - 45.5 would round to 55 and be high.
    const long long rounded = invert ? 100 - std::llround(*score) : std::llround(*score);
    if (rounded >= 55)
        return paletteScoreHigh(widget);
    if (rounded < 25)
        return paletteScoreLow(widget);
    return paletteScoreMid(widget);
}

std::optional<QColor> spotColour(const QWidget *widget, std::optional<EListingSpot> spot)
{
    if (!spot)
        return std::nullopt;
    switch (*spot) {
    case EListingSpot::name:
        return paletteTarget(widget);
    case EListingSpot::subtitle:
        return paletteViolet(widget);
    case EListingSpot::field:
        return paletteTextSecondary(widget);
    case EListingSpot::spread:
    case EListingSpot::none:
        // Both end in the same empty result as a missing spot.
        break;
    }
    return std::nullopt;
}

double footerBarInset(const QWidget *widget)
{
    return floatingBarInset(widget);
}

std::vector<KeywordRow> keywordRowsOfMarket(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    std::vector<KeywordRow> found;
    for (const KeywordRow &row : rows)
        if (row.keyword.marketCode == marketCode)
            found.push_back(row);
    // The rows are copies, so later changes to the table don't reach them.
    return found;
}

} // namespace quorvel
