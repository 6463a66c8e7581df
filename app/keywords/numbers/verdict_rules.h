#pragma once

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/formula_calibration.h"

#include "app/core/util/enums.h"

#include <functional>
#include <optional>

namespace quorvel {

// What the verdict and reach rules read: the calibration and the user's bars.
struct VerdictRules
{
    FormulaCalibration calibration;
    int noDemand = 0;
    int lowDemand = 0;
    int solidDemand = 0;
    int holdRank = 0;
    int topRank = 0;
    int hardDifficulty = 0;

    bool operator==(const VerdictRules &) const = default;
};

VerdictRules verdictRulesOf(const VerdictBars &bars, const FormulaCalibration &calibration);

// What one verdict is judged on, whichever source the numbers came from.
struct StanceInputs
{
    std::optional<int> demand;
    std::optional<int> rank; // 1-based
    bool inListing = false;
    std::optional<EReach> reach;
    std::optional<int> difficulty; // counts as 50 when absent
};

// The one verdict rule of the keyword rows, for the built-in numbers and for the
// numbers of the chosen sources alike.
EStance stanceByRules(const StanceInputs &inputs, const VerdictRules &rules);

// The rules in force now: each call reads the settings' bars and the current
// calibration anew, so a changed bar counts from the next call on.
class CurrentVerdictRules
{
public:
    using BarsReader = std::function<VerdictBars()>;
    using CalibrationReader = std::function<FormulaCalibration()>;

    CurrentVerdictRules(BarsReader bars, CalibrationReader calibration)
        : m_bars(std::move(bars))
        , m_calibration(std::move(calibration))
    {}
    VerdictRules operator()() const { return verdictRulesOf(m_bars(), m_calibration()); }

private:
    BarsReader m_bars;
    CalibrationReader m_calibration;
};

} // namespace quorvel
