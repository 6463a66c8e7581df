#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <utility>
#include <vector>

namespace quorvel {

QUORVEL_ENUM(EListingPresence, whole, scattered, absent)

// The names of the inputs every formula sees, in the order of the parameters of
// the expression wrappers.
const QStringList &formulaVariableNames();
// The words no source identifier may be: the inputs, the language's reserved
// words and "k", the parameter of script formulas.
const QStringList &formulaReservedWords();

EListingPresence listingPresence(EListingSpot spot);

// Number source id to the identifier formulas name it by, in the sources' order:
// two sources named Astro are astro and astro_2.
using SourceIdentifiers = std::vector<std::pair<QString, QString>>;
SourceIdentifiers sourceScriptNames(const std::vector<NumberSource> &sources);

// The fifteen inputs of one row, in their fixed order.
nlohmann::ordered_json formulaInputsOf(const KeywordRow &row, const SourceIdentifiers &identifiers, double marketScale);

} // namespace quorvel
