#pragma once

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_manager.h"

#include <optional>
#include <set>
#include <vector>

namespace quorvel {

// One source the user can choose as a main source or show as a column.
struct NumberSourceChoice
{
    std::set<NumberKind> kinds;
    QString id; // "ours", a module or file id, or "formula:" and the formula's id
    bool file = false;
    QString shortLabel;
    QString name;
    std::optional<StoreScope> coverage; // modules only: where they have numbers
    bool operator==(const NumberSourceChoice &) const = default;
};

// The built-in numbers, then the loaded number modules and the imported files,
// then the user's formulas, each with a short label unique among them all.
std::vector<NumberSourceChoice> numberSourceChoices(const ModuleManager &modules, const AppSettings &settings,
                                                    const BuiltInFormula &builtIn);
// The same before the modules are loaded: the built-in numbers, the files, the formulas.
std::vector<NumberSourceChoice> numberSourceChoices(const ModuleManager *modules, const AppSettings &settings,
                                                    const BuiltInFormula &builtIn);

} // namespace quorvel
