#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/keywords/prompts/scout_helpers.h"
#include "app/keywords/prompts/scout_prompt.h"
#include "app/keywords/table/keyword_table_services.h"

#include <memory>

namespace quorvel {

// What the scout step of a listing draft reads of one market of the app.
struct ScoutMarket
{
    std::vector<KeywordRow> rows;
    QStringList mutedPhrases; // each with its note, as the prompt lists them
    QStringList brandPhrases; // brand keywords that are not hidden
    QSet<QString> trackedPhrases;
    std::map<QString, std::vector<AppCard>> rivalsByPhrase;
};

// The scout step's reads and choices over the services: the market's keyword rows and
// what follows from them, the measured phrases shown under the current rules, and the
// phrases of an answer still to be measured.
class KeywordScout
{
public:
    KeywordScout(std::shared_ptr<KeywordTableRowsService> rows, std::shared_ptr<CurrentVerdictRules> rules)
        : m_rows(std::move(rows))
        , m_rules(std::move(rules))
    {}

    // An app that is not tracked fails with the "no longer in the list" text.
    QCoro::Task<ScoutMarket> readMarket(TrackedApp app, QString marketCode) const;
    std::vector<PhrasePlanRow> measuredForPrompt(const std::vector<PhrasePlanRow> &measured) const;
    QStringList phrasesToMeasure(const nlohmann::json &answer, const ScoutMarket &market) const;

private:
    std::shared_ptr<KeywordTableRowsService> m_rows;
    std::shared_ptr<CurrentVerdictRules> m_rules;
};

// Fills the scout's row in the seeds.
void addKeywordScoutRow(ServiceSeeds &seeds);

} // namespace quorvel
