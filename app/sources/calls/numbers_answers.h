#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"
#include "app/sources/calls/module_request.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

// Readers of the numbers and formula answers, and the scaling of a module's
// raw numbers to 0..100. The readers throw JsonReadError (path, problem) at
// the first fault, as the store readers do.

struct RawPhraseNumbers
{
    std::optional<double> volume;
    std::optional<double> difficulty;
    std::optional<QString> raw; // the module's own wording
    bool operator==(const RawPhraseNumbers &) const = default;
};

struct ScaledPhraseNumbers
{
    std::optional<int> volume;
    std::optional<int> difficulty;
    std::optional<double> rawVolume;
    std::optional<double> rawDifficulty;
    std::optional<QString> raw;
    bool operator==(const ScaledPhraseNumbers &) const = default;
};

using PhraseNumbersMap = std::vector<std::pair<QString, RawPhraseNumbers>>; // in answer order
// One market of an answer over several: its numbers, or its own failure.
using MarketNumbers = std::variant<PhraseNumbersMap, AnswerError>;

struct ModuleFormulaAnswer
{
    std::optional<int> difficulty;
    std::optional<EReach> reach;
    std::optional<EStance> verdict;
    std::optional<int> volume;
    std::optional<QString> why;
    bool operator==(const ModuleFormulaAnswer &) const = default;
};

PhraseNumbersMap readNumbersAnswer(const nlohmann::ordered_json &answer);
// By asked code, in the asked order; a key not asked fails the whole answer.
std::vector<std::pair<QString, MarketNumbers>> readMarketsNumbersAnswer(const nlohmann::ordered_json &answer,
                                                                        const QStringList &askedCodes);
ModuleFormulaAnswer readFormulaAnswer(const nlohmann::ordered_json &answer);

// The value's place between the scale's ends as 0..100 (halves away from
// zero), or nothing for no value or one that is not finite.
std::optional<int> scaledNumber(const NumberScale &scale, std::optional<double> value);
// The phrases asked that the answer has, in the asked order.
std::vector<std::pair<QString, ScaledPhraseNumbers>>
scaleModuleNumbers(const QStringList &phrases, const PhraseNumbersMap &answer, const NumbersSection &section);

} // namespace quorvel
