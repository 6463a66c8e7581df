#pragma once

#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/number_source_choices.h"

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// One number column of the keyword list beside the main Volume and Difficulty.
struct ExtraNumberColumn
{
    QString sourceId;
    QString sourceName;
    QString shortLabel;
    NumberKind kind = NumberKind::volume;
    bool operator==(const ExtraNumberColumn &) const = default;
};

// The kinds of number some row has from the source; both for a module whose stored
// formula results are stale, so its columns stay until they are worked out again.
std::set<NumberKind> sourceKindsWithNumbers(const std::vector<KeywordRow> &rows, const QString &sourceId);

// Shown unless built-in or a formula: those repeat what the main columns can show.
bool columnShownByDefault(const QString &sourceId);

// The columns of the sources that have numbers on the rows, in choice order, volume
// before difficulty; the built-in one only for a kind another source leads. Without
// picks every such column (exports and copies want them all); with picks only those
// shown that are not the main source of their kind.
std::vector<ExtraNumberColumn> extraNumberColumns(const std::vector<NumberSourceChoice> &entries,
                                                  const std::vector<KeywordRow> &rows, const NumberLeads &leads,
                                                  EStore store,
                                                  const std::optional<ShownNumbers> &picks = std::nullopt);

// A column the user may show or hide, and whether it is shown now.
struct NumberColumnPick
{
    ExtraNumberColumn column;
    bool shown = false;
    bool operator==(const NumberColumnPick &) const = default;
};

// Every column that is not the main source of its kind, with its shown flag: the
// picks' flag, else the source's default. The numbers menu lists these.
std::vector<NumberColumnPick> numberColumnPicks(const std::vector<NumberSourceChoice> &entries,
                                                const std::vector<KeywordRow> &rows, const NumberLeads &leads,
                                                EStore store, const ShownNumbers &picks);
// The same over rows held elsewhere.
std::vector<NumberColumnPick> numberColumnPicks(const std::vector<NumberSourceChoice> &entries,
                                                const std::vector<const KeywordRow *> &rows, const NumberLeads &leads,
                                                EStore store, const ShownNumbers &picks);

// The picks with the column shown or hidden: only a flag that differs from the
// source's default is kept, and a source left without flags leaves the map.
ShownNumbers withNumberColumnShown(const ShownNumbers &picks, const QString &sourceId, NumberKind kind, bool shown);

} // namespace quorvel
