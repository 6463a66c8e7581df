// keyword_table_probe --app ID --today DAY [--days N]
//
// Opens the database under QUORVEL_HOME, builds the app's keyword table with the
// default settings and prints one JSON document: the market scales and the app's own
// audience sizes of the pass, the rows (phrase, market, day, rank, rank before, answer
// size, the built-in numbers with their traces, reach, spot, verdict, move, the leaders
// with the relevance of their titles, their ratings and installs bound, the keyword's id, brand, star, hidden and proof
// marks, its meaning, the chosen sources' numbers with their traces and gaps, and every
// source's stored numbers), the history report over the last N days
// (default 7) up to DAY, and the counts of the keyword map over every market, one
// point a row.
// Exit 1 with the error on standard error.

#include "app/keywords/history/keyword_history_reader.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/map/keyword_map_model.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_table_builder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

Json optionalJson(const std::optional<int> &value)
{
    return value ? Json(*value) : Json();
}

Json optionalJson(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

Json optionalJson(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

// A chosen number: its value, the sources its trace went through, and why it is missing.
Json numberResultJson(const NumberResult &result)
{
    Json trace = Json::array();
    for (const QString &id : result.trace)
        trace.push_back(id.toStdString());
    return Json{{"value", optionalJson(result.value)},
                {"trace", trace},
                {"gap", result.gap ? Json(enumName(*result.gap).toStdString()) : Json()}};
}

// Each source's stored numbers of the row, by source id.
Json numbersBySourceJson(const KeywordRow &row)
{
    Json bySource = Json::object();
    for (const auto &[source, number] : row.numbersBySource)
        bySource[source.toStdString()] =
            Json{{"volume", optionalJson(number.volume)}, {"difficulty", optionalJson(number.difficulty)}};
    return bySource;
}

Json rowJson(const KeywordRow &row)
{
    const std::optional<ChartMove> move = keywordRankMove(row);
    Json leaders = Json::array();
    for (size_t i = 0; i < row.leaders().size(); ++i)
        leaders.push_back(Json{{"id", row.leaders()[i].id.toStdString()},
                               {"relevance", row.leaderRelevance().at(i)},
                               {"ratings", row.leaders()[i].ratings},
                               {"installsBelow", optionalJson(row.leaders()[i].installsBelow)}});
    return Json{{"phrase", row.keyword.phrase.toStdString()},
                {"market", row.keyword.marketCode.toStdString()},
                {"day", optionalJson(row.day())},
                {"rank", optionalJson(row.rank())},
                {"rankBefore", optionalJson(row.rankBefore())},
                {"dayBefore", optionalJson(row.dayBefore())},
                {"answerSize", row.answerSize},
                {"builtIn", builtInNumbersJson(row.builtIn)},
                {"reach", row.reach ? Json(enumName(*row.reach).toStdString()) : Json()},
                {"spot", enumName(row.spot).toStdString()},
                {"verdict", enumName(row.verdict).toStdString()},
                {"move", move ? Json(enumName(*move).toStdString()) : Json()},
                {"leaders", leaders},
                {"uid", row.keyword.uid.toStdString()},
                {"brand", row.keyword.brand},
                {"favorite", row.keyword.favorite},
                {"muted", row.keyword.muted},
                {"proof", row.keyword.proof.toStdString()},
                {"meaning", optionalJson(row.keyword.meaning)},
                {"numberResults",
                 row.numberResults ? Json{{"volume", optionalJson(row.numberResults->volume.value)},
                                          {"difficulty", optionalJson(row.numberResults->difficulty.value)}}
                                   : Json()},
                {"chosenNumbers",
                 row.numberResults ? Json{{"volume", numberResultJson(row.numberResults->volume)},
                                          {"difficulty", numberResultJson(row.numberResults->difficulty)}}
                                   : Json()},
                {"numbersBySource", numbersBySourceJson(row)}};
}

Json reportJson(const HistoryReport &report)
{
    Json slipped = Json::array();
    for (const KeywordRankChange &change : report.slipped)
        slipped.push_back(rankChangeJson(change));
    Json climbed = Json::array();
    for (const KeywordRankChange &change : report.climbed)
        climbed.push_back(rankChangeJson(change));
    Json perMarket = Json::object();
    for (const auto &[market, summary] : report.perMarket)
        perMarket[market.toStdString()] = historySummaryJson(summary);
    Json daily = Json::array();
    for (const DayBands &day : report.daily) {
        // A day's counts written as the summary writes its "ranks".
        HistorySummary bands;
        bands.bands = day.bands;
        daily.push_back(Json{{"day", day.day.toStdString()}, {"ranks", historySummaryJson(bands)["ranks"]}});
    }
    Json rivals = Json::array();
    for (const RivalGain &rival : report.rivals)
        rivals.push_back(
            Json{{"id", rival.card.id.toStdString()}, {"name", rival.card.name.toStdString()}, {"count", rival.count}});
    return Json{{"summary", historySummaryJson(report.summary)},
                {"perMarket", perMarket},
                {"from", optionalJson(report.from)},
                {"slipped", slipped},
                {"climbed", climbed},
                {"daily", daily},
                {"rivals", rivals}};
}

// The map of every market with one point a row, as the all-markets view draws it.
Json mapJson(const std::vector<KeywordRow> &rows, const VerdictRules &rules)
{
    KeywordMapInput input;
    input.rules = rules;
    input.allMarketsView = true;
    const KeywordMapModel model = buildKeywordMapModel(input, groupKeywordRows(KeywordSort(), rows, rows));
    Json verdicts = Json::object();
    for (const auto &[verdict, count] : model.verdictCounts)
        verdicts[enumName(verdict).toStdString()] = count;
    return Json{{"points", model.points.size()},
                {"placed", model.placed},
                {"inZone", model.inZone},
                {"inTopTen", model.inTopTen},
                {"withoutNumbers", model.withoutNumbers},
                {"verdicts", verdicts}};
}

struct Probed
{
    Json out;
    std::optional<std::string> error;
};

// Failures come back as a value: waiting on a task that throws would not return here.
QCoro::Task<Probed> probe(QString appId, QString today, int days)
{
    try {
        LocalDatabase database(LocalDatabase::defaultFilePath());
        AppsRepository apps(database);
        KeywordsStore keywords(database);
        NumbersStore numbers(database);
        SnapshotsStore snapshots(database);
        const VerdictRules rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
        KeywordTableBuilder builder(KeywordTableSources{&apps,
                                                        &keywords,
                                                        &numbers,
                                                        &snapshots,
                                                        [] { return defaultSettings(); },
                                                        [rules] { return rules; },
                                                        {},
                                                        {},
                                                        {},
                                                        nullptr,
                                                        [] { return QDateTime::currentDateTimeUtc(); }});
        const KeywordTable table = co_await builder.buildKeywordTable(appId);
        const std::optional<TrackedApp> app = co_await apps.findAppById(appId);
        if (!app)
            throw std::runtime_error("no such app");
        std::vector<TrackedKeyword> tracked = co_await keywords.loadAppKeywords(appId);
        const KeywordHistory history = co_await readKeywordHistory(database, *app, std::move(tracked), today);
        Json rows = Json::array();
        for (const KeywordRow &row : table.rows)
            rows.push_back(rowJson(row));
        Json scales = Json::object();
        for (const auto &[market, scale] : table.marketScales)
            scales[market.toStdString()] = scale;
        Json ownSizes = Json::object();
        for (const auto &[market, size] : table.ownSizes)
            ownSizes[market.toStdString()] = size;
        co_return Probed{Json{{"marketScales", scales},
                              {"ownSizes", ownSizes},
                              {"rows", rows},
                              {"history", reportJson(buildKeywordHistoryReport(history, days, table.rows, rules))},
                              {"map", mapJson(table.rows, rules)}},
                         std::nullopt};
    } catch (const std::exception &error) {
        co_return Probed{Json(), std::string(error.what())};
    }
}

int fail(const std::string &message)
{
    std::fputs(("keyword_table_probe: " + message + "\n").c_str(), stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"app", "the app", "id"},
                       {"today", "the last day (yyyy-MM-dd)", "day"},
                       {"days", "days of the history report", "n", "7"}});
    parser.process(application);
    const QString today = parser.value("today");
    bool whole = false;
    const int days = parser.value("days").toInt(&whole);
    if (parser.value("app").isEmpty())
        return fail("--app needs the id of a tracked app");
    // Day keys compare as texts, so only the exact form is a day.
    if (today.isEmpty() ||
        QDate::fromString(today, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy-MM-dd")) != today)
        return fail("--today needs a day written yyyy-MM-dd");
    if (!whole)
        return fail("--days needs a whole number");
    const Probed probed = QCoro::waitFor(probe(parser.value("app"), today, days));
    if (probed.error)
        return fail(*probed.error);
    std::fputs((probed.out.dump() + "\n").c_str(), stdout);
    return 0;
}
