/*
 * Reads the tuning constants from a JSON object and gives up at the first member that does not
 * fit. Each member goes through one of two readers, for reals or for whole numbers, which throw
 * with the member's name in the text, so a calibration that is returned has every field read and
 * none negative.
 */
#include "app/keywords/numbers/formula_calibration.h"

#include "app/core/util/parse_functions.h"

#include <cmath>
#include <string>

namespace quorvel {

namespace {

double realMember(const nlohmann::ordered_json &object, const char *name)
{
    // Zero passes. The finite check is needed beside the sign check, because infinity is not below
    // 0.
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number() || !std::isfinite(found->get<double>()) ||
        found->get<double>() < 0)
        throw FormatError(std::string("the calibration has no number ") + name);
    return found->get<double>();
}

int wholeMember(const nlohmann::ordered_json &object, const char *name)
{
    const auto found = object.find(name);
    const std::string failure = std::string("the calibration has no whole number ") + name;
    if (found == object.end() || !found->is_number())
        throw FormatError(failure);
    // Read as a double first, so 30.0 counts as whole while 30.5 fails. The cap of 1e9 fits a
    // 32-bit int, which keeps the cast at the end from overflowing.
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value > 1e9)
        throw FormatError(failure);
    return int(value);
}

} // namespace

FormulaCalibration readFormulaCalibration(const nlohmann::ordered_json &value)
{
    // Without this check an array or a string would be reported as a missing volumeDepth, since
    // find has no match in them.
    if (!value.is_object())
        throw FormatError("the calibration is no object");
    FormulaCalibration c;
    c.volumeDepth = wholeMember(value, "volumeDepth");
    c.playVolumeDepth = wholeMember(value, "playVolumeDepth");
    c.fullVolumeMass = realMember(value, "fullVolumeMass");
    c.volumeCurve = realMember(value, "volumeCurve");
    c.rankFade = realMember(value, "rankFade");
    c.fullSpread = realMember(value, "fullSpread");
    c.installsPerRating = realMember(value, "installsPerRating");
    c.ruStoreInstallsPerRating = realMember(value, "ruStoreInstallsPerRating");
    c.difficultyDepth = wholeMember(value, "difficultyDepth");
    c.difficultyLogTop = realMember(value, "difficultyLogTop");
    c.playDifficultyLogBase = realMember(value, "playDifficultyLogBase");
    c.playDifficultyLogRange = realMember(value, "playDifficultyLogRange");
    c.ruStoreDifficultyLogBase = realMember(value, "ruStoreDifficultyLogBase");
    c.ruStoreDifficultyLogRange = realMember(value, "ruStoreDifficultyLogRange");
    c.reachNear = realMember(value, "reachNear");
    c.reachFar = realMember(value, "reachFar");
    c.nearDifficulty = wholeMember(value, "nearDifficulty");
    c.visibilityFade = realMember(value, "visibilityFade");
    return c;
}

} // namespace quorvel
