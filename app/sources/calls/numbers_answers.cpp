/*
 * Reads module answers about phrases into typed values and scales raw numbers to whole ones from 0
 * to 100. Answers for one market and for several share readNumbersAt, so a market's entry has the
 * same shape as a whole single answer. Reading leaves the phrase numbers as the module gave them;
 * scaleModuleNumbers later applies the scales of a NumbersSection and keeps the raw values beside
 * the results. Formula numbers are not scaled and must already lie in 0 to 100.
 */
#include "app/sources/calls/numbers_answers.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/json_reader.h"

#include <cmath>

namespace quorvel {

namespace {

using json = nlohmann::ordered_json;

PhraseNumbersMap readNumbersAt(const JsonReader &parent)
{
    const JsonReader numbers = jsonChild(parent, QStringLiteral("numbers"));
    PhraseNumbersMap result;
    for (auto it = numbers.object().begin(); it != numbers.object().end(); ++it) {
        const QString phrase = QString::fromStdString(it.key());
        const JsonReader entry = jsonChild(numbers, phrase);
        RawPhraseNumbers read;
        read.volume = jsonNumber(entry, QStringLiteral("volume"));
        read.difficulty = jsonNumber(entry, QStringLiteral("difficulty"));
        read.raw = jsonOptionalText(entry, QStringLiteral("raw"));
        result.emplace_back(phrase, std::move(read));
    }
    return result;
}

// Halves away from zero, as std::round does.
int roundedWhole(double value)
{
    // Callers bring the value into 0 to 100 first, because casting a double beyond the range of
    // int is undefined.
    return static_cast<int>(std::round(value));
}

std::optional<int> percentAt(const JsonReader &reader, const QString &key)
{
    const std::optional<double> value = jsonNumber(reader, key);
    if (!value)
        return std::nullopt;
    // Checked before rounding, so 100.4 is refused although it would round to 100, while 99.5
    // passes and gives 100.
    if (*value < 0 || *value > 100)
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("0 to 100"));
    return roundedWhole(*value);
}

// A value that is present must be a JSON string; a number is refused, not turned into text.
std::optional<QString> optionalTextOnly(const JsonReader &reader, const QString &key)
{
    if (!jsonHas(reader, key))
        return std::nullopt;
    const json &value = jsonRequired(reader, key);
    if (!value.is_string())
        throw JsonReadError(jsonPath(reader, key), QStringLiteral("not a text"));
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

PhraseNumbersMap readNumbersAnswer(const json &answer)
{
    return readNumbersAt(jsonObject(QString(), answer));
}

std::vector<std::pair<QString, MarketNumbers>> readMarketsNumbersAnswer(const json &answer,
                                                                        const QStringList &askedCodes)
{
    const JsonReader markets = jsonChild(jsonObject(QString(), answer), QStringLiteral("markets"));
    // The loop further down looks up only the asked codes and would miss a stray one, so the
    // answer's own keys are checked first.
    for (auto it = markets.object().begin(); it != markets.object().end(); ++it) {
        const QString code = QString::fromStdString(it.key());
        if (!askedCodes.contains(code))
            throw JsonReadError(jsonPath(markets, code), QStringLiteral("not asked"));
    }
    std::vector<std::pair<QString, MarketNumbers>> result;
    for (const QString &code : askedCodes) {
        const JsonReader market = jsonChild(markets, code);
        // A failed market gives its error alone and its numbers are not read, while the other
        // markets are still read. A malformed error throws and so fails the whole answer.
        if (jsonHas(market, QStringLiteral("error")))
            result.emplace_back(code,
                                readAnswerError(jsonPath(market, QStringLiteral("error")),
                                                jsonRequired(market, QStringLiteral("error"))));
        else
            result.emplace_back(code, readNumbersAt(market));
    }
    return result;
}

ModuleFormulaAnswer readFormulaAnswer(const json &answer)
{
    const JsonReader root = jsonObject(QString(), answer);
    // Both words are checked for type here but for meaning only at the end, so a volume out of
    // range is reported before an unknown verdict.
    const std::optional<QString> verdict = optionalTextOnly(root, QStringLiteral("verdict"));
    const std::optional<QString> reach = optionalTextOnly(root, QStringLiteral("reach"));
    ModuleFormulaAnswer result;
    result.volume = percentAt(root, QStringLiteral("volume"));
    result.difficulty = percentAt(root, QStringLiteral("difficulty"));
    result.why = optionalTextOnly(root, QStringLiteral("why"));
    if (verdict) {
        // Unclear, no data and unchecked are the app's own words, never a module's.
        static const QStringList moduleVerdicts{"target", "push", "hold",   "keep", "maybe",
                                                "hard",   "swap", "review", "dead"};
        if (!moduleVerdicts.contains(*verdict))
            throw JsonReadError(QStringLiteral("verdict"),
                                QStringLiteral("no verdict \u201c") + *verdict + QStringLiteral("\u201d"));
        result.verdict = enumFromName<EStance>(*verdict);
    }
    if (reach) {
        // An unknown name gives an empty result, which is turned into an error here so that it is
        // not mistaken for an absent reach.
        result.reach = tryEnumFromName<EReach>(*reach);
        if (!result.reach)
            throw JsonReadError(QStringLiteral("reach"),
                                QStringLiteral("\u201cnear\u201d, \u201cstretch\u201d or \u201cfar\u201d"));
    }
    return result;
}

std::optional<int> scaledNumber(const NumberScale &scale, std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // The ends and the value go through the same axis function, so their distances compare. If it
    // leaves numbers unchanged, 10 on a scale from 0 to 50 gives 20, and on one from 50 to 0 it
    // gives 80.
    const double from = scaleAxisValue(scale, scale.from);
    const double to = scaleAxisValue(scale, scale.to);
    // Equal ends leave no span to divide by.
    if (from == to)
        return std::nullopt;
    const double place = (scaleAxisValue(scale, *value) - from) / (to - from) * 100.0;
    // Held within the ends before rounding: a value far past an end overflows an int.
    return roundedWhole(std::clamp(place, 0.0, 100.0));
}

std::vector<std::pair<QString, ScaledPhraseNumbers>>
scaleModuleNumbers(const QStringList &phrases, const PhraseNumbersMap &answer, const NumbersSection &section)
{
    std::vector<std::pair<QString, ScaledPhraseNumbers>> result;
    for (const QString &phrase : phrases) {
        // If the answer holds a phrase twice, the first entry counts.
        auto found =
            std::find_if(answer.begin(), answer.end(), [&](const auto &entry) { return entry.first == phrase; });
        if (found == answer.end())
            continue;
        const RawPhraseNumbers &raw = found->second;
        ScaledPhraseNumbers scaled;
        // Without a scale for a number, both its scaled and its raw value stay empty, even if the
        // module sent one.
        if (section.volume) {
            scaled.volume = scaledNumber(*section.volume, raw.volume);
            scaled.rawVolume = raw.volume;
        }
        if (section.difficulty) {
            scaled.difficulty = scaledNumber(*section.difficulty, raw.difficulty);
            scaled.rawDifficulty = raw.difficulty;
        }
        scaled.raw = raw.raw;
        result.emplace_back(phrase, std::move(scaled));
    }
    return result;
}

} // namespace quorvel
