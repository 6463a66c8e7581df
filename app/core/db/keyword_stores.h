#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"
#include "app/core/records/number_records.h"
#include "app/core/records/unread_reading.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

namespace quorvel {

// What a rephrase of a stored keyword came to.
enum class ERephraseOutcome {
    rephrased, // the keyword has the new phrase now (or had it already)
    taken, // another keyword of the same app and market has that phrase
    gone, // no keyword has that uid
};

// Keywords of the apps.
class KeywordsStore : public QObject
{
    Q_OBJECT
public:
    // Uids bound in one statement of a batch edit.
    static constexpr int uidBatchSize = 400;

    explicit KeywordsStore(LocalDatabase &database, QObject *parent = nullptr);

    // The app's keywords by `since`, then phrase.
    QCoro::Task<std::vector<TrackedKeyword>> loadAppKeywords(QString appId);
    // The database the stores of its services read, for a caller that makes several of
    // their reads in one job.
    LocalDatabase &database() const { return m_database; }
    // Of the app's keywords, the keywords whose phrase has a stored search in its market on one of the
    // days, in the same order: a history read of a huge import that was never searched
    // reads none of them.
    QCoro::Task<std::vector<TrackedKeyword>> loadSearchedAppKeywords(QString appId, QStringList days);
    // One transaction of INSERT OR IGNORE rows; returns how many were really inserted.
    QCoro::Task<int> insertKeywordRows(std::vector<DBKeywordItem> rows);
    // Inserts the keywords; announces the first keyword's app when any was new.
    QCoro::Task<int> addKeywordRows(std::vector<TrackedKeyword> keywords);

    // The edits below touch only the app's rows with those uids, in one transaction of
    // statements of at most `uidBatchSize` uids, and announce the app once after it
    // (nothing for no uids). A failure rolls the app's rows back and reaches the caller.

    // Stars the keywords or takes the star away.
    QCoro::Task<void> setKeywordsFavorite(QString appId, QStringList uids, bool starred);
    // Hides or shows the keywords; a given note replaces theirs, none keeps it.
    QCoro::Task<void> setKeywordsMuted(QString appId, QStringList uids, bool muted, std::optional<QString> note);
    // Deletes the keywords.
    QCoro::Task<void> deleteKeywords(QString appId, QStringList uids);

    // Gives the keyword the phrase (already normalised) and clears what belonged to the
    // old one: brand, proof, meaning. Reads, checks and writes in one immediate
    // transaction, so an add of the same phrase from another connection lands wholly
    // before or after it; a unique-key refusal counts as taken.
    QCoro::Task<ERephraseOutcome> rephraseKeyword(QString uid, QString phrase);

    // In one transaction, each keyword's meaning (by uid) and the language of the
    // meanings; no other column changes, nothing is announced (the caller announces the
    // batch). Nothing for an empty map.
    QCoro::Task<void> writeKeywordMeanings(QHash<QString, QString> meaningsByUid, QString language);
    // In one transaction, each keyword's proof (by uid) and nothing else.
    QCoro::Task<void> updateKeywordProofs(QHash<QString, EKeywordProof> proofsByUid);

signals:
    // `phrasesChanged` when the app's set of phrases changed (added, rephrased,
    // removed), clear for an edit of marks (star, hidden, note).
    void keywordsChanged(const QString &appId, bool phrasesChanged);

private:
    QCoro::Task<void> runUidBatches(QString appId, std::vector<SqlStatement> statements, bool phrasesChanged);

