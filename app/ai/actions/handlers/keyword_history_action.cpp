/*
 * Answers with one keyword's history by day, its exported numbers and the apps leading its search.
 * The keyword's row and its market's scale come from a table built for that market alone; the row,
 * the scale and an optional first day then drive the history reading. Row and history are joined
 * into an export of one entry, and the leaders are added from the row itself.
 */
#include "app/ai/actions/handlers/keyword_history_action.h"

#include "app/ai/actions/handlers/chart_actions.h"
#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/sources/routing/day_key.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr int topPlaces = 10;

// Used when the table has no row for the keyword, so the rest of the action can work on a row
// either way: it carries the stored keyword, an unchecked verdict and no listing spot.
KeywordRow unsearchedRow(const TrackedKeyword &keyword)
{
    KeywordRow row;
    row.keyword = trackedKeywordToRow(keyword);
    row.verdict = EStance::unchecked;
    row.spot = EListingSpot::none;
    return row;
}

} // namespace

QCoro::Task<ActionAnswer> keywordHistoryAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const TrackedKeyword keyword = co_await singleKeywordArg(registry, app, args);
    const std::optional<qint64> daysGiven = toolArgInt(args, QStringLiteral("days"), 0);
    // Zero counts as not given: firstDay then stays empty, while 7 gives the day key seven days
    // before today's.
    const std::optional<qint64> days = daysGiven && *daysGiven >= 1 ? daysGiven : std::nullopt;

    const KeywordTable table = co_await readAppKeywordTable(registry, app, keyword.marketCode);
    const auto inTable = std::find_if(table.rows.begin(), table.rows.end(),
                                      [&](const KeywordRow &row) { return row.keyword.uid == keyword.uid; });
    const KeywordRow row = inTable == table.rows.end() ? unsearchedRow(keyword) : *inTable;
    const auto scaleFound = table.marketScales.find(keyword.marketCode);
    const double scale = scaleFound == table.marketScales.end() ? 1.0 : scaleFound->second;

    const AppSettings settings = registry.currentSettings();
    const auto services = registry.servicesHandle();
    std::optional<QString> firstDay;
    if (days)
        firstDay = dayMinusDays(dayKey(settings, appClock().now()), int(*days));
    RowHistorySources sources = rowHistorySources(*services);
    // The lambda owns a copy of the settings read above, so the history is read under the same
    // ones that fixed firstDay.
    sources.settings = [settings] { return settings; };
    // The agent's history reads a searched keyword even when its table row is not at hand.
    KeywordRow asked = row;
    if (!asked.day())
        asked.editSearch().day = QString();
    auto reading = readRowHistory(std::move(sources), app, std::move(asked), scale, std::move(firstDay));
    const std::vector<KeywordHistoryDay> history = co_await reading;

    const NumberLeadsOfRows leads = numberLeadsOf(registry, app, {row});
    KeywordExportData data;
    data.app = app;
    data.competitors = co_await followedRivalCards(registry, app);
    data.extraColumns = leads.columns;
    data.volumeLabel = leads.volumeLabel;
    data.difficultyLabel = leads.difficultyLabel;
    data.entries.push_back(KeywordWithHistory{row, history});

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["resultsSource"] = sourceJson(registry, keyword.marketCode, DataKind::results);
    answer["keyword"] = exportKeywordsJson(data, true).front();
    answer["top"] = ActionAnswer::array();
    for (size_t i = 0; i < row.leaders().size() && i < size_t(topPlaces); ++i) {
        const AppCard &card = row.leaders()[i];
        // The position in the ranking is preferred to the position among the leaders: a card at i
        // = 2 found at ranking index 4 gets place 5, while one missing from the ranking falls back
        // to 3.
        const qsizetype inRanking = row.ranking().indexOf(card.id);
        Json place = Json::object();
        place["place"] = inRanking < 0 ? qsizetype(i + 1) : inRanking + 1;
        place.update(rivalCardJson(card));
        answer["top"].push_back(std::move(place));
    }
    co_return answer;
}

} // namespace quorvel
