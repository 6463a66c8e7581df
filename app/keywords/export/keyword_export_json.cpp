/*
 * Builds the JSON object of a keyword from a row already in memory. keywordJson makes the full
 * object and both public builders go through it, so a single entry and a list come out alike;
 * compactKeywordJson cuts such an object down to a fixed set of members. ordered_json keeps the
 * order of insertion, so the order of the assignments is the order in the written text. Missing
 * numbers are written as null, while rank members are left out altogether for an idea.
 */
#include "app/keywords/export/keyword_export_json.h"

#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/keyword_row_facts.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/sources/markets/market_tables.h"

#include <cmath>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The leaders the entry floor looks at: the first ten, as the table counts them.
constexpr size_t leadersCounted = 10;
const QString builtInSourceId = QStringLiteral("ours");

Json text(const QString &value)
{
    return value.toStdString();
}

// A default Json is null, so an empty optional gives a member with null and not a missing member.
template <typename T>
Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}

Json optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : Json();
}

Json moveOf(const KeywordRow &row)
{
    const std::optional<ERankMove> move = rankMoveOf(row);
    return move ? Json(rankMoveFileName(*move).toStdString()) : Json();
}

// Earlier place minus present place, so a climb is positive: from 12 to 5 gives 7, from 5 to 12
// gives -7. Null unless there was an earlier scan and both places are known.
Json changeOf(const KeywordRow &row)
{
    if (!hasEarlierScan(row) || !row.rank() || !row.rankBefore())
        return Json();
    return *row.rankBefore() - *row.rank();
}

// The installs-below bound of the leader whose audience sets the entry floor.
std::optional<qint64> entryFloorBelowOf(const KeywordRow &row)
{
    const EStore store = storeOfMarketCode(row.keyword.marketCode);
    std::optional<double> smallest;
    std::optional<qint64> below;
    for (size_t i = 0; i < std::min(row.leaders().size(), leadersCounted); ++i) {
        const std::optional<double> size = appAudienceSize(row.leaders()[i], store);
        // Leaders of unknown or NaN size are passed over, and the strict comparison keeps the
        // first of equals: with sizes 500, 200 and 200 the second leader's bound is taken. That
        // bound may itself be empty, which makes the result empty too.
        if (size && !std::isnan(*size) && (!smallest || *size < *smallest)) {
            smallest = size;
            below = row.leaders()[i].installsBelow;
        }
    }
    return below;
}

// Places count from 1, so index 0 is written as 1. A rival outside the ranking gets null under its
// id, so its key is there either way.
Json competitorRanksOf(const KeywordRow &row, const std::vector<AppCard> &competitors)
{
    Json ranks = Json::object();
    for (const AppCard &card : competitors) {
        const qsizetype index = row.ranking().indexOf(card.id);
        ranks[card.id.toStdString()] = index < 0 ? Json() : Json(index + 1);
    }
    return ranks;
}

Json sourcesOf(const KeywordRow &row, const std::vector<ExtraNumberColumn> &columns)
{
    Json sources = Json::object();
    for (const ExtraNumberColumn &column : columns) {
        const std::string key = column.sourceId.toStdString();
        // A source may have one column for volume and another for difficulty. Its entry holds both
        // numbers, so the second column has nothing to add.
        if (sources.contains(key))
            continue;
        const auto found = row.numbersBySource.find(column.sourceId);
        Json entry = Json::object();
        entry["name"] = text(column.sourceName);
        // Asked before the map's result is used, so this id reads builtIn even if numbersBySource
        // had an entry for it.
        if (column.sourceId == builtInSourceId) {
            // The app's own numbers, of the latest search.
            entry["volume"] = orNull(row.builtIn.volume);
            entry["difficulty"] = orNull(row.builtIn.difficulty);
            entry["day"] = optionalText(row.day());
        } else if (found == row.numbersBySource.end()) {
            entry["volume"] = Json();
            entry["difficulty"] = Json();
            entry["day"] = Json();
        } else {
            entry["volume"] = orNull(found->second.volume);
            entry["difficulty"] = orNull(found->second.difficulty);
            entry["day"] = text(found->second.day);
        }
        sources[key] = std::move(entry);
    }
    return sources;
}

// appendHistoryText writes these same members by hand, in this order and with the same rule for an
// idea. A change here has to be made there too, or the text and the object part ways.
Json historyOf(const std::vector<KeywordHistoryDay> &points, bool idea)
{
    Json history = Json::array();
    for (const KeywordHistoryDay &point : points) {
        Json item = Json::object();
        item["day"] = text(point.day);
        if (!idea)
            item["rank"] = orNull(point.rank);
        item["volume"] = orNull(point.volume);
        item["difficulty"] = orNull(point.difficulty);
        history.push_back(std::move(item));
    }
    return history;
}

