#pragma once

#include <nlohmann/json.hpp>

namespace quorvel {

// The constants the built-in numbers, the reach and the visibility figures are
// tuned by. Whole members are integers; every value is at least 0.
struct FormulaCalibration
{
    int volumeDepth = 0; // leading results that count for the volume (App Store, RuStore)
    int playVolumeDepth = 0; // the same in Google Play
    double fullVolumeMass = 0; // the audience mass that gives volume 100
    double volumeCurve = 0; // exponent of the volume score
    double rankFade = 0; // a result at place t weighs 1 / (t x rankFade + 1)
    double fullSpread = 0; // apps of equal size at which a spread counts fully
    double installsPerRating = 0; // Google Play installs that stand for one rating
    double ruStoreInstallsPerRating = 0; // the same in RuStore
    int difficultyDepth = 0; // leading places whose sizes make the difficulty
    double difficultyLogTop = 0; // App Store: log10 of the size of difficulty 100
    double playDifficultyLogBase = 0; // Google Play: log10 of the size of difficulty 0
    double playDifficultyLogRange = 0; // Google Play: log10 range up to difficulty 100
    double ruStoreDifficultyLogBase = 0;
    double ruStoreDifficultyLogRange = 0;
    double reachNear = 0; // size ratio from which the reach is near
    double reachFar = 0; // size ratio from which it is a stretch
    int nearDifficulty = 0; // without sizes, the difficulty up to which it is near
    double visibilityFade = 0; // a ranked keyword weighs 1 / rank^visibilityFade

    bool operator==(const FormulaCalibration &) const = default;
};

// Reads the members in the order above; the first that fails throws FormatError
// ("the calibration has no number volumeCurve"). Other members are ignored.
FormulaCalibration readFormulaCalibration(const nlohmann::ordered_json &value);

} // namespace quorvel
