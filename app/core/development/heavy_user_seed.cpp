/*
 * Fills a fresh SQLite file with rows for apps, listings, tracked phrases, daily searches and
 * phrase numbers. writeHeavyUser removes the old file, lets LocalDatabase create the tables, then
 * reopens the file with a raw handle and runs writeApps, writeSnapshots and writeNumbers inside
 * one transaction. The writers pass nothing to each other: rows of different tables match because
 * ids, phrases and flags are computed from the same numbers by the seeded functions. Only the
 * rankings draw random numbers, from a generator started with the seed of the sizes; the rest is
 * plain arithmetic.
 */
#include "app/core/development/heavy_user_seed.h"

#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::seed {

namespace {

constexpr int idPool = 3000; // the other apps the rankings draw from
constexpr int unlistedPlaces = 40; // how often the app is missing: 40 of 140 draws fall past 100
constexpr qint64 sinceSeconds = 1'700'000'000;

// Ten words for each market, with the same idea at the same position in each list. Callers index
// with a remainder of ten, so a shorter list would be read past its end. Markets without a list of
// their own, "us" among them, get the English one.
const QStringList &wordsOf(const QString &market)
{
    static const QStringList en{"chess", "clock", "timer", "blitz", "puzzle", "board", "game", "pro", "free", "master"};
    static const QStringList de{"schach", "uhr",   "zeit",  "blitz",  "rätsel",
                                "brett",  "spiel", "profi", "gratis", "meister"};
    static const QStringList fr{"échecs",  "horloge", "minuteur", "blitz",   "puzzle",
                                "plateau", "jeu",     "pro",      "gratuit", "maître"};
    static const QStringList ru{"шахматы", "часы", "таймер", "блиц",      "головоломка",
                                "доска",   "игра", "про",    "бесплатно", "мастер"};
    static const QStringList jp{"チェス", "時計",   "タイマー", "ブリッツ", "パズル",
                                "ボード", "ゲーム", "プロ",     "無料",     "名人"};
    if (market == QLatin1String("de"))
        return de;
    if (market == QLatin1String("fr"))
        return fr;
    if (market == QLatin1String("ru"))
        return ru;
    if (market == QLatin1String("jp"))
        return jp;
    return en;
}

QString separatorOf(const QString &market)
{
    return market == QLatin1String("jp") ? QString() : QStringLiteral(" ");
}

// Smaller markets see fewer ratings of the same apps, so the market scales come out below 1.
double ratingsShareOf(const QString &market)
{
    if (market == QLatin1String("us"))
        return 1.0;
    if (market == QLatin1String("de"))
        return 0.3;
    if (market == QLatin1String("fr"))
        return 0.25;
    if (market == QLatin1String("ru"))
        return 0.2;
    return 0.15;
}

// Quotes the text as a JSON string. It works on UTF-8 bytes, and no byte of a multi-byte character
// equals a quote or backslash, so Japanese or Cyrillic words pass through unchanged.
std::string jsonText(const QString &text)
{
    std::string out = "\"";
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// One prepared INSERT, used again for row after row. It must be gone before its connection is
// closed, since sqlite3_close refuses while statements are open; the writers hold theirs as
// locals, so returning or unwinding finalizes them first.
struct Statement
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;

    Statement(sqlite3 *database, const char *sql) : db(database)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("heavy user seed: ") + sql + ": " + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void text(int i, const std::string &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The QString overload
        // depends on it, because its converted string is gone before step runs.
        sqlite3_bind_text(statement, i, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }
    void text(int i, const QString &value) { text(i, value.toStdString()); }
    void integer(int i, qint64 value) { sqlite3_bind_int64(statement, i, value); }
    void step()
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(std::string("heavy user seed: ") + sqlite3_sql(statement) + ": " +
                                     sqlite3_errmsg(db));
        sqlite3_reset(statement);
    }
};

void execute(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = std::string("heavy user seed: ") + sql + ": " + (error ? error : "");
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// Both calls block until the database work is done, so the file is closed here before the raw
// handle opens it.
void createSchema(const QString &path)
{
    LocalDatabase database(path);
    database.ensureDatabaseOpen().waitForFinished();
    database.closeDatabase().waitForFinished();
}

// The card of one other app as a market's searches show it: the same title and ratings in
// every search of that market.
std::string leaderJson(int id, const QString &market)
{
    const QStringList &words = wordsOf(market);
    const QString space = separatorOf(market);
    // The three lowest digits of the id pick the words: 427 in "us" gives "pro timer puzzle". Ids
    // a thousand apart share a title, such as 427 and 1427.
    const QString name = words[id % 10] + space + words[(id / 10) % 10] + space + words[(id / 100) % 10];
    // The multiplication scatters the counts between 250 and 200,249 before the market's share is
    // applied. For id 427: 3,381,413 % 200,000 + 250 = 181,663, which "de" scales to 54,498.
    const qint64 ratings = qint64(double((id * 7919) % 200'000 + 250) * ratingsShareOf(market));
    return "{\"id\":\"id" + std::to_string(id) + "\",\"n\":" + jsonText(name) + ",\"r\":" + std::to_string(ratings) +
        "}";
}

// The same app's card under a title that holds the phrase, as apps aiming at it are named.
std::string titledLeaderJson(int id, const QString &market, const QString &phrase)
{
    const qint64 ratings = qint64(double((id * 7919) % 200'000 + 250) * ratingsShareOf(market));
    return "{\"id\":\"id" + std::to_string(id) + "\",\"n\":" + jsonText(phrase + QStringLiteral(" pro")) +
        ",\"r\":" + std::to_string(ratings) + "}";
}

// How many of a phrase's leaders are titled with it: none to five, the same every day, so
// the phrases' volumes and verdicts spread out.
int titledLeadersOf(int phrase)
{
    // Phrases 0, 1, 2, 3 get 3, 4, 5, 0 titled leaders, and the cycle repeats every six phrases.
    return (phrase * 7 + 3) % 6;
}

// The card of one of the user's own apps. Its title and developer are those that writeApps stores
// for the market's listing and the app, so card and app agree.
std::string ownLeaderJson(int app, const QString &market)
{
    const QStringList &words = wordsOf(market);
    const QString space = separatorOf(market);
    return "{\"id\":" + jsonText(seededStoreId(app)) + ",\"n\":" + jsonText(words[0] + space + words[1]) +
        ",\"d\":\"Us\",\"r\":" + std::to_string(qint64(4000 * ratingsShareOf(market))) + "}";
}

void writeApps(sqlite3 *db, const HeavyUserSizes &sizes)
{
    Statement app(db,
                  "INSERT INTO d_b_app_items (id, store_id, store, name, developer, categories, kind, markets, "
                  "about, since, \"order\") VALUES (?, ?, 'appStore', ?, 'Us', '[]', 'mine', ?, '', ?, ?)");
    Statement keyword(db,
                      "INSERT INTO d_b_keyword_items (uid, app_id, market_code, phrase, origin, brand, proof, "
                      "muted, favorite, note, since) VALUES (?, ?, ?, ?, 'typed', ?, 'unchecked', ?, ?, '', ?)");
    Statement listing(db,
                      "INSERT INTO d_b_listing_items (app_id, listing, name, subtitle, keywords, description, "
                      "read_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString markets = stringListToJson(sizes.markets);
    for (int a = 0; a < sizes.apps; ++a) {
        app.text(1, seededAppId(a));
        app.text(2, seededStoreId(a));
        app.text(3, QStringLiteral("Heavy App %1").arg(a));
        app.text(4, markets);
        app.integer(5, sinceSeconds);
        app.integer(6, a);
        app.step();
        for (const QString &market : sizes.markets) {
            const QStringList &words = wordsOf(market);
            const QString space = separatorOf(market);
            listing.text(1, seededAppId(a));
            listing.text(2, listingKeyOfMarket(market));
            listing.text(3, words[0] + space + words[1]);
            listing.text(4, words[2] + space + words[6]);
            listing.text(5, QStringList{words[3], words[4], words[8], words[9]}.join(QLatin1Char(',')));
            listing.text(6, words.join(space));
            listing.integer(7, sinceSeconds);
            listing.step();
            for (int p = 0; p < sizes.phrases; ++p) {
                keyword.text(1, seededKeywordUid(a, market, p));
                keyword.text(2, seededAppId(a));
                keyword.text(3, market);
                const SeededFlags flags = seededFlags(market, p, sizes);
                keyword.text(4, seededPhrase(market, p, sizes));
                keyword.integer(5, flags.brand);
                keyword.integer(6, flags.muted);
                keyword.integer(7, flags.favorite);
                keyword.integer(8, sinceSeconds + p);
                keyword.step();
            }
        }
    }
}

// Every app's phrases are the same in a market, so one search serves them all; each app is
// placed on its own in it.
void writeSnapshots(sqlite3 *db, const HeavyUserSizes &sizes)
{
    Statement snapshot(db,
                       "INSERT INTO d_b_snapshot_items (phrase, market_code, day, source, ranking, leaders, "
                       "taken_at, recency) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // The draws are taken in a fixed order: for each day, market and phrase one start, then one
    // place per app. An added or moved draw changes the rankings after it, and with that the file
    // made from a given seed.
    std::mt19937 random(sizes.seed);
    auto below = [&](int limit) { return int(std::uniform_int_distribution<int>(0, limit - 1)(random)); };
    const std::string source = sizes.markets.isEmpty() ? std::string() : seededSource.toStdString();
    std::vector<std::vector<std::string>> leaders(size_t(sizes.markets.size()));
    std::vector<std::vector<std::string>> ownLeaders(size_t(sizes.markets.size()));
    std::vector<std::vector<std::string>> phrases(size_t(sizes.markets.size()));
    std::vector<QStringList> phraseTexts(size_t(sizes.markets.size()));
    for (qsizetype m = 0; m < sizes.markets.size(); ++m) {
        for (int id = 0; id < idPool; ++id)
            leaders[size_t(m)].push_back(leaderJson(id, sizes.markets[m]));
        for (int a = 0; a < sizes.apps; ++a)
            ownLeaders[size_t(m)].push_back(ownLeaderJson(a, sizes.markets[m]));
        for (int p = 0; p < sizes.phrases; ++p) {
            phraseTexts[size_t(m)].append(seededPhrase(sizes.markets[m], p, sizes));
            phrases[size_t(m)].push_back(phraseTexts[size_t(m)].back().toStdString());
        }
    }
    std::vector<int> ids(size_t(std::max(sizes.rankingLength, 0)));
    std::vector<int> ownPlaces(size_t(std::max(sizes.apps, 0)));
    std::string ranking;
    std::string cards;
    for (int d = 0; d < sizes.days; ++d) {
        // Days run from the oldest to lastDay: with 30 days ending on December 30, d = 0 is
        // December 1 and d = 29 is December 30.
        const QDate date = sizes.lastDay.addDays(d - sizes.days + 1);
        const std::string day = date.toString(Qt::ISODate).toStdString();
        const qint64 takenAt = QDateTime(date, QTime(6, 0), Qt::UTC).toSecsSinceEpoch();
        const int recency = d == sizes.days - 1 ? 1 : d == sizes.days - 2 ? 2 : 0;
        for (qsizetype m = 0; m < sizes.markets.size(); ++m) {
            const std::string market = sizes.markets[m].toStdString();
            for (int p = 0; p < sizes.phrases; ++p) {
                // Distinct ids: a stride coprime with the pool.
                const int start = below(idPool);
                // Ids wrap at the end of the pool: a start of 2,995 gives 2995, 2, 9 and so on.
                // They stay distinct for rankings of up to 3,000 places.
                for (size_t r = 0; r < ids.size(); ++r)
                    ids[r] = int((start + qint64(r) * 7) % idPool);
                // Each app draws its own place. One at or past rankingLength matches no position
                // below, which leaves the app out of that day's ranking.
                for (int &place : ownPlaces)
                    place = below(sizes.rankingLength + unlistedPlaces);
                ranking = "[";
                cards = "[";
                for (size_t r = 0; r < ids.size(); ++r) {
                    int own = -1;
                    // The search doesn't stop at the first match: when two apps drew the same
                    // place, the later one gets it and the other is missing from this ranking.
                    for (size_t a = 0; a < ownPlaces.size(); ++a)
                        if (size_t(ownPlaces[a]) == r)
                            own = int(a);
                    if (r > 0)
                        ranking += ',';
                    ranking += own >= 0 ? jsonText(seededStoreId(own)) : "\"id" + std::to_string(ids[r]) + "\"";
                    if (int(r) < sizes.leaders) {
                        if (r > 0)
                            cards += ',';
                        // The app's own card comes before the titled ones and isn't added to them.
                        // With four titled leaders and the app at place 2, places 0, 1 and 3 carry
                        // the phrase.
                        if (own >= 0)
                            cards += ownLeaders[size_t(m)][size_t(own)];
                        else if (int(r) < titledLeadersOf(p))
                            cards += titledLeaderJson(ids[r], sizes.markets[m], phraseTexts[size_t(m)][size_t(p)]);
                        else
                            cards += leaders[size_t(m)][size_t(ids[r])];
                    }
                }
                ranking += ']';
                cards += ']';
                snapshot.text(1, phrases[size_t(m)][size_t(p)]);
                snapshot.text(2, market);
                snapshot.text(3, day);
                snapshot.text(4, source);
                snapshot.text(5, ranking);
                snapshot.text(6, cards);
                snapshot.integer(7, takenAt + p);
                snapshot.integer(8, recency);
                snapshot.step();
            }
        }
    }
}

void writeNumbers(sqlite3 *db, const HeavyUserSizes &sizes)
{
    Statement number(db,
                     "INSERT INTO d_b_phrase_number_items (source, market_code, phrase, day, volume, difficulty, "
                     "read_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString day = sizes.lastDay.toString(Qt::ISODate);
    for (const QString &market : sizes.markets)
        for (int p = 0; p < sizes.phrases; ++p) {
            if (p % 11 == 0) // the module found nothing for some phrases
                continue;
            number.text(1, seededModule);
            number.text(2, market);
            number.text(3, seededPhrase(market, p, sizes));
            number.text(4, day);
            // Both factors are coprime with 100, so the values spread over 0 to 99 and repeat
            // after a hundred phrases. Phrase 7 gets volume 59 and difficulty 71.
            number.integer(5, (p * 37) % 100);
            number.integer(6, (p * 53) % 100);
            number.integer(7, QDateTime(sizes.lastDay, QTime(7, 0), Qt::UTC).toSecsSinceEpoch());
            number.step();
        }
}

} // namespace

QString seededAppId(int app)
{
    return QStringLiteral("app-%1").arg(app);
}

QString seededStoreId(int app)
{
    return QStringLiteral("own%1").arg(app);
}

QString seededKeywordUid(int app, const QString &market, int phrase)
{
    return QStringLiteral("%1-%2-k%3").arg(seededAppId(app), market).arg(phrase);
}

// The recipe phrases are every eleventh from the eighth: within a hundred their first words
// differ, so "word recipe hundreds" names each once.
constexpr int recipeStride = 11;
constexpr int recipeStart = 7;

int seededRecipeIndex(const QString &market, int phrase, const HeavyUserSizes &sizes)
{
    if (market != sizes.recipeMarket || phrase % recipeStride != recipeStart)
        return -1;
    // With the default sizes, phrase 7 gives 0, 18 gives 1 and 1,316 gives 119, the last shown
    // one; 1,327 to 1,382, eleven apart, are the six hidden ones.
    const int index = phrase / recipeStride;
    return index < sizes.recipePhrases + sizes.hiddenRecipePhrases ? index : -1;
}

QString seededPhrase(const QString &market, int phrase, const HeavyUserSizes &sizes)
{
    const QStringList &words = wordsOf(market);
    const QString space = separatorOf(market);
    const QString second =
        seededRecipeIndex(market, phrase, sizes) >= 0 ? QStringLiteral("recipe") : words[(phrase / 10) % 10];
    // The units pick the first word, the tens the second, and the hundreds are written as a
    // number, so no two phrases of a market are equal. In the default "us", 1234 is "puzzle blitz
    // 12" and 18 is "free recipe 0".
    return words[phrase % 10] + space + second + space + QString::number(phrase / 100);
}

SeededFlags seededFlags(const QString &market, int phrase, const HeavyUserSizes &sizes)
{
    const bool brandless = sizes.marketsWithoutBrand.contains(market);
    const int recipe = seededRecipeIndex(market, phrase, sizes);
    // The recipe check comes first and replaces the general rule: phrase 62 is muted in "de", but
    // in the default "us" it is recipe phrase 5 and gets no flag.
    if (recipe >= sizes.recipePhrases)
        return SeededFlags{false, true, false};
    if (recipe >= 0)
        return SeededFlags{!brandless && recipe % 10 == 3, false, recipe % 8 == 0};
    return SeededFlags{!brandless && phrase % 29 == 0, phrase % 31 == 0, phrase % 17 == 0};
}

qint64 seededSnapshotCount(const HeavyUserSizes &sizes)
{
    // The default sizes give 365 x 5 x 1,500 = 2,737,500. The number of apps doesn't matter, as
    // they share the searches.
    return qint64(sizes.days) * sizes.markets.size() * sizes.phrases;
}

void writeHeavyUser(const QString &path, const HeavyUserSizes &sizes)
{
    QFile::remove(path);
    createSchema(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("heavy user seed: cannot open " + path.toStdString());
    }
    try {
        execute(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
        writeApps(db, sizes);
        writeSnapshots(db, sizes);
        writeNumbers(db, sizes);
        execute(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace quorvel::seed
