#include "app/ai/actions/handlers/app_overview_action.h"

#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/records/field_value.h"
#include "app/core/tasks/duration_text.h"
#include "app/core/util/clock.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/sources/routing/day_key.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <chrono>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr int mostDays = 30;
constexpr size_t movesShown = 20;
constexpr size_t overtakersShown = 6;

// The store id as the rankings hold it: a JSON string, written by the rankings' writer.
QString quotedStoreId(const QString &storeId)
{
    const QString list = stringListToJson({storeId});
    return list.mid(1, list.size() - 2);
}

Json summaryOfRows(const HistorySummary &summary)
{
    return historySummaryJson(summary);
}

Json overtakerJson(const RivalGain &gain)
{
    Json json = rivalCardJson(gain.card);
    json["keywords"] = gain.count;
    return json;
}

} // namespace

QString placesStatement(qsizetype phraseCount)
{
    QStringList marks;
    for (qsizetype i = 0; i < phraseCount; ++i)
        marks << QStringLiteral("?");
    // The id is looked for with the separator before it (the list's "[" read as one), so
    // it never matches the end of another id that holds a quote ("a\"b" is no "b"); the
    // place counts the separators "," between quotes before it, so commas inside ids do
    // not count.
    return QStringLiteral("SELECT s.phrase AS phrase, s.day AS day, s.taken_at AS taken_at, CASE WHEN s.p > 0 THEN "
                          "(length(substr(s.ranking, 1, s.p + 1)) - length(replace(substr(s.ranking, 1, s.p + 1), "
                          "'\",\"', ''))) / 3 END AS at FROM (SELECT phrase, day, taken_at, ranking, "
                          "instr(',' || substr(ranking, 2), ',' || ?) AS p FROM ") +
        QStringLiteral("d_b_snapshot_items") + QStringLiteral(" WHERE market_code = ? AND day >= ? AND phrase IN (") +
        marks.join(QStringLiteral(", ")) + QStringLiteral(")) AS s");
}

QCoro::Task<std::vector<PlaceOnDay>> placesByDay(LocalDatabase &database, QString firstDay, QString marketCode,
                                                 QStringList phrases, QString storeId)
{
    const QList<QStringList> batches = keyBatches(phrases);
    if (batches.isEmpty())
        co_return std::vector<PlaceOnDay>{};
    const QString quoted = quotedStoreId(storeId);
    auto reading = database.run([batches, quoted, marketCode, firstDay](SqliteSession &s) {
        // Per phrase and day the row taken last; on equal times the first read stays.
        struct Kept
        {
            QDateTime takenAt;
            std::optional<int> at;
        };
        std::vector<std::pair<QString, QString>> order;
        QHash<QString, Kept> kept;
        s.transaction([&] {
            for (const QStringList &batch : batches) {
                std::vector<SqlValue> params{quoted, marketCode, firstDay};
                for (const QString &phrase : batch)
                    params.push_back(phrase);
                const auto result = s.query(placesStatement(batch.size()), params);
                for (const auto &cells : result.rows) {
                    const QString phrase = std::get<QString>(fieldFromSql(ValueKind::text, cells[0]));
                    const QString day = std::get<QString>(fieldFromSql(ValueKind::text, cells[1]));
                    const QDateTime takenAt = std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, cells[2]));
                    std::optional<int> at;
                    if (!std::holds_alternative<std::monostate>(cells[3]))
                        at = int(std::get<qint64>(fieldFromSql(ValueKind::integer, cells[3])));
                    const QString key = phrase + QChar(0) + day;
                    const auto found = kept.find(key);
                    if (found == kept.end()) {
                        kept.insert(key, Kept{takenAt, at});
                        order.emplace_back(phrase, day);
                    } else if (takenAt > found->takenAt) {
                        *found = Kept{takenAt, at};
                    }
                }
            }
        });
        std::vector<PlaceOnDay> places;
        places.reserve(order.size());
        for (const auto &[phrase, day] : order) {
            const Kept &row = kept[phrase + QChar(0) + day];
            places.push_back(PlaceOnDay{phrase, day, row.at ? std::optional<int>(*row.at + 1) : std::nullopt});
        }
        return places;
    });
    co_return co_await reading;
}

