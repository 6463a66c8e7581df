#pragma once

// The rows of the numbers section: one per source of numbers (the built-in one, the
// number modules, the imported files, the formulas), then one per source that still has
// stored numbers but is gone, with what its controls need.

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/number_source_choices.h"
#include "app/keywords/numbers/number_tallies.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

enum class SourceRowKind { builtIn, module, file, formula, gone };

struct NumberSourceRow
{
    SourceRowKind kind = SourceRowKind::builtIn;
    QString id;
    QString name;
    std::set<NumberKind> kinds; // what the source gives; none for a gone source
    std::optional<Formula> formula;
    std::set<NumberKind> mainKinds; // the kinds it is the main source of in a store it covers
    bool offersForget = false; // it has stored numbers
    std::optional<SourceTally> tally;
};

// The entries in their order, then the gone sources in tally order. Without tallies
// (not read yet) no gone row is listed and nothing offers to forget.
std::vector<NumberSourceRow> numberSourceRows(const std::vector<NumberSourceChoice> &entries,
                                              const AppSettings &settings,
                                              const std::optional<std::vector<SourceTally>> &tallies);

// The kinds for which the source (by id) leads some store it covers; every store
// without a coverage. A lead that falls back to the built-in numbers counts.
std::set<NumberKind> mainKindsOf(const QString &sourceId, const std::optional<StoreScope> &coverage,
                                 const NumberLeads &leads);

// Names of the functions a script formula declares beyond those of the built-in formula.
QStringList ownFormulaFunctions(const Formula &formula, const BuiltInFormula &builtIn);

// "Simple · the demand only · the main volume in App Store, RuStore"
QString formulaSummary(const Formula &formula, const NumberLeads &leads, const BuiltInFormula &builtIn);

// One item of a store's main-source picker.
struct MainSourceChoice
{
    NumberLead source;
    QString name;
    bool operator==(const MainSourceChoice &) const = default;
};

// The built-in numbers; each module or file that gives the kind in the store, alone and
// falling back to the built-in numbers; each formula that gives the kind.
std::vector<MainSourceChoice> mainSourceChoices(const std::vector<NumberSourceChoice> &entries, EStore store,
                                                NumberKind kind);

// The shown state of a source's extra column: the pick when set, else its default.
bool columnShown(const ShownNumbers &shown, const QString &sourceId, NumberKind kind);

} // namespace quorvel
