/*
 * Asks a source for the numbers of phrases in one or more markets and scales what comes back.
 * askModuleNumbers checks the batch against the manifest's limits, then sends the one-market or
 * the many-markets request. In the many-markets form a failed market becomes an entry with an
 * error and no numbers, so the other markets keep theirs.
 */
#include "app/sources/runtime/module_numbers.h"

#include "app/sources/runtime/number_calls.h"

#include <cmath>

namespace quorvel {

namespace {

// NaN and the infinities become absent, and an absent value stays absent.
std::optional<double> finite(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// The scaled numbers, without raw numbers that are not finite.
std::vector<std::pair<QString, ScaledPhraseNumbers>>
converted(const QStringList &phrases, const PhraseNumbersMap &answer, const NumbersSection &section)
{
    auto numbers = scaleModuleNumbers(phrases, answer, section);
    for (auto &[phrase, scaled] : numbers) {
        scaled.rawVolume = finite(scaled.rawVolume);
        scaled.rawDifficulty = finite(scaled.rawDifficulty);
    }
    return numbers;
}

} // namespace

QCoro::Task<std::vector<MarketPhraseNumbers>> askModuleNumbers(ModuleSource &source, QStringList phrases,
                                                               QStringList marketCodes, StopSignalPtr stop)
{
    const ModuleManifest &manifest = source.manifest();
    if (!manifest.numbers)
        throw NumbersRequestError(QStringLiteral("The module %1 gives no numbers").arg(manifest.id));
    const NumbersSection section = *manifest.numbers;
    // An empty phrase list passes, but an empty market list does not, and front() below relies on
    // that.
    if (phrases.size() > section.perRequest || marketCodes.isEmpty() || marketCodes.size() > section.marketsPerRequest)
        throw NumbersRequestError(QStringLiteral("The module %1 takes %2 phrases in %3 markets a request, not %4 in %5")
                                      .arg(manifest.id)
                                      .arg(section.perRequest)
                                      .arg(section.marketsPerRequest)
                                      .arg(phrases.size())
                                      .arg(marketCodes.size()));
    std::vector<MarketPhraseNumbers> result;
    // The module's limit picks the form of the request, not the number of markets asked: with a
    // limit of 5, a single market still goes through the many-markets request. In this branch the
    // check above leaves exactly one code.
    if (section.marketsPerRequest == 1) {
        const PhraseNumbersMap answer =
            co_await numbersRequestOneMarket(source, phrases, marketCodes.front(), std::move(stop));
        result.push_back({marketCodes.front(), std::nullopt, converted(phrases, answer, section)});
        co_return result;
    }
    const auto byMarket = co_await numbersRequestManyMarkets(source, phrases, marketCodes, std::move(stop));
    QStringList secrets;
    // Secrets serve only to mask failure texts, so they are read only when a market failed, and
    // once for all of them.
    for (const auto &[code, numbers] : byMarket)
        if (std::holds_alternative<AnswerError>(numbers)) {
            const ModuleValues values = co_await source.values();
            secrets = values.secrets;
            break;
        }
    for (const auto &[code, numbers] : byMarket) {
        if (const auto *failure = std::get_if<AnswerError>(&numbers))
            result.push_back({code, describeSourceFailure(manifest.name, *failure, secrets), {}});
        else
            result.push_back({code, std::nullopt, converted(phrases, std::get<PhraseNumbersMap>(numbers), section)});
    }
    co_return result;
}

} // namespace quorvel
