#include "app/keywords/history/stored_search_text.h"

#include "app/core/db/sqlite_session.h"
#include "app/keywords/history/plain_leader_cards.h"
#include "app/keywords/history/snapshot_reader.h"
#include "platform/json/bounded_json.h"
#include "platform/json/plain_text_list.h"

#include <QCoroFuture>
#include <QHash>

namespace quorvel {

namespace {

// The ids of a stored ranking where each is plain ASCII without escapes, as SQLite holds
// them; none for anything else, which the full JSON read then takes (or refuses).
std::optional<std::vector<QByteArrayView>> plainRankingIds(QByteArrayView json)
{
    std::vector<QByteArrayView> ids;
    ids.reserve(128);
    const auto isPlain = [](char c) { return uchar(c) >= 0x20 && uchar(c) <= 0x7e; };
    if (!readPlainTextList(json.data(), json.size(), isPlain,
                           [&](qsizetype start, qsizetype length) { ids.push_back(json.sliced(start, length)); }))
        return std::nullopt;
    return ids;
}

// The stored text as the whole snapshot's read sees it: SQLite's bytes through a QString,
// which puts U+FFFD for what is not UTF-8. Valid UTF-8 comes back unchanged, uncopied.
QByteArray asStoredText(const QByteArray &bytes)
{
    if (bytes.isValidUtf8())
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

// Whether a ranked id (plain ASCII) is the wanted one, compared from the end: ids that share
// their start (a store's numbers) differ there.
bool isRankedId(const QString &wanted, QByteArrayView id)
{
    if (wanted.size() != id.size())
        return false;
    const QChar *chars = wanted.constData();
    for (qsizetype i = id.size() - 1; i >= 0; --i) {
        if (chars[i].unicode() != uchar(id[i]))
            return false;
    }
    return true;
}

// The ranking with only the wanted ids in their places; none where an id is empty (an empty
// place would then read as one of them). The ids are plain ASCII, so a wanted id is one of
// them exactly when its characters are their bytes: a hundred places against a dozen ids.
std::optional<QStringList> sparseRanking(const std::vector<QByteArrayView> &ids, const QStringList &wanted)
{
    for (const QString &id : wanted) {
        if (id.isEmpty())
            return std::nullopt;
    }
    QStringList ranking(qsizetype(ids.size()));
    for (size_t place = 0; place < ids.size(); ++place) {
        const QByteArrayView id = ids[place];
        for (const QString &one : wanted) {
            if (isRankedId(one, id)) {
                ranking[qsizetype(place)] = one;
                break;
            }
        }
    }
    return ranking;
}

// The moment a search was taken as its whole stored seconds, which order the moments as their
// local times do, without making a local time of each. Seconds past the year 9999 and cells
// that are not whole numbers take the general reading, with its checks.
qint64 takenAtSeconds(const StatementRow &cells, int column)
{
    constexpr qint64 lastSecond = 253402300799; // 9999-12-31 23:59:59 UTC
    const SqlValue cell = cells.cell(column);
    if (const auto *seconds = std::get_if<qint64>(&cell); seconds && *seconds >= -lastSecond && *seconds <= lastSecond)
        return *seconds;
    return storedSecondsOf(std::get<QDateTime>(cells.field(column, ValueKind::dateTime)));
}

// The leaders through the full JSON reader, with the whole snapshot's read's checks.
std::vector<AppCard> leaderCardsOfJson(const QByteArray &json)
{
    nlohmann::ordered_json leaders;
    try {
        leaders = parseBoundedJson(asStoredText(json), maxStoredJsonBytes, maxStoredJsonDepth);
    } catch (const BoundedJsonError &error) {
        throw RowReadError(std::string("Unreadable JSON in leaders: ") + error.what());
    }
    if (!leaders.is_array())
        throw RowReadError("The leaders of a snapshot are not a JSON array");
    std::vector<AppCard> cards;
    cards.reserve(leaders.size());
    for (const auto &leader : leaders) {
        if (!leader.is_object())
            throw RowReadError("A leader of a snapshot is not a JSON object");
        cards.push_back(appCardFromCompactJson(leader));
    }
    return cards;
}

} // namespace

QCoro::Task<std::vector<StoredSearchText>>
readStoredSearchTexts(LocalDatabase &database, std::optional<QString> firstDay, QString marketCode, QStringList phrases)
{
    const std::vector<SnapshotChunk> chunks = snapshotChunks(firstDay, marketCode, phrases);
    if (chunks.empty())
        co_return std::vector<StoredSearchText>{};
    auto reading = database.run([chunks](SqliteSession &s) {
        return s.transaction([&] {
            std::vector<StoredSearchText> kept;
            QHash<QString, size_t> slotOfKey;
            for (const SnapshotChunk &chunk : chunks) {
                const SqlCondition where = snapshotChunkFilter(chunk);
                s.forEachRow(QStringLiteral("SELECT \"phrase\", \"day\", \"taken_at\", \"ranking\", \"leaders\" FROM "
                                            "\"d_b_snapshot_items\" WHERE ") +
                                 where.sql + QLatin1Char(';'),
                             where.params, [&](const StatementRow &cells) {
                                 StoredSearchText row;
                                 row.phrase = std::get<QString>(cells.field(0, ValueKind::text));
                                 row.day = std::get<QString>(cells.field(1, ValueKind::text));
                                 row.takenAt = takenAtSeconds(cells, 2);
                                 const QString key = row.phrase + QChar(0) + row.day;
                                 const auto it = slotOfKey.constFind(key);
                                 if (it != slotOfKey.constEnd() && !(row.takenAt > kept[*it].takenAt))
                                     return;
                                 row.ranking = cells.textBytes(3).toByteArray();
                                 row.leaders = cells.textBytes(4).toByteArray();
                                 if (it == slotOfKey.constEnd()) {
                                     slotOfKey.insert(key, kept.size());
                                     kept.push_back(std::move(row));
                                 } else {
                                     kept[*it] = std::move(row);
                                 }
                             });
            }
            return kept;
        });
    });
    co_return co_await reading;
}

SearchSnapshot searchForDayNumbers(const StoredSearchText &stored, const QString &marketCode,
                                   const std::optional<QString> &ownStoreId)
{
    SearchSnapshot snapshot;
    snapshot.phrase = stored.phrase;
    snapshot.marketCode = marketCode;
    snapshot.day = stored.day;
    // The ranking is checked before the leaders are read, as the whole snapshot's read does.
    const std::optional<std::vector<QByteArrayView>> plain = plainRankingIds(stored.ranking);
    if (!plain)
        snapshot.ranking = stringListFromJson(QString::fromUtf8(stored.ranking));
    if (std::optional<std::vector<AppCard>> cards = plainLeaderCards(stored.leaders))
        snapshot.leaders = std::move(*cards);
    else
        snapshot.leaders = leaderCardsOfJson(stored.leaders);
    QStringList wanted;
    wanted.reserve(qsizetype(snapshot.leaders.size()) + 1);
    for (const AppCard &leader : snapshot.leaders)
        wanted << leader.id;
    if (plain) {
        if (ownStoreId)
            wanted << *ownStoreId;
        std::optional<QStringList> sparse = sparseRanking(*plain, wanted);
        snapshot.ranking = sparse ? std::move(*sparse) : stringListFromJson(QString::fromUtf8(stored.ranking));
    }
    return snapshot;
}

} // namespace quorvel