    LocalDatabase &m_database;
};

// A day's ranking of a phrase.
struct DayRanking
{
    QString day;
    QStringList ranking;
    bool operator==(const DayRanking &) const = default;
};

// The newest earlier reading of a phrase in a market, whatever its source.
struct PreviousReading
{
    QString day;
    QString marketCode;
    QString phrase;
    QStringList ranking;
    bool operator==(const PreviousReading &) const = default;
};

// One reading per (phrase, day): the one taken last; ties keep the first met.
std::vector<DBSnapshotItem> latestSnapshotPerPhraseDay(const std::vector<DBSnapshotItem> &rows);

// Which phrase a stored reading is of, where, by whom and when.
struct SnapshotKey
{
    QString phrase;
    QString marketCode;
    QString source;
    QDateTime takenAt;
    bool operator==(const SnapshotKey &) const = default;
};

// The reading before a phrase's newest one, its ranking still as stored.
struct EarlierSnapshotRow
{
    QString day;
    QString marketCode;
    QString phrase;
    QString ranking;
    QDateTime takenAt;
    bool operator==(const EarlierSnapshotRow &) const = default;
};

// The newest readable reading of each phrase and market (any source), the reading
// before it where there is one, and the newer readings passed over because their
// ranking does not read.
struct LatestSnapshotRows
{
    std::vector<DBSnapshotItem> latest;
    std::vector<EarlierSnapshotRow> previous;
    std::vector<UnreadReading> unreadable;
};

// The ranking of one reading of a phrase on a day, as stored.
struct DayReadingRow
{
    QString phrase;
    QString marketCode;
    QString day;
    QString ranking;
    QDateTime takenAt;
    bool operator==(const DayReadingRow &) const = default;
};

// Search snapshots.
class SnapshotsStore : public QObject
{
    Q_OBJECT
public:
    explicit SnapshotsStore(LocalDatabase &database, QObject *parent = nullptr);

    // The distinct sources with snapshots in the market, ascending; one probe per source.
    QCoro::Task<QStringList> snapshotSourcesOf(QString marketCode);
    // At most one snapshot per day, newest first, at most `count` days. A reading that
    // does not read is left out with one log line; the others still come.
    QCoro::Task<std::vector<SearchSnapshot>> searchSnapshotsOf(QString phrase, QString marketCode, int count = 60);
    // Stores a new reading and keeps the recency of its phrase, market and source.
    QCoro::Task<std::optional<PreviousReading>> storeSnapshotRow(DBSnapshotItem row);
    // One day's readings of many phrases in one transaction.
    QCoro::Task<void> storeSnapshotRows(std::vector<DBSnapshotItem> rows);
    // In one transaction, from the rows marked newest and second newest only.
    QCoro::Task<LatestSnapshotRows> latestSnapshotRows(QStringList phrases, QStringList marketCodes);
    // For the phrases and markets of readings that did not decode: each key's newest reading
    // that decodes whole and the newest earlier-day reading whose ranking decodes, from all
    // its readings; the readings passed over go to `unreadable`, unlogged.
    QCoro::Task<LatestSnapshotRows> decodableSnapshotRows(std::vector<UnreadReading> keys, QStringList marketCodes);
    // Every reading stored for the day, without its ranking and leaders.
    QCoro::Task<std::vector<SnapshotKey>> snapshotKeysOfDay(QString day);
    // The newest and second-newest snapshot rows of the phrases in a market from a
    // source (recency 1 and 2), in key batches.
    QCoro::Task<std::vector<DBSnapshotItem>> recentSnapshotRows(QStringList phrases, QString marketCode,
                                                                QString source);
    // The rankings of every reading of the phrases in the markets on the days, in
    // one transaction, without their leaders.
    QCoro::Task<std::vector<DayReadingRow>> rankingsOnDays(QStringList phrases, QStringList marketCodes,
                                                           QStringList days);
    // The first day with a reading of each of the phrases in the markets, by "phrase|market".
    QCoro::Task<QHash<QString, QString>> firstReadingDays(QStringList phrases, QStringList marketCodes);

signals:
    // After each reading committed by `storeSnapshotRow`.
    void snapshotStored(const DBSnapshotItem &row);
    // The reading with the newest earlier reading of its phrase and market, when there was one.
    void rankMoved(const DBSnapshotItem &row, const PreviousReading &previous);

private:
    LocalDatabase &m_database;
};

// Stored listings by market (markets that share a listing locale share a row).
class ListingsStore : public QObject
{
    Q_OBJECT
public:
    explicit ListingsStore(LocalDatabase &database, QObject *parent = nullptr);
    QCoro::Task<std::optional<StoreListing>> findListingForMarket(QString appId, QString marketCode);
    // Inserts or replaces the listing's row, then announces the listing.
    QCoro::Task<void> saveListing(StoreListing listing);
    // Every stored listing row of the app, one per listing language.
    QCoro::Task<std::vector<DBListingItem>> selectAppListingRows(QString appId);

signals:
    void listingSaved(const quorvel::StoreListing &listing);

private:
    LocalDatabase &m_database;
};

// Phrase numbers and formula results.
class NumbersStore : public QObject
{
    Q_OBJECT
public:
    explicit NumbersStore(LocalDatabase &database, QObject *parent = nullptr);