Json keywordJson(const KeywordExportData &data, const KeywordWithHistory &entry, bool withHistory)
{
    const KeywordRow &row = entry.row;
    const DBKeywordItem &keyword = row.keyword;
    const bool idea = data.app.kind == EAppKind::idea;
    // Without a day there is no search behind the row, so the title count, entry floor and result
    // count are null; a 0 would say that a search found nothing.
    const bool searched = row.day().has_value();
    Json json = Json::object();
    json["keyword"] = text(keyword.phrase);
    json["market"] = text(keyword.marketCode);
    const auto market = marketByCode(keyword.marketCode);
    // A code that the market tables don't know serves as its own name.
    json["country"] = text(market ? market->name : keyword.marketCode);
    if (!idea) {
        json["rank"] = orNull(row.rank());
        json["rankBefore"] = hasEarlierScan(row) ? orNull(row.rankBefore()) : Json();
        json["change"] = changeOf(row);
        json["move"] = moveOf(row);
    }
    json["volume"] = orNull(shownVolume(row));
    json["difficulty"] = orNull(shownDifficulty(row));
    json["verdict"] = text(enumName(row.verdict));
    if (idea) {
        json["inTitles"] = searched ? Json(inTitlesCount(row)) : Json();
        const std::optional<qint64> floor = searched ? entryFloorOf(row) : std::nullopt;
        json["entryFloor"] = orNull(floor);
        // The bound comes only beside a floor, and is left out, not null, when the leader has
        // none.
        if (floor)
            if (const auto below = entryFloorBelowOf(row))
                json["entryFloorBelow"] = *below;
    } else {
        json["listing"] = text(enumName(row.spot));
    }
    json["favorite"] = keyword.favorite;
    json["brand"] = keyword.brand;
    json["proof"] = text(keyword.proof);
    json["hidden"] = keyword.muted;
    json["note"] = text(keyword.note);
    json["meaning"] = optionalText(keyword.meaning);
    json["meaningLanguage"] = optionalText(keyword.meaningLang);
    json["added"] = text(dayKeyOfMoment(keyword.since));
    json["scanned"] = optionalText(row.day());
    json["results"] = searched ? Json(row.answerSize) : Json();
    if (!idea)
        json["competitorRanks"] = competitorRanksOf(row, data.competitors);
    if (!data.extraColumns.empty())
        json["sources"] = sourcesOf(row, data.extraColumns);
    // Has to stay the last member: keywordExportDocumentText dumps the object with an empty
    // history, cuts that list off the end and writes the days in its place.
    if (withHistory)
        json["history"] = historyOf(entry.history, idea);
    return json;
}

} // namespace

// Turned to UTC before the date is taken, so the key doesn't follow the machine's time zone: 23:30
// at three hours behind UTC falls on the next day's key.
QString dayKeyOfMoment(const QDateTime &moment)
{
    return moment.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

nlohmann::ordered_json exportKeywordJson(const KeywordExportData &data, const KeywordWithHistory &entry,
                                         bool withHistory)
{
    return keywordJson(data, entry, withHistory);
}

std::vector<nlohmann::ordered_json> exportKeywordsJson(const KeywordExportData &data, bool withHistory)
{
    std::vector<Json> objects;
    objects.reserve(data.entries.size());
    for (const KeywordWithHistory &entry : data.entries)
        objects.push_back(keywordJson(data, entry, withHistory));
    return objects;
}

// Copies the kept members in the order of its own list, not in that of the full object. A member
// the full object lacks is skipped, so an idea's short form has no rank and another app's has no
// entry floor.
nlohmann::ordered_json compactKeywordJson(const nlohmann::ordered_json &full)
{
    static const char *const kept[] = {"keyword",    "market",          "rank",       "rankBefore", "change",
                                       "move",       "volume",          "difficulty", "verdict",    "inTitles",
                                       "entryFloor", "entryFloorBelow", "favorite",   "hidden",     "note",
                                       "meaning",    "scanned"};
    Json compact = Json::object();
    for (const char *key : kept) {
        const auto found = full.find(key);
        if (found == full.end())
            continue;
        const std::string name = key;
        // Flags only when set, texts only when they say something.
        if ((name == "favorite" || name == "hidden") && !(found->is_boolean() && found->get<bool>()))
            continue;
        if ((name == "note" || name == "meaning") &&
            (found->is_null() || (found->is_string() && found->get_ref<const std::string &>().empty())))
            continue;
        // Null numbers pass through as null, so "not known" can still be told from a member that
        // doesn't apply.
        compact[name] = *found;
    }
    return compact;
}

} // namespace quorvel
