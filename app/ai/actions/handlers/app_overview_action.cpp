/*
 * Reports how an app's keywords stand in the stored rankings and how their places moved. The
 * action reads the keyword table, drops muted rows and, unless the app is an idea, loads the app's
 * places and gives both to the history report, whose parts it writes as JSON. Places are made in
 * three layers: a statement finds the app's index inside each ranking text, a read keeps one row
 * per phrase and day, and a last step spreads those rows over the keywords that share a phrase.
 * Ideas are answered from their keyword rows alone.
 */
#include "app/ai/actions/handlers/app_overview_action.h"

#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/db/statement_row.h"
#include "app/core/records/field_value.h"
#include "app/core/tasks/duration_text.h"
#include "app/core/util/clock.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/verdict_rules.h"
#include "app/sources/routing/day_key.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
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
    // A list with the one id abc is written as ["abc"]; cutting the first and last character
    // leaves "abc" with its quotes and any escapes, just as it stands inside a ranking.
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

// The parameters must follow the order of the marks: quoted id, market, first day, then the
// phrases. In the ranking ["a","b","c"] the id "b" gives p = 5; the first six characters, ["a",",
// hold one separator of three characters, so at is 1, counted from zero. For "a" p is 1 and at is
// 0. An id that is not in the ranking gives p = 0 and a null at.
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

// Runs one statement per batch of phrases and merges the rows into one entry per phrase and day. A
// day whose ranking lacks the app still gives an entry, with an empty place, which differs from a
// day without a row, for which there is no entry.
QCoro::Task<std::vector<PlaceOnDay>> placesByDay(LocalDatabase &database, QString firstDay, QString marketCode,
                                                 QStringList phrases, QString storeId)
{
    const QList<QStringList> batches = keyBatches(phrases);
    if (batches.isEmpty())
        co_return std::vector<PlaceOnDay>{};
    const QString quoted = quotedStoreId(storeId);
    auto reading = database.run([batches, quoted, marketCode, firstDay](SqliteSession &s) {
        // Per phrase and day the row taken last; on equal times the first read stays.
        // Rows are read where the statement stands, and the times compared as stored.
        struct Kept
        {
            QString phrase;
            QString day;
            qint64 takenAt = 0;
            std::optional<int> at;
        };
        std::vector<Kept> kept;
        // The slot of each phrase of the batch and day met so far: phrases by their place in
        // the batch, days by the order first met (a month of them at most, mostly).
        QHash<QString, int> dayIndex;
        QStringList dayTexts;
        std::vector<std::vector<qint64>> slotOf; // phrase index, day index: slot + 1, 0 for none
        // One transaction around all batches lets them read the same state of the database, so a
        // write in between cannot show up for some phrases only.
        s.transaction([&] {
            for (const QStringList &batch : batches) {
                std::vector<SqlValue> params{quoted, marketCode, firstDay};
                for (const QString &phrase : batch)
                    params.push_back(phrase);
                QHash<QString, int> phraseIndex;
                // The size is taken before the insert, so the numbers run 0, 1, 2 along the batch
                // and batch[p] gives the phrase back. This needs distinct phrases, which
                // readAppPlaces provides.
                for (const QString &phrase : batch)
                    phraseIndex.insert(phrase, int(phraseIndex.size()));
                // Phrase numbers hold within one batch only, so the slots start afresh here, while
                // day numbers go on through all batches.
                slotOf.assign(size_t(batch.size()), {});
                s.forEachRow(placesStatement(batch.size()), params, [&](const StatementRow &row) {
                    const QString phrase = std::get<QString>(row.field(0, ValueKind::text));
                    const int p = phraseIndex.value(phrase, -1);
                    if (p < 0)
                        return;
                    const QString day = std::get<QString>(row.field(1, ValueKind::text));
                    auto dayFound = dayIndex.constFind(day);
                    if (dayFound == dayIndex.constEnd()) {
                        dayFound = dayIndex.insert(day, int(dayTexts.size()));
                        dayTexts << day;
                    }
                    const int d = *dayFound;
                    const SqlValue takenCell = row.cell(2);
                    const qint64 takenAt = std::holds_alternative<qint64>(takenCell)
                        ? std::get<qint64>(takenCell)
                        : std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, takenCell)).toSecsSinceEpoch();
                    const SqlValue atCell = row.cell(3);
                    std::optional<int> at;
                    if (const auto *index = std::get_if<qint64>(&atCell))
                        at = int(*index);
                    std::vector<qint64> &daySlots = slotOf[size_t(p)];
                    // Day numbers grow as rows arrive, so a phrase's slots are widened on demand,
                    // with 0 for days it has not met.
                    if (daySlots.size() <= size_t(d))
                        daySlots.resize(size_t(d) + 1, 0);
                    // The first row of a phrase and day is appended and its index plus one noted:
                    // with three entries kept, the new one gets index 3 and slot 4, read back
                    // below as kept[3]. A strictly newer row then replaces both time and place,
                    // even when its own place is empty.
                    if (daySlots[size_t(d)] == 0) {
                        daySlots[size_t(d)] = qint64(kept.size()) + 1;
                        // Taking the day from dayTexts lets all entries of a day share one string
                        // buffer, by which readAppPlaces recognises days it has seen.
                        kept.push_back(Kept{batch[p], dayTexts[d], takenAt, at});
                    } else if (Kept &earlier = kept[size_t(daySlots[size_t(d)] - 1)]; takenAt > earlier.takenAt) {
                        earlier.takenAt = takenAt;
                        earlier.at = at;
                    }
                });
            }
        });
        std::vector<PlaceOnDay> places;
        places.reserve(kept.size());
        // The index counts from zero and the place from one: an at of 0 becomes place 1, and an
        // empty at stays empty.
        for (Kept &row : kept)
            places.push_back(PlaceOnDay{std::move(row.phrase), std::move(row.day),
                                        row.at ? std::optional<int>(*row.at + 1) : std::nullopt});
        return places;
    });
    co_return co_await reading;
}