    QCoro::Task<QHash<QString, std::vector<FormulaResult>>>
    formulaResultsByPhraseMarket(QString appId, QStringList phrases, QStringList marketCodes);
    QCoro::Task<QHash<QString, std::vector<PhraseNumber>>> phraseNumbersByPhraseMarket(QStringList phrases,
                                                                                       QStringList marketCodes);
    // Keys (phrase|market) of the source's numbers on `firstDay` or later.
    QCoro::Task<QSet<QString>> phraseMarketKeysWithNumbers(QString source, QString firstDay);
    // The stored results of one formula version for an app.
    QCoro::Task<std::vector<FormulaResult>> formulaResultsOf(QString module, QString version, QString appId);
    // One batch of upserts, then `numbersChanged`; nothing for an empty list.
    QCoro::Task<void> saveFormulaResults(std::vector<FormulaResult> results);
    QCoro::Task<void> savePhraseNumbers(std::vector<PhraseNumber> numbers);
    // Tells the listeners, from the event loop, that stored numbers changed: what a
    // writer of phrase numbers calls once its batch is stored.
    void announceNumbersChanged();

signals:
    void numbersChanged();

private:
    LocalDatabase &m_database;
};

// The stores' reads on the database worker's session, for a job that makes several of them
// at once; each gives what the store's call of the same name gives.
std::vector<TrackedKeyword> readAppKeywords(SqliteSession &s, const QString &appId);
std::optional<StoreListing> readListingForMarket(SqliteSession &s, const QString &appId, const QString &marketCode);
QHash<QString, std::vector<FormulaResult>> readFormulaResultsByPhraseMarket(SqliteSession &s, const QString &appId,
                                                                            const QStringList &phrases,
                                                                            const QStringList &marketCodes);
QHash<QString, std::vector<PhraseNumber>> readPhraseNumbersByPhraseMarket(SqliteSession &s, const QStringList &phrases,
                                                                          const QStringList &marketCodes);

} // namespace quorvel

namespace quorvel {

// One row of a keyword's history per stored day of its phrase, oldest day first.
// `build` makes the row from the day's snapshot, the day before's ranking (none on
// the first day) and the app's listing in the keyword's market.
template <typename RowT>
QCoro::Task<std::vector<RowT>> keywordHistoryRows(
    SnapshotsStore &snapshots, ListingsStore &listings, TrackedApp app, TrackedKeyword keyword,
    std::function<RowT(const SearchSnapshot &, const std::optional<DayRanking> &, const std::optional<StoreListing> &)>
        build)
{
    auto reading = snapshots.searchSnapshotsOf(keyword.phrase, keyword.marketCode, 100000);
    auto days = co_await reading;
    std::reverse(days.begin(), days.end());
    auto finding = listings.findListingForMarket(app.id, keyword.marketCode);
    const auto listing = co_await finding;
    std::vector<RowT> rows;
    rows.reserve(days.size());
    for (size_t i = 0; i < days.size(); ++i) {
        std::optional<DayRanking> previous;
        if (i > 0)
            previous = DayRanking{days[i - 1].day, days[i - 1].ranking};
        rows.push_back(build(days[i], previous, listing));
    }
    co_return rows;
}

} // namespace quorvel
