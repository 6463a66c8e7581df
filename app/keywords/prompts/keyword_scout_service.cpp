/*
 * Turns the rows of one market into the material of the scout prompt and filters what comes back.
 * readMarket supplies the tracked phrases that phrasesToMeasure later checks an answer against, so
 * both calls must concern the same market.
 */
#include "app/keywords/prompts/keyword_scout_service.h"

namespace quorvel {

QCoro::Task<ScoutMarket> KeywordScout::readMarket(TrackedApp app, QString marketCode) const
{
    // Kept alive by the coroutine: the scout may go before the rows arrive.
    const std::shared_ptr<KeywordTableRowsService> rowsService = m_rows;
    ScoutMarket market;
    // Nothing after this suspension uses a member, only the coroutine's own copies of the
    // parameters and its locals.
    market.rows = co_await rowsService->rowsOfMarket(app.id, marketCode);
    std::vector<TrackedKeyword> keywords;
    for (const KeywordRow &row : market.rows) {
        keywords.push_back(trackedKeywordFromRow(row.keyword));
        market.trackedPhrases.insert(row.keyword.phrase);
        // The list keeps row order, and the contains test adds a phrase held by two rows once.
        if (row.keyword.brand && !row.keyword.muted && !market.brandPhrases.contains(row.keyword.phrase))
            market.brandPhrases << row.keyword.phrase;
    }
    market.mutedPhrases = mutedPhrasesOfMarket(keywords, marketCode);
    market.rivalsByPhrase = resultAppsByPhraseExceptOwn(market.rows, app);
    co_return market;
}

std::vector<PhrasePlanRow> KeywordScout::measuredForPrompt(const std::vector<PhrasePlanRow> &measured) const
{
    // The rules are asked on each call, not kept from construction.
    return pickMeasuredForPrompt(measured, (*m_rules)().topRank);
}

QStringList KeywordScout::phrasesToMeasure(const nlohmann::json &answer, const ScoutMarket &market) const
{
    return scoutPhrasesToMeasure(answer, market.trackedPhrases);
}

void addKeywordScoutRow(ServiceSeeds &seeds)
{
    seeds.areaRows[237] = [](ServiceContainer &c) {
        c.registerFactory<KeywordScout>([](ServiceContainer &c) {
            return std::make_shared<KeywordScout>(c.make<KeywordTableRowsService>(), c.make<CurrentVerdictRules>());
        });
    };
}

} // namespace quorvel
