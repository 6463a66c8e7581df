#pragma once

#include "app/keywords/numbers/number_source_choices.h"

#include <optional>
#include <vector>

namespace quorvel {

// The first choice with that source id, or nothing.
const NumberSourceChoice *sourceEntryById(const std::vector<NumberSourceChoice> &entries, const QString &id);

// The choice's name; an id no choice has is shown as "Built-in" for "ours" and as
// itself otherwise, so a source that went away still reads as something.
QString numberSourceName(const std::vector<NumberSourceChoice> &entries, const QString &id);

// How a chosen source is named for the user; with a kind, the wording of that kind.
QString numberSourceLabel(const NumberLead &source, const std::vector<NumberSourceChoice> &entries,
                          std::optional<NumberKind> kind = std::nullopt);

// The caption of the Volume or Difficulty column: nothing while the built-in numbers
// fill it, else the chosen source's label.
std::optional<QString> customNumberSourceLabel(const std::vector<NumberSourceChoice> &entries, const NumberLead &source,
                                               NumberKind kind);

} // namespace quorvel
