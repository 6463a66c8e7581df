#pragma once

#include "app/keywords/numbers/formula_calibration.h"

#include <QString>

#include <vector>

namespace quorvel {

// One named declaration of the built-in formula, its code as written.
struct BuiltInDeclaration
{
    QString name;
    QString code;
    bool operator==(const BuiltInDeclaration &) const = default;
};
using BuiltInFormula = std::vector<BuiltInDeclaration>;

// The calibration and the declarations of the built-in formula, which arrive
// together: {"calibration": object, "formula": list}.
struct BuiltInKit
{
    FormulaCalibration calibration;
    BuiltInFormula formula;
};

// Each throws FormatError naming what is wrong; nothing of a failing kit is kept.
BuiltInKit readBuiltInKit(const nlohmann::ordered_json &value);
BuiltInFormula readBuiltInFormula(const nlohmann::ordered_json &value);
// The kit that ships inside the app.
BuiltInKit readShippedBuiltInKit();

} // namespace quorvel
