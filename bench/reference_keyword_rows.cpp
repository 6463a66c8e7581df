/*
 * Runs one pass of plain SQL over the app's file and turns the results into finished keyword rows.
 * The app's markets come first, since they filter the keywords and choose the listings; the kept
 * keywords give the phrases, and those drive the batched reads of snapshots and numbers. Snapshots
 * and numbers are gathered in maps under the key from phraseMarketKey, and the last loop looks
 * them up once per keyword. Market scales and audience sizes are worked out from the whole set of
 * latest snapshots, so that loop can start only after all batches are read.
 */
#include "bench/reference_keyword_rows.h"

#include "app/keywords/numbers/number_results.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "bench/raw_sqlite.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace quorvel::bench {

namespace {

// A NULL column gives a null QString, because SQLite then returns a null pointer and a length of
// zero. Use optionalText where NULL has to stay apart from empty text.
QString columnText(sqlite3_stmt *s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

std::optional<QString> optionalText(sqlite3_stmt *s, int i)
{
    // The type is asked before the text is read, since SQLite leaves the type undefined once a
    // read has converted the value.
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return columnText(s, i);
}

std::optional<qint64> optionalInteger(sqlite3_stmt *s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(s, i);
}

// Parses straight from SQLite's own buffer, which is valid only until the statement is stepped,
// reset or finalized. Malformed JSON throws.
nlohmann::json parseColumn(sqlite3_stmt *s, int i)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return nlohmann::json::parse(text, text + sqlite3_column_bytes(s, i));
}

QString textOf(const nlohmann::json &json)
{
    // Borrows the string inside the JSON value instead of copying it first. A value that is not a
    // string throws.
    const std::string &text = json.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QStringList idsOf(const nlohmann::json &array)
{
    QStringList ids;
    ids.reserve(qsizetype(array.size()));
    for (const nlohmann::json &id : array)
        ids << textOf(id);
    return ids;
}

// The keys id, n and r are required and throw when missing. The others are optional, and an absent
// one leaves the card's field at its default.
AppCard cardOf(const nlohmann::json &json)
{
    AppCard card;
    card.id = textOf(json.at("id"));
    card.name = textOf(json.at("n"));
    if (const auto it = json.find("s"); it != json.end())
        card.subtitle = textOf(*it);
    if (const auto it = json.find("d"); it != json.end())
        card.developer = textOf(*it);
    card.ratings = json.at("r").get<qint64>();
    if (const auto it = json.find("st"); it != json.end())
        card.stars = it->get<double>();
    if (const auto it = json.find("in"); it != json.end())
        card.installs = it->get<qint64>();
    if (const auto it = json.find("ib"); it != json.end())
        card.installsBelow = it->get<qint64>();
    if (const auto it = json.find("i"); it != json.end())
        card.iconUrl = textOf(*it);
    return card;
}

// Placeholders for an IN list: 3 gives "?,?,?". A count of 0 gives an empty list, which SQLite
// accepts and which matches no row.
QString marks(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// The caller owns the statement and must finalize it, or the connection cannot be closed with
// sqlite3_close.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr), db);
    return s;
}

} // namespace

std::vector<KeywordRow> readReferenceKeywordRows(sqlite3 *db, const QString &appId, const VerdictRules &rules)
{
    sqlite3_stmt *s = prepare(db, QStringLiteral("SELECT store_id, markets FROM d_b_app_items WHERE id = ?"));
    bindText(s, 1, appId);
    check(sqlite3_step(s), db);
    const std::optional<QString> storeId = optionalText(s, 0);
    const QStringList markets = idsOf(parseColumn(s, 1));
    sqlite3_finalize(s);

    std::vector<DBKeywordItem> keywords;
    s = prepare(db,
                QStringLiteral("SELECT uid, app_id, market_code, phrase, origin, brand, proof, muted, favorite, note, "
                               "meaning, meaning_lang, since FROM d_b_keyword_items WHERE app_id = ? ORDER BY since, "
                               "phrase"));
    bindText(s, 1, appId);
    while (sqlite3_step(s) == SQLITE_ROW) {
        DBKeywordItem k;
        k.uid = columnText(s, 0);
        k.appId = columnText(s, 1);
        k.marketCode = columnText(s, 2);
        k.phrase = columnText(s, 3);
        k.origin = columnText(s, 4);
        k.brand = sqlite3_column_int(s, 5) != 0;
        k.proof = columnText(s, 6);
        k.muted = sqlite3_column_int(s, 7) != 0;
        k.favorite = sqlite3_column_int(s, 8) != 0;
        k.note = columnText(s, 9);
        k.meaning = optionalText(s, 10);
        k.meaningLang = optionalText(s, 11);
        k.since = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 12));
        // Keywords in a market outside the app's list are dropped here, so their phrases are not
        // looked up later unless another kept keyword shares them.
        if (markets.contains(k.marketCode))
            keywords.push_back(std::move(k));
    }
    sqlite3_finalize(s);

    std::map<QString, StoreListing> listings;
    s = prepare(db,
                QStringLiteral("SELECT name, subtitle, keywords, keywords_from, description, read_at FROM "
                               "d_b_listing_items WHERE app_id = ? AND listing = ?"));
    for (const QString &market : markets) {
        bindText(s, 1, appId);
        // The query goes by the listing key, while the result is stored under the market code, the
        // form in which the row loop looks it up.
        bindText(s, 2, listingKeyOfMarket(market));
        if (sqlite3_step(s) == SQLITE_ROW) {
            StoreListing listing{appId,
                                 market,
                                 columnText(s, 0),
                                 columnText(s, 1),
                                 columnText(s, 2),
                                 optionalText(s, 3),
                                 columnText(s, 4),
                                 std::nullopt};
            if (const auto readAt = optionalInteger(s, 5))
                listing.readAt = QDateTime::fromSecsSinceEpoch(*readAt);
            listings[market] = std::move(listing);
        }
        // SQLite refuses new bindings on a statement that is still in the middle of its rows, so
        // the reset has to come before the next market.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);

    QStringList phrases;
    {
        // Keeps each phrase once, in order of first appearance. A phrase tracked in five markets
        // takes one placeholder, and it cannot fall into two batches, which would append its
        // numbers twice.
        std::unordered_map<QString, bool> seen;
        for (const DBKeywordItem &k : keywords)
            if (seen.emplace(k.phrase, true).second)
                phrases << k.phrase;
    }
    // The us market joins the snapshot reads even when the app does not list it, so its snapshots
    // reach marketScalesOf as well. Listings and numbers keep to the app's own markets.
    QStringList snapshotMarkets = markets;
    if (!snapshotMarkets.contains(QStringLiteral("us")))
        snapshotMarkets << QStringLiteral("us");
    // Each market's sources, smallest first, one index step each.
    QStringList sources;
    s = prepare(db, QStringLiteral("SELECT min(source) FROM d_b_snapshot_items WHERE market_code = ? AND source > ?"));
    for (const QString &market : snapshotMarkets) {
        QString last;
        // With sources "a" and "b" the steps return "a", then "b", then NULL. min() over no rows
        // still yields one row, so the end shows as a NULL value and not as a missing row.
        for (;;) {
            bindText(s, 1, market);
            bindText(s, 2, last);
            check(sqlite3_step(s), db);
            const std::optional<QString> source = optionalText(s, 0);
            sqlite3_reset(s);
            if (!source)
                break;
            last = *source;
            if (!sources.contains(last))
                sources << last;
        }
    }
    sqlite3_finalize(s);
    std::unordered_map<QString, SnapshotPair> pairs;
    std::unordered_map<QString, std::vector<PhraseNumber>> numbers;
    // Batches bound the number of parameters in one statement: 900 phrases run as 400, 400 and
    // 100.
    for (qsizetype start = 0; start < phrases.size(); start += 400) {
        const QStringList batch = phrases.mid(start, 400);
        // Recency 1 marks the newest snapshot and 2 the one before it, and each is read by its own
        // query.
        for (int recency : {1, 2}) {
            // The first arg call fills %1 and %2 together, and each later one fills the lowest
            // number left. The inserted text is only marks, commas and a digit, so it cannot bring
            // in a new %.
            s = prepare(db,
                        QStringLiteral("SELECT phrase, market_code, day, source, ranking, leaders, taken_at FROM "
                                       "d_b_snapshot_items WHERE market_code IN (%1) AND source IN (%2) AND "
                                       "recency = %3 AND phrase IN (%4)")
                            .arg(marks(snapshotMarkets.size()), marks(sources.size()))
                            .arg(recency)
                            .arg(marks(batch.size())));
            // One counter runs through all three lists, so the loops must bind in the order of the
            // IN lists in the SQL: markets, sources, phrases.
            int i = 1;
            for (const QString &market : snapshotMarkets)
                bindText(s, i++, market);
            for (const QString &source : sources)
                bindText(s, i++, source);
            for (const QString &phrase : batch)
                bindText(s, i++, phrase);
            while (sqlite3_step(s) == SQLITE_ROW) {
                SnapshotPair &pair = pairs[phraseMarketKey(columnText(s, 0), columnText(s, 1))];
                // The earlier snapshot serves only with its day and ranking, so its leaders are
                // not decoded.
                if (recency == 2) {
                    pair.previous = DayRanking{columnText(s, 2), idsOf(parseColumn(s, 4))};
                    continue;
                }
                SearchSnapshot snapshot;
                snapshot.phrase = columnText(s, 0);
                snapshot.marketCode = columnText(s, 1);
                snapshot.day = columnText(s, 2);
                snapshot.source = columnText(s, 3);
                snapshot.ranking = idsOf(parseColumn(s, 4));
                for (const nlohmann::json &leader : parseColumn(s, 5))
                    snapshot.leaders.push_back(cardOf(leader));
                snapshot.takenAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 6));
                pair.latest = std::move(snapshot);
            }
            sqlite3_finalize(s);
        }
        s = prepare(db,
                    QStringLiteral("SELECT source, market_code, phrase, day, volume, difficulty, raw_volume, "
                                   "raw_difficulty, raw, read_at FROM d_b_phrase_number_items WHERE phrase IN (%1) "
                                   "AND market_code IN (%2)")
                        .arg(marks(batch.size()), marks(markets.size())));
        // The order differs from the snapshot query: here the phrases are bound before the
        // markets.
        int i = 1;
        for (const QString &phrase : batch)
            bindText(s, i++, phrase);
        for (const QString &market : markets)
            bindText(s, i++, market);
        while (sqlite3_step(s) == SQLITE_ROW) {
            PhraseNumber n;
            n.source = columnText(s, 0);
            n.marketCode = columnText(s, 1);
            n.phrase = columnText(s, 2);
            n.day = columnText(s, 3);
            n.volume = optionalInteger(s, 4);
            n.difficulty = optionalInteger(s, 5);
            // Checked for NULL first, because sqlite3_column_double would turn a missing value
            // into 0.0.
            if (sqlite3_column_type(s, 6) != SQLITE_NULL)
                n.rawVolume = sqlite3_column_double(s, 6);
            if (sqlite3_column_type(s, 7) != SQLITE_NULL)
                n.rawDifficulty = sqlite3_column_double(s, 7);
            n.raw = optionalText(s, 8);
            n.readAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(s, 9));
            // Several numbers can share a key, so they are collected in a vector. The key is built
            // before push_back moves the number away.
            numbers[phraseMarketKey(n.phrase, n.marketCode)].push_back(std::move(n));
        }
        sqlite3_finalize(s);
    }

    // These pointers lead into the pairs map, so its entries must stay untouched while the list is
    // in use. Pairs that hold only an earlier ranking are left out.
    std::vector<const SearchSnapshot *> latest;
    for (const auto &[key, pair] : pairs)
        if (pair.latest)
            latest.push_back(&*pair.latest);
    const std::map<QString, double> scales = marketScalesOf(latest);
    const std::map<QString, double> audience = ownAudienceSizes(latest, markets, storeId);
    // Default settings and the App Store are fixed here, so the choice of volume and difficulty
    // source does not depend on anything saved in the file.
    const AppSettings settings = defaultSettings();
    const NumberLead volumeSource = volumeSourceFor(settings.leads, EStore::appStore);
    const NumberLead difficultySource = difficultySourceFor(settings.leads, EStore::appStore);

    PhraseMatchCache cache;
    // Named empty values let the lookups below pick between two existing objects, so a missing key
    // needs no special case and a found entry is not copied by the choice.
    const SnapshotPair none;
    const std::vector<PhraseNumber> noNumbers;
    std::vector<KeywordRow> rows;
    rows.reserve(keywords.size());
    for (const DBKeywordItem &keyword : keywords) {
        const QString key = phraseMarketKey(keyword.phrase, keyword.marketCode);
        const auto listing = listings.find(keyword.marketCode);
        const auto size = audience.find(keyword.marketCode);
        const std::optional<double> ownSize =
            size == audience.end() ? std::nullopt : std::optional<double>(size->second);
        const auto pair = pairs.find(key);
        const auto scale = scales.find(keyword.marketCode);
        // The scale is 1.0 for the us market and for a market that has no computed scale; other
        // markets take theirs from the map.
        KeywordRow row = buildKeywordRow(
            cache, keyword, listing == listings.end() ? std::nullopt : std::optional<StoreListing>(listing->second),
            ownSize, pair == pairs.end() ? none : pair->second, storeId,
            keyword.marketCode == QLatin1String("us") || scale == scales.end() ? 1.0 : scale->second, rules);
        const auto found = numbers.find(key);
        RowModuleNumbers modules =
            moduleNumbersOfRow(found == numbers.end() ? noNumbers : found->second, {}, row.day(), {});
        // The numbers are moved into the row first, because the verdict call below reads them from
        // there.
        row.numbersBySource = std::move(modules.numbersBySource);
        rows.push_back(
            rowVerdictWithSources(row, difficultySource, {}, row.numbersBySource, ownSize, rules, volumeSource));
    }
    return rows;
}

} // namespace quorvel::bench
