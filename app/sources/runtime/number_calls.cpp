/*
 * Sends the numbers and formula operations of a source through the shared source calls. The
 * one-market and formula requests leave decoding and pace to runSourceCall, while the many-markets
 * request handles both itself, because its reader also needs the asked market codes.
 */
#include "app/sources/runtime/number_calls.h"

#include "app/sources/runtime/source_call.h"

namespace quorvel {

namespace {

using json = nlohmann::ordered_json;

// The phrases "a" and "b" give {"phrases": ["a", "b"]}; an empty list still gives an empty array.
json phrasesArgument(const QStringList &phrases)
{
    json list = json::array();
    for (const QString &phrase : phrases)
        list.push_back(phrase.toStdString());
    json arguments = json::object();
    arguments["phrases"] = list;
    return arguments;
}

} // namespace

QCoro::Task<PhraseNumbersMap> numbersRequestOneMarket(ModuleSource &source, QStringList phrases, QString marketCode,
                                                      StopSignalPtr stop)
{
    co_return co_await runSourceCall(source, EModuleCall::numbers, std::move(marketCode), phrasesArgument(phrases),
                                     readNumbersAnswer, std::move(stop));
}

QCoro::Task<std::vector<std::pair<QString, MarketNumbers>>>
numbersRequestManyMarkets(ModuleSource &source, QStringList phrases, QStringList marketCodes, StopSignalPtr stop)
{
    SourceAnswer got = co_await sourceCallAnswerOverMarkets(source, EModuleCall::numbers, marketCodes,
                                                            phrasesArgument(phrases), std::move(stop));
    try {
        auto numbers = readMarketsNumbersAnswer(got.answer, marketCodes);
        // Reached only when the answer was decoded; an unreadable one throws first and leaves the
        // pace as it was.
        source.pacer().speedUp();
        co_return numbers;
    } catch (const JsonReadError &error) {
        throw unreadableAnswer(source, error, got.secrets);
    }
}

QCoro::Task<ModuleFormulaAnswer> requestModuleFormula(ModuleSource &source, QString marketCode, json arguments,
                                                      StopSignalPtr stop)
{
    co_return co_await runSourceCall(source, EModuleCall::formula, std::move(marketCode), std::move(arguments),
                                     readFormulaAnswer, std::move(stop));
}

} // namespace quorvel