// Each phrase is read once per market, however many keywords carry it. If the keywords u1 and u2
// both have the phrase "notes" in one market, it is queried once and each of its rows is set in
// the maps of both.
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
    KeywordPlaces places;
    QSet<QString> days;
    for (const QString &market : markets) {
        auto reading = placesByDay(database, firstDay, market, phrasesOfMarket.value(market), storeId);
        const std::vector<PlaceOnDay> rows = co_await reading;
        const QHash<QString, QStringList> &uids = uidsOfPhrase[market];
        // A phrase's days come together: its keywords' maps are found once per phrase.
        const QString *lastPhrase = nullptr;
        std::vector<DayPlaces *> maps;
        // The pointers are good only while rows lives, so the list starts anew for each market.
        // The same day from another market has another buffer, and the set of days then drops the
        // repeat.
        std::vector<const QChar *> seenDays;
        for (const PlaceOnDay &row : rows) {
            if (!lastPhrase || *lastPhrase != row.phrase) {
                lastPhrase = &row.phrase;
                maps.clear();
                const auto found = uids.find(row.phrase);
                if (found != uids.end())
                    for (const QString &uid : *found)
                        maps.push_back(&places[uid]);
            }
            if (maps.empty())
                continue;
            // One row per phrase and day: each day is new to the keyword's map. A day that is
            // not a date is left out.
            bool kept = false;
            // The call to set must stand left of the ||; the other way round it would be skipped
            // for the remaining keywords once one had kept the day.
            for (DayPlaces *dayPlaces : maps)
                kept = dayPlaces->set(row.day, row.place) || kept;
            // The rows share the texts of their days: a day seen is known by its text's data.
            if (kept && std::find(seenDays.begin(), seenDays.end(), row.day.constData()) == seenDays.end()) {
                seenDays.push_back(row.day.constData());
                days.insert(row.day);
            }
        }
    }
    QStringList sortedDays(days.begin(), days.end());
    sortedDays.sort();
    // The lookup by uid above creates a map as soon as a phrase has a row, so a keyword whose days
    // were all refused would otherwise stay here with an empty map.
    std::erase_if(places, [](const auto &entry) { return entry.second.empty(); });
    qDebug().noquote() << QStringLiteral("places of %1 keywords in %2 markets since %3: %4")
                              .arg(keywords.size())
                              .arg(markets.size())
                              .arg(firstDay, formatDuration(std::chrono::milliseconds(timer.elapsed())));
    co_return AppPlaces(std::move(sortedDays), std::move(places));
}

QCoro::Task<AppPlaces> loadAppPlaces(const ActionRegistry &registry, TrackedApp app)
{
    // Rankings are searched by store id, so an app without one gets empty places and no query
    // runs.
    if (!app.storeId)
        co_return AppPlaces{};
    const auto services = registry.servicesHandle();
    auto loading = services->resolve<KeywordsStore>().loadAppKeywords(app.id);
    std::vector<TrackedKeyword> keywords = co_await loading;
    const QString today = dayKey(registry.currentSettings(), appClock().now());
    // Today is itself one of the days of the history, hence the minus one.
    const QString firstDay = dayMinusDays(today, placesHistoryDays - 1);
    auto reading = readAppPlaces(services->resolve<LocalDatabase>(), firstDay, std::move(keywords), *app.storeId);
    AppPlaces places = co_await reading;
    // The overview pages show the app at once from what was read here (when the services
    // have the pages' history).
    if (services->kindOf<KeywordHistoryUseCase>())
        services->make<KeywordHistoryUseCase>()->remember(app.id, places);
    co_return places;
}

QCoro::Task<ActionAnswer> appOverviewAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::optional<QString> market = optionalAppMarketArg(app, args);
    // The one clamp of the actions: the history holds no more than 30 days.
    const int days = int(std::min<qint64>(toolArgInt(args, QStringLiteral("days"), 0).value_or(0), mostDays));

    const KeywordTable table = co_await readAppKeywordTable(registry, app, market);
    std::vector<KeywordRow> rows;
    // Markets in the order in which unmuted rows first name them; the split by market at the end
    // follows this order, not that of the report's map.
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
            if (row.day())
                ++scanned;
            const std::string name = enumName(row.verdict).toStdString();
            // A verdict starts at zero when first met, so verdicts that no row has get no key.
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
    // The load takes no market even when one is asked for, since its result is also remembered for
    // the app as a whole; the rows given to the report come from the table read for that market.
    const AppPlaces places = co_await loadAppPlaces(registry, app);
    const HistoryReport report = buildKeywordHistoryReport(places, days, rows, rules, int(overtakersShown));

    answer["resultsSources"] = resultsSourcesJson(registry, market ? QStringList{*market} : app.markets);
    answer["comparedWith"] = days == 0 ? std::string("the scan before") : std::to_string(days) + " days ago";
    // The summary's fields go straight into the answer, while each market below gets the same kind
    // of summary in an object of its own.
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
    // The split is written only when no single market was asked for and the report holds at least
    // two. A market of the rows that the report has no entry for is skipped.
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
