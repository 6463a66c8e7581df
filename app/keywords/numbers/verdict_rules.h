#pragma once

#include "app/core/settings/app_settings.h"
#include "app/keywords/numbers/formula_calibration.h"

#include <functional>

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