QCoro::Task<AppPlaces> readAppPlaces(LocalDatabase &database, QString firstDay, std::vector<TrackedKeyword> keywords,
                                     QString storeId)
{
    QElapsedTimer timer;
    timer.start();
    QStringList markets;
    QHash<QString, QStringList> phrasesOfMarket;
    QHash<QString, QHash<QString, QStringList>> uidsOfPhrase; // market, phrase, uids
    for (const TrackedKeyword &keyword : keywords) {
        if (!markets.contains(keyword.marketCode))
            markets << keyword.marketCode;
        QStringList &uids = uidsOfPhrase[keyword.marketCode][keyword.phrase];
        if (uids.isEmpty())
            phrasesOfMarket[keyword.marketCode] << keyword.phrase;
        uids << keyword.uid;
    }
    AppPlaces places;
    QSet<QString> days;
    for (const QString &market : markets) {
        auto reading = placesByDay(database, firstDay, market, phrasesOfMarket.value(market), storeId);
        const std::vector<PlaceOnDay> rows = co_await reading;
        const QHash<QString, QStringList> &uids = uidsOfPhrase[market];
        for (const PlaceOnDay &row : rows) {
            const auto found = uids.find(row.phrase);
            if (found == uids.end())
                continue;
            for (const QString &uid : *found)
                places.ranks[uid][row.day] = row.place;
            days.insert(row.day);
        }
    }
    places.days = QStringList(days.begin(), days.end());
    places.days.sort();
    qDebug().noquote() << QStringLiteral("places of %1 keywords in %2 markets since %3: %4")
                              .arg(keywords.size())
                              .arg(markets.size())
                              .arg(firstDay, formatDuration(std::chrono::milliseconds(timer.elapsed())));
    co_return places;
}

QCoro::Task<AppPlaces> loadAppPlaces(const ActionRegistry &registry, TrackedApp app)
{
    if (!app.storeId)
        co_return AppPlaces{};
    const auto services = registry.servicesHandle();
    auto loading = services->resolve<KeywordsStore>().loadAppKeywords(app.id);
    std::vector<TrackedKeyword> keywords = co_await loading;
    const QString today = dayKey(registry.currentSettings(), appClock().now());
    const QString firstDay = dayMinusDays(today, placesHistoryDays - 1);
    auto reading = readAppPlaces(services->resolve<LocalDatabase>(), firstDay, std::move(keywords), *app.storeId);
    co_return co_await reading;
}

QCoro::Task<ActionAnswer> appOverviewAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::optional<QString> market = optionalAppMarketArg(app, args);
    // The one clamp of the actions: the history holds no more than 30 days.
    const int days = int(std::min<qint64>(toolArgInt(args, QStringLiteral("days"), 0).value_or(0), mostDays));

    const KeywordTable table = co_await readAppKeywordTable(registry, app, market);
    std::vector<KeywordRow> rows;
    QStringList marketOrder;
    for (const KeywordRow &row : table.rows) {
        if (row.keyword.muted)
            continue;
        rows.push_back(row);
        if (!marketOrder.contains(row.keyword.marketCode))
            marketOrder << row.keyword.marketCode;
    }

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    if (market)
        answer["market"] = market->toStdString();
    if (app.kind == EAppKind::idea) {
        int scanned = 0;
        Json verdicts = Json::object();
        for (const KeywordRow &row : rows) {
            if (row.day)
                ++scanned;
            const std::string name = enumName(row.verdict).toStdString();
            verdicts[name] = verdicts.value(name, 0) + 1;
        }
        answer["keywords"] = rows.size();
        answer["scanned"] = scanned;
        answer["verdicts"] = std::move(verdicts);
        answer["hint"] =
            "An idea has no places of its own: keywords_list gives its phrases, directions_read its report.";
        co_return answer;
    }

    const auto services = registry.servicesHandle();
    const VerdictRules rules = (*services->make<CurrentVerdictRules>())();
    const AppPlaces places = co_await loadAppPlaces(registry, app);
    const HistoryReport report = buildKeywordHistoryReport(places, days, rows, rules);

    answer["resultsSources"] = resultsSourcesJson(registry, market ? QStringList{*market} : app.markets);
    answer["comparedWith"] = days == 0 ? std::string("the scan before") : std::to_string(days) + " days ago";
    const Json summary = summaryOfRows(report.summary);
    for (const auto &[key, value] : summary.items())
        answer[key] = value;
    answer["gains"] = Json::array();
    for (size_t i = 0; i < report.climbed.size() && i < movesShown; ++i)
        answer["gains"].push_back(rankChangeJson(report.climbed[i]));
    answer["drops"] = Json::array();
    for (size_t i = 0; i < report.slipped.size() && i < movesShown; ++i)
        answer["drops"].push_back(rankChangeJson(report.slipped[i]));
    answer["overtakers"] = Json::array();
    for (size_t i = 0; i < report.rivals.size() && i < overtakersShown; ++i)
        answer["overtakers"].push_back(overtakerJson(report.rivals[i]));
    if (!market && report.perMarket.size() > 1) {
        Json markets = Json::object();
        for (const QString &code : marketOrder)
            if (const auto found = report.perMarket.find(code); found != report.perMarket.end())
                markets[code.toStdString()] = summaryOfRows(found->second);
        answer["markets"] = std::move(markets);
    }
    co_return answer;
}

} // namespace quorvel
