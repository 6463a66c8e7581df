/*
 * Holds the stores for keywords, search snapshots, listings and computed numbers; their SQL runs
 * in functions handed to the database, and coroutines await the results. Each snapshot carries a
 * recency mark within its phrase, market and source: 1 for the newest day, 2 for the day before it
 * among those stored, 0 for the rest. Readers of the latest rows select by that mark, so a write
 * that bypasses storeOne has to keep the marks right itself. Change signals follow an awaited
 * write, so a write that throws sends none.
 */
#include "app/core/db/keyword_stores.h"
#include "app/core/db/text_list_check.h"
#include "app/core/records/shared_texts.h"

#include "platform/diagnostics/log.h"

#include <QCoroFuture>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace quorvel {

// ---- keywords ----

namespace {

// The count only sizes the list in readAppKeywords, so an answer that is missing or not an integer
// may pass as 0: the list then grows as it fills and no keyword is lost.
qint64 keywordCountOf(SqliteSession &session, const QString &appId)
{
    const ResultSet result =
        session.query(QStringLiteral("SELECT COUNT(*) FROM \"d_b_keyword_items\" WHERE \"app_id\" = ?"), {appId});
    if (result.rows.empty() || result.rows[0].empty())
        return 0;
    const auto *count = std::get_if<qint64>(&result.rows[0][0]);
    return count ? *count : 0;
}

} // namespace

KeywordsStore::KeywordsStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

std::vector<TrackedKeyword> readAppKeywords(SqliteSession &s, const QString &appId)
{
    // Each row converted as it is read, into a list sized once: a huge import's stored
    // rows and the list's growth would otherwise each hold the keywords a second time.
    std::vector<TrackedKeyword> keywords;
    keywords.reserve(size_t(keywordCountOf(s, appId)));
    // The app and the few markets are held once for all the keywords, not once each.
    QSet<QString> markets;
    const auto take = [&](const DBKeywordItem &row) {
        TrackedKeyword keyword = convertStoredRow(row, trackedKeywordFromRow);
        keyword.appId = appId;
        // Inserting a value the set already holds gives back the stored one, so equal codes share
        // one string through Qt's implicit sharing: 10,000 keywords in 3 markets hold 3 market
        // texts.
        keyword.marketCode = *markets.insert(keyword.marketCode);
        keywords.push_back(std::move(keyword));
    };
    s.forEachSelectedRow<DBKeywordItem>(columnEquals(QStringLiteral("app_id"), appId),
                                        QStringLiteral("\"since\" ASC, \"phrase\" ASC"), take);
    return keywords;
}

QCoro::Task<std::vector<TrackedKeyword>> KeywordsStore::loadAppKeywords(QString appId)
{
    auto pending1 = m_database.run([appId](SqliteSession &s) { return readAppKeywords(s, appId); });
    // Taken, not copied: awaiting the future itself would copy every row on this thread
    // and leave the original to be freed here later.
    co_await QFuture<void>(pending1);
    // takeResult moves the list out and leaves the future without a result, so it may be called
    // once and nothing may read the future after it.
    co_return pending1.takeResult();
}

// Gives the app's keywords that have a snapshot, from whatever source, on at least one of the
// days. EXISTS keeps each keyword single: one read by two sources on the same day comes back once,
// where a join would give it twice.
QCoro::Task<std::vector<TrackedKeyword>> KeywordsStore::loadSearchedAppKeywords(QString appId, QStringList days)
{
    // Without days there is nothing to match, so the answer is empty and no query runs.
    if (days.isEmpty())
        co_return std::vector<TrackedKeyword>();
    auto pending = m_database.run([appId, days](SqliteSession &s) {
        QStringList marks;
        // The parameters must follow the marks in the text: the app id first, then the days. Two
        // days give the app id, day, day for one mark before EXISTS and two in the IN list.
        SqlCondition where{QStringLiteral("\"app_id\" = ?"), {appId}};
        for (const QString &day : days) {
            marks << QStringLiteral("?");
            where.params.emplace_back(day);
        }
        // The snapshots' key leads with the phrase and market, so each keyword is one probe.
        where.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM \"d_b_snapshot_items\" AS \"s\" WHERE "
                                    "\"s\".\"phrase\" = \"d_b_keyword_items\".\"phrase\" AND "
                                    "\"s\".\"market_code\" = \"d_b_keyword_items\".\"market_code\" AND "
                                    "\"s\".\"day\" IN (%1))")
                         .arg(marks.join(QLatin1Char(',')));
        std::vector<TrackedKeyword> keywords;
        s.forEachSelectedRow<DBKeywordItem>(
            where, QStringLiteral("\"since\" ASC, \"phrase\" ASC"),
            [&](const DBKeywordItem &row) { keywords.push_back(convertStoredRow(row, trackedKeywordFromRow)); });
        return keywords;
    });
    co_await QFuture<void>(pending);
    co_return pending.takeResult();
}

// Inserts all rows in one transaction and counts those that were new: 5 rows of which 2 are
// already stored give 3. It emits nothing itself; addKeywordRows decides from the count whether
// there is something to announce.
QCoro::Task<int> KeywordsStore::insertKeywordRows(std::vector<DBKeywordItem> rows)
{
    if (rows.empty())
        co_return 0;
    auto pending2 = m_database.run([rows](SqliteSession &s) {
        return s.transaction([&] {
            int inserted = 0;
            for (const auto &row : rows)
                inserted += s.insertIfAbsent(row) ? 1 : 0;
            return inserted;
        });
    });
    co_return co_await pending2;
}

QCoro::Task<int> KeywordsStore::addKeywordRows(std::vector<TrackedKeyword> keywords)
{
    if (keywords.empty())
        co_return 0;
    std::vector<DBKeywordItem> rows;
    rows.reserve(keywords.size());
    // The same moment in UTC: rows added together share theirs, and writing a local
    // time asks the system for its zone at every row.
    QDateTime local;
    QDateTime utc;
    for (const auto &keyword : keywords) {
        rows.push_back(trackedKeywordToRow(keyword));
        // A time that is not local keeps the value the row conversion gave it.
        if (keyword.since.timeSpec() == Qt::LocalTime) {
            // Only the last converted time is remembered. A run of 1,000 keywords with the same
            // time costs one conversion, while a list that alternates between two times converts
            // at every row.
            if (!(local.isValid() && keyword.since == local)) {
                local = keyword.since;
                utc = local.toUTC();
            }
            rows.back().since = utc;
        }
    }
    auto inserting = insertKeywordRows(std::move(rows));
    const int count = co_await inserting;
    // When every keyword was already there, nothing changed and nobody is told. The signal names
    // the app of the first keyword only, so the keywords of one call have to belong to one app.
    if (count > 0) {
        const QString appId = keywords.front().appId;
        QMetaObject::invokeMethod(
            this, [this, appId]() { emit keywordsChanged(appId, true); }, Qt::QueuedConnection);
    }
    co_return count;
}

namespace {

// "UPDATE ... WHERE app_id = ? AND uid IN (?, ...)" for each batch of uids, the
// statement's own values first.
std::vector<SqlStatement> uidBatchStatements(const QString &head, const std::vector<SqlValue> &values,
                                             const QString &appId, const QStringList &uids)
{
    std::vector<SqlStatement> statements;
    // Each statement binds at most uidBatchSize uids besides the head's values and the app id. An
    // empty list of uids gives no statements, and runUidBatches then returns without a signal. The
    // app id condition leaves a uid that belongs to another app untouched.
    for (qsizetype start = 0; start < uids.size(); start += KeywordsStore::uidBatchSize) {
        const auto batch = uids.mid(start, KeywordsStore::uidBatchSize);
        // The uids lead: each is found by the key, while the app's index would walk
        // every keyword of the app for each batch ("+" keeps SQLite off that index).
        SqlStatement statement{head + QStringLiteral(" WHERE +\"app_id\" = ? AND \"uid\" IN ("), values};
        // The parameters stand in the order of their marks: the head's values, the app id, the
        // uids. Muting two keywords with a note binds muted, note, app id, uid, uid.
        statement.params.emplace_back(appId);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            statement.sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            statement.params.emplace_back(batch[i]);
        }
        statement.sql += QLatin1Char(')');
        statements.push_back(std::move(statement));
    }
    return statements;
}

} // namespace

// The common end of the starring, muting and deleting of keywords. It sends one keywordsChanged
// after all batches, whether or not the uids matched rows. phrasesChanged tells listeners if the
// list of phrases may differ: deletion passes true, the other two pass false.
QCoro::Task<void> KeywordsStore::runUidBatches(QString appId, std::vector<SqlStatement> statements, bool phrasesChanged)
{
    if (statements.empty())
        co_return;
    auto writing = m_database.runBatch(std::move(statements));
    co_await writing;
    QMetaObject::invokeMethod(
        this, [this, appId, phrasesChanged]() { emit keywordsChanged(appId, phrasesChanged); }, Qt::QueuedConnection);
}

QCoro::Task<void> KeywordsStore::setKeywordsFavorite(QString appId, QStringList uids, bool starred)
{
    auto statements = uidBatchStatements(QStringLiteral("UPDATE \"d_b_keyword_items\" SET \"favorite\" = ?"),
                                         {qint64(starred ? 1 : 0)}, appId, uids);
    auto writing = runUidBatches(appId, std::move(statements), false);
    co_await writing;
}

QCoro::Task<void> KeywordsStore::setKeywordsMuted(QString appId, QStringList uids, bool muted,
                                                  std::optional<QString> note)
{
    QString head = QStringLiteral("UPDATE \"d_b_keyword_items\" SET \"muted\" = ?");
    std::vector<SqlValue> values{qint64(muted ? 1 : 0)};
    // Without a note the column stays out of the statement, so unmuting a keyword keeps the note
    // it had. A note that is given replaces the stored one, even when its text is empty.
    if (note) {
        head += QStringLiteral(", \"note\" = ?");
        values.emplace_back(*note);
    }
    auto statements = uidBatchStatements(head, values, appId, uids);
    auto writing = runUidBatches(appId, std::move(statements), false);
    co_await writing;
}

QCoro::Task<void> KeywordsStore::deleteKeywords(QString appId, QStringList uids)
{
    auto statements = uidBatchStatements(QStringLiteral("DELETE FROM \"d_b_keyword_items\""), {}, appId, uids);
    auto writing = runUidBatches(appId, std::move(statements), true);
    co_await writing;
}

namespace {

// What the transaction reports back to rephraseKeyword. The app id is in it because the caller
// knows only the uid, while the signal needs the app. written is true only when the UPDATE ran,
// which keeps an unchanged phrase from being announced.
struct RephraseResult
{
    ERephraseOutcome outcome = ERephraseOutcome::gone;
    QString appId;
    bool written = false;
};

// Has to run in a transaction that already holds the write lock: the search for another keyword
// with the phrase and the update depend on the same state of the table.
RephraseResult rephraseInTransaction(SqliteSession &s, const QString &uid, const QString &phrase)
{
    const auto row = s.selectOne<DBKeywordItem>(columnEquals(QStringLiteral("uid"), uid));
    if (!row)
        return {ERephraseOutcome::gone, {}, false};
    // Asking for the phrase the keyword already has counts as success without a write, so its
    // brand, proof and meaning survive.
    if (row->phrase == phrase)
        return {ERephraseOutcome::rephrased, row->appId, false};
    // A phrase is taken only within the same app and market, so "chess" in one market does not
    // block "chess" in another. The keyword's own uid is left out of the search.
    const auto other = s.query(QStringLiteral("SELECT 1 FROM \"d_b_keyword_items\" WHERE \"app_id\" = ? AND "
                                              "\"market_code\" = ? AND \"phrase\" = ? AND \"uid\" <> ? LIMIT 1"),
                               {row->appId, row->marketCode, phrase, uid});
    if (!other.rows.empty())
        return {ERephraseOutcome::taken, row->appId, false};
    // The brand mark, the proof and the meaning were found for the old phrase, so they are reset
    // in the same statement that replaces it.
    s.execute(QStringLiteral("UPDATE \"d_b_keyword_items\" SET \"phrase\" = ?, \"brand\" = 0, \"proof\" = ?, "
                             "\"meaning\" = NULL, \"meaning_lang\" = NULL WHERE \"uid\" = ?"),
              {phrase, enumName(EKeywordProof::unchecked), uid});
    return {ERephraseOutcome::rephrased, row->appId, true};
}

// SQLite keeps the primary result code in the low byte of an extended one.
// SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, which is SQLITE_CONSTRAINT;
// SQLITE_CONSTRAINT_PRIMARYKEY, 1555, gives 19 as well. The test is therefore true for any
// constraint failure.
bool isUniqueKeyRefusal(const DatabaseError &error)
{
    return (error.code() & 0xff) == SQLITE_CONSTRAINT;
}

} // namespace

QCoro::Task<ERephraseOutcome> KeywordsStore::rephraseKeyword(QString uid, QString phrase)
{
    auto pending = m_database.run([uid, phrase](SqliteSession &s) {
        try {
            // An immediate transaction takes SQLite's write lock at its start, so no other
            // connection can add the phrase between the check and the update. A deferred one would
            // ask for that lock only at the UPDATE.
            return s.transaction([&] { return rephraseInTransaction(s, uid, phrase); }, SqliteSession::Lock::immediate);
        } catch (const DatabaseError &error) {
            if (!isUniqueKeyRefusal(error))
                throw;
            // The app id may stay empty here, because it is read only when written is true.
            return RephraseResult{ERephraseOutcome::taken, {}, false};
        }
    });
    const RephraseResult result = co_await pending;
    if (result.written) {
        const QString appId = result.appId;
        QMetaObject::invokeMethod(
            this, [this, appId]() { emit keywordsChanged(appId, true); }, Qt::QueuedConnection);
    }
    co_return result.outcome;
}

QCoro::Task<void> KeywordsStore::writeKeywordMeanings(QHash<QString, QString> meaningsByUid, QString language)
{
    std::vector<SqlStatement> statements;
    // The hash gives its entries in no fixed order. That does not matter, since each uid is a key
    // once and no two statements touch the same row.
    for (auto it = meaningsByUid.constBegin(); it != meaningsByUid.constEnd(); ++it)
        statements.push_back({QStringLiteral("UPDATE \"d_b_keyword_items\" SET \"meaning\" = ?, \"meaning_lang\" = ? "
                                             "WHERE \"uid\" = ?"),
                              {it.value(), language, it.key()}});
    auto writing = m_database.runBatch(std::move(statements));
    co_await writing;
}

// Stores the proof by its enum name, the same form in which a rephrased keyword gets its unchecked
// mark. Neither this nor writeKeywordMeanings emits keywordsChanged.
QCoro::Task<void> KeywordsStore::updateKeywordProofs(QHash<QString, EKeywordProof> proofsByUid)
{
    std::vector<SqlStatement> statements;
    for (auto it = proofsByUid.constBegin(); it != proofsByUid.constEnd(); ++it)
        statements.push_back({QStringLiteral("UPDATE \"d_b_keyword_items\" SET \"proof\" = ? WHERE \"uid\" = ?"),
                              {enumName(it.value()), it.key()}});
    auto writing = m_database.runBatch(std::move(statements));
    co_await writing;
}

// ---- snapshots ----

std::vector<DBSnapshotItem> latestSnapshotPerPhraseDay(const std::vector<DBSnapshotItem> &rows)
{
    // Holds the position of each phrase and day in the kept list, so a later reading replaces the
    // earlier one in place and the order of first sight remains. The market is not part of the
    // key: the rows passed in have to be of one market, or readings of different markets would
    // displace each other.
    QHash<QString, size_t> slotOfKey;
    std::vector<DBSnapshotItem> kept;
    for (const auto &row : rows) {
        // The null character separates the parts, so that "ab" with "c" and "a" with "bc" do not
        // form the same key.
        const QString key = row.phrase + QChar(0) + row.day;
        const auto it = slotOfKey.constFind(key);
        if (it == slotOfKey.constEnd()) {
            slotOfKey.insert(key, kept.size());
            kept.push_back(row);
        } else if (row.takenAt > kept[*it].takenAt) {
            // Of readings at 08:00 and 12:00 the one at 12:00 stays, whichever came first in the
            // list. At equal times the row seen first stays.
            kept[*it] = row;
        }
    }
    return kept;
}

SnapshotsStore::SnapshotsStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

namespace {

// Collects the distinct sources of a market in ascending order by asking again and again for the
// smallest one above the last. With sources a and b the rounds give a, then b, then NULL, so the
// number of queries grows with the sources and not with the snapshots.
QStringList sourcesOf(SqliteSession &s, const QString &marketCode)
{
    QStringList sources;
    QString last;
    for (;;) {
        const auto result = s.query(QStringLiteral("SELECT min(source) AS source FROM d_b_snapshot_items "
                                                   "WHERE market_code = ? AND source > ?"),
                                    {marketCode, last});
        // MIN over no rows still returns one row, and that row holds NULL. The null cell is
        // therefore the usual end of the loop.
        if (result.rows.empty() || std::holds_alternative<std::monostate>(result.rows[0][0]))
            return sources;
        last = std::get<QString>(fieldFromSql(ValueKind::text, result.rows[0][0]));
        sources << last;
    }
}

// Tells whether the same phrase, market and source already have a newer day than this row. Days
// are compared as text here and in the other snapshot queries, which works for a form whose text
// order is the date order, such as 2024-03-09 before 2024-03-10.
bool hasLaterDay(SqliteSession &s, const DBSnapshotItem &row)
{
    const auto result =
        s.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"d_b_snapshot_items\" WHERE \"phrase\" = ? "
                               "AND \"market_code\" = ? AND \"source\" = ? AND \"day\" > ?)"),
                {row.phrase, row.marketCode, row.source, row.day});
    return !result.rows.empty() && std::get<qint64>(fieldFromSql(ValueKind::integer, result.rows[0][0])) != 0;
}

// The marks of one phrase, market and source from their days alone: the rebuild's rule
// for one group.
QString groupRecencyStatement()
{
    // Counts for each row of the group how many rows have a later day. Days 7, 8 and 9 have 2, 1
    // and 0 later ones and so get the marks 0, 2 and 1. The count reads days and not marks, so
    // marks already changed by the same statement do not disturb it. It relies on one row per day
    // in a group.
    return QStringLiteral(
        "UPDATE \"d_b_snapshot_items\" SET \"recency\" = CASE (SELECT COUNT(*) FROM \"d_b_snapshot_items\" AS later "
        "WHERE later.\"phrase\" = \"d_b_snapshot_items\".\"phrase\" AND later.\"market_code\" = "
        "\"d_b_snapshot_items\".\"market_code\" AND later.\"source\" = \"d_b_snapshot_items\".\"source\" AND "
        "later.\"day\" > \"d_b_snapshot_items\".\"day\") WHEN 0 THEN 1 WHEN 1 THEN 2 ELSE 0 END "
        "WHERE \"phrase\" = ? AND \"market_code\" = ? AND \"source\" = ?");
}

// Tells storeOne whether its caller uses the earlier reading; without that need the query for it
// is spared.
enum class PreviousWanted { no, yes };

// Stores one snapshot and keeps the marks of its phrase, market and source right. A source read
// again on the same day keeps its mark, a day older than the newest has the whole group counted
// anew, and a new newest day shifts the marks by one. It needs a transaction around it, because
// between the shift and the upsert no row of the group is marked 1.
std::optional<PreviousReading> storeOne(SqliteSession &s, const DBSnapshotItem &row,
                                        PreviousWanted wanted = PreviousWanted::yes)
{
    const auto sameDay =
        s.query(QStringLiteral("SELECT \"source\", \"recency\" FROM \"d_b_snapshot_items\" WHERE \"phrase\" = ? AND "
                               "\"market_code\" = ? AND \"day\" = ?"),
                {row.phrase, row.marketCode, row.day});
    // Holds the sources already read for this phrase, market and day, each with its mark. It
    // answers two questions below: whether this is the first reading of the day from any source,
    // and whether this very source is being read again.
    QHash<QString, qint64> recencyOfSource;
    for (const auto &cells : sameDay.rows)
        recencyOfSource.insert(std::get<QString>(fieldFromSql(ValueKind::text, cells[0])),
                               std::get<qint64>(fieldFromSql(ValueKind::integer, cells[1])));

    std::optional<PreviousReading> previous;
    // Only the first reading of a day is set against an earlier one. A second source, or a repeat
    // on the same day, gives no previous reading, and so storeSnapshotRow emits no rank move for
    // it.
    if (recencyOfSource.isEmpty() && wanted == PreviousWanted::yes) {
        // The source is not part of the condition, so the earlier reading may come from another
        // source than the new one. Where several were read on that day, the one taken last is
        // used.
        const auto earlier =
            s.selectRows<DBSnapshotItem>(allOf({columnEquals(QStringLiteral("phrase"), row.phrase),
                                                columnEquals(QStringLiteral("market_code"), row.marketCode),
                                                SqlCondition{QStringLiteral("\"day\" < ?"), {row.day}}}),
                                         QStringLiteral("\"day\" DESC, \"taken_at\" DESC"), 1);
        // A damaged earlier reading gives no rank move; the new reading is stored all the same.
        if (!earlier.empty()) {
            try {
                previous = PreviousReading{earlier[0].day, earlier[0].marketCode, earlier[0].phrase,
                                           convertStoredRow(earlier[0], [](const DBSnapshotItem &row) {
                                               return stringListFromJson(row.ranking);
                                           })};
            } catch (const std::exception &error) {
                logEvent("SnapshotsStore", std::string("no rank move from an unreadable reading: ") + error.what());
            }
        }
    }

    // The mark of a new newest day, and also of the first row a group ever gets: the shift below
    // then finds nothing to change.
    qint64 recency = 1;
    if (const auto it = recencyOfSource.constFind(row.source); it != recencyOfSource.constEnd()) {
        // A repeat replaces the row where it stands. A second reading on the day marked 2 stays at
        // 2, and no other row of the group has to change.
        recency = *it;
    } else if (hasLaterDay(s, row)) {
        // A reading older than the newest stored day (the clock set back, the day's start
        // hour moved): the marks follow the days, not the order of the readings.
        s.upsertRow(snapshotRowWithRecency(row, 0));
        // Runs after the upsert, so that the new row is counted too and its provisional 0 is
        // replaced. With day 10 marked 1 and day 8 marked 2, a reading for day 9 arrives: 10 keeps
        // 1, 9 gets 2 and 8 drops to 0.
        s.execute(groupRecencyStatement(), {row.phrase, row.marketCode, row.source});
        return previous;
    } else {
        // The former second-newest day drops to 0 and the former newest takes 2,
        // in one pass. The source is compared outside the index so that SQLite
        // walks the phrase's own rows by key instead of every recent row of the market.
        s.execute(QStringLiteral("UPDATE \"d_b_snapshot_items\" SET \"recency\" = CASE \"recency\" WHEN 2 THEN 0 "
                                 "ELSE 2 END WHERE \"phrase\" = ? AND \"market_code\" = ? AND +\"source\" = ? AND "
                                 "\"recency\" IN (1, 2);"),
                  {row.phrase, row.marketCode, row.source});
    }
    // Must follow the shift. With days 8 and 9 marked 2 and 1, the shift makes them 0 and 2, and
    // day 10 then enters with 1; stored earlier, day 10 would itself be turned into 2.
    s.upsertRow(snapshotRowWithRecency(row, recency));
    return previous;
}

} // namespace

QCoro::Task<QStringList> SnapshotsStore::snapshotSourcesOf(QString marketCode)
{
    auto pending3 = m_database.run([marketCode](SqliteSession &s) { return sourcesOf(s, marketCode); });
    co_return co_await pending3;
}

QCoro::Task<std::vector<SearchSnapshot>> SnapshotsStore::searchSnapshotsOf(QString phrase, QString marketCode,
                                                                           int count)
{
    auto pending4 = m_database.run([phrase, marketCode, count](SqliteSession &s) {
        std::vector<SearchSnapshot> snapshots;
        const auto sources = sourcesOf(s, marketCode);
        if (sources.isEmpty() || count <= 0)
            return snapshots;
        // With one row per source and day, this limit is enough for the newest days asked for: 7
        // days and 2 sources read up to 14 rows, which cover at least 7 different days if that
        // many are stored.
        const auto rows = s.selectRows<DBSnapshotItem>(allOf({columnEquals(QStringLiteral("phrase"), phrase),
                                                              columnEquals(QStringLiteral("market_code"), marketCode)}),
                                                       QStringLiteral("\"day\" DESC"), qint64(count) * sources.size());
        auto kept = latestSnapshotPerPhraseDay(rows);
        std::stable_sort(kept.begin(), kept.end(),
                         [](const DBSnapshotItem &a, const DBSnapshotItem &b) { return a.day > b.day; });
        // A damaged reading uses up its place: when 7 days are asked for and one does not convert,
        // 6 come back and no older day is fetched instead.
        for (size_t i = 0; i < kept.size() && i < size_t(count); ++i) {
            // One damaged reading costs its own day, not the phrase's whole history.
            try {
                snapshots.push_back(convertStoredRow(kept[i], snapshotFromRow));
            } catch (const std::exception &error) {
                logEvent("SnapshotsStore", std::string("skipped an unreadable reading: ") + error.what());
            }
        }
        return snapshots;
    });
    co_return co_await pending4;
}

QCoro::Task<std::optional<PreviousReading>> SnapshotsStore::storeSnapshotRow(DBSnapshotItem row)
{
    auto pending5 = m_database.run([row](SqliteSession &s) { return s.transaction([&] { return storeOne(s, row); }); });
    const std::optional<PreviousReading> previous = co_await pending5;
    // Emitted directly and not queued, unlike keywordsChanged. Slots connected directly run before
    // the awaiting caller goes on, and they hear of the stored row before its rank move.
    emit snapshotStored(row);
    if (previous)
        emit rankMoved(row, *previous);
    co_return previous;
}

QCoro::Task<void> SnapshotsStore::storeSnapshotRows(std::vector<DBSnapshotItem> rows)
{
    if (rows.empty())
        co_return;
    // One transaction covers the batch, so a row that fails undoes those before it. The rows may
    // come in any order of days, as storeOne also places a day older than the newest. Neither
    // snapshotStored nor rankMoved is emitted for them.
    auto pending6 = m_database.run([rows](SqliteSession &s) {
        s.transaction([&] {
            // Nobody hears of the batch's rank moves: the earlier readings are not read.
            for (const auto &row : rows)
                storeOne(s, row, PreviousWanted::no);
        });
    });
    co_await pending6;
}

namespace {

// The day decides, and the time counts only within one day, because the two need not agree: when
// the day starts at a later hour, a reading taken at 01:00 on the 10th can belong to day 9. Two
// equal readings give false, so a search that keeps the best so far stays with the first.
bool takenLater(const QString &day, const QDateTime &takenAt, const QString &otherDay, const QDateTime &otherTakenAt)
{
    return day != otherDay ? day > otherDay : takenAt > otherTakenAt;
}

// Gives "?, ?, ?" for 3, to be filled with bound values. A count of 0 gives an empty text and
// would leave an IN list with nothing in it, so the callers return early when a list is empty.
QString questionMarks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Over a newest reading whose ranking does not read: the key's newest reading that
// reads, and the one before it that reads, from the readings the sources keep.
void takeReadableInstead(SqliteSession &s, const DBSnapshotItem &broken, const QStringList &sources,
                         LatestSnapshotRows &read)
{
    // The failed reading is reported here, and the loop below recognises it by its day and source,
    // so that it is not listed twice.
    read.unreadable.push_back(UnreadReading{broken.phrase, broken.marketCode, broken.day});
    logEvent("Snapshots",
             QStringLiteral("left out the reading of \"%1\" in %2 on %3: its ranking is not a list of texts")
                 .arg(broken.phrase, broken.marketCode, broken.day)
                 .toStdString());
    // Loads the key's rows without a limit, because it is not known how many unreadable ones come
    // before two that read.
    const auto rows =
        s.selectRows<DBSnapshotItem>(allOf({columnEquals(QStringLiteral("phrase"), broken.phrase),
                                            columnEquals(QStringLiteral("market_code"), broken.marketCode),
                                            columnIn(QStringLiteral("source"), sources)}),
                                     QStringLiteral("\"day\" DESC, \"taken_at\" DESC"));
    std::optional<DBSnapshotItem> newest;
    for (const DBSnapshotItem &row : rows) {
        if (!readsAsTextList(row.ranking)) {
            // Told of when newer than the reading shown; an older one is passed over.
            if (!newest && (row.day != broken.day || row.source != broken.source))
                read.unreadable.push_back(UnreadReading{row.phrase, row.marketCode, row.day});
            continue;
        }
        // Rows come newest first. A readable row of the same day as the chosen one takes neither
        // branch, since the reading before must be from an earlier day. With day 10 unreadable,
        // day 9 readable from two sources and day 8 readable, the latest is the 9 taken last and
        // the previous is 8.
        if (!newest) {
            newest = row;
        } else if (row.day < newest->day) {
            read.previous.push_back(EarlierSnapshotRow{row.day, row.marketCode, row.phrase, row.ranking, row.takenAt});
            break;
        }
    }
    // A key without any readable row appears only in the list of unreadable ones.
    if (newest)
        read.latest.push_back(*newest);
}

// Finds for each phrase and market the newest reading over all sources, and the newest one from an
// earlier day. The rows marked 1 and 2 of each source are enough for both: if one source has days
// 10 and 7 and another 9 and 8, the latest is 10 and the one before it is 9, which is marked 1 in
// its own source.
LatestSnapshotRows readLatestRows(SqliteSession &s, const QList<QStringList> &batches, const QStringList &markets)
{
    LatestSnapshotRows read;
    // The sources of all markets are joined in one list for both statements. A source that one of
    // the markets does not have simply matches no row there.
    QStringList sources;
    for (const QString &market : markets)
        for (const QString &source : sourcesOf(s, market))
            if (!sources.contains(source))
                sources << source;
    if (sources.isEmpty())
        return read;

    // Grouped here, not in SQL: every source's newest row of a key may be the latest or
    // the reading before it.
    QHash<QString, std::vector<DBSnapshotItem>> newestOfKey;
    QHash<QString, std::vector<EarlierSnapshotRow>> earlierOfKey;
    // A QHash has no fixed order, so the keys are listed as they are first met and the result
    // follows that list.
    QStringList keyOrder;
    const auto takeNewest = [&](DBSnapshotItem row) {
        const QString key = row.phrase + QChar(0) + row.marketCode;
        if (!newestOfKey.contains(key))
            keyOrder << key;
        newestOfKey[key].push_back(std::move(row));
    };
    // The cell numbers follow the column list of earlierSql, and the two have to change together.
    const auto takeEarlier = [&](const StatementRow &cells) {
        EarlierSnapshotRow row;
        row.phrase = std::get<QString>(cells.field(0, ValueKind::text));
        row.marketCode = std::get<QString>(cells.field(1, ValueKind::text));
        row.day = std::get<QString>(cells.field(2, ValueKind::text));
        row.takenAt = std::get<QDateTime>(cells.field(3, ValueKind::dateTime));
        row.ranking = std::get<QString>(cells.field(4, ValueKind::text));
        earlierOfKey[row.phrase + QChar(0) + row.marketCode].push_back(std::move(row));
    };
    const QString newestSql = QStringLiteral("SELECT * FROM \"d_b_snapshot_items\" WHERE \"market_code\" IN (%1) AND "
                                             "\"source\" IN (%2) AND \"recency\" = 1")
                                  .arg(questionMarks(markets.size()), questionMarks(sources.size()));
    const QString earlierSql =
        QStringLiteral("SELECT \"phrase\", \"market_code\", \"day\", \"taken_at\", \"ranking\" FROM "
                       "\"d_b_snapshot_items\" WHERE \"market_code\" IN (%1) AND \"source\" IN (%2) AND "
                       "\"recency\" = 2")
            .arg(questionMarks(markets.size()), questionMarks(sources.size()));
    // Markets first and then sources, as their marks stand in both statements, so one list of
    // values serves both.
    std::vector<SqlValue> marketsAndSources;
    for (const QStringList *list : std::initializer_list<const QStringList *>{&markets, &sources})
        for (const QString &value : *list)
            marketsAndSources.push_back(value);

    if (batches.size() > 1) {
        // Each query of a batch of phrases walks every newest reading of the markets, so
        // for more phrases than one batch holds a single walk that keeps theirs is cheaper.
        // The keys keep the order the batches would give them.
        QHash<QByteArray, int> batchOfPhrase;
        // The phrases are kept as UTF-8 bytes, so a row's phrase can be looked up before the row
        // is decoded. In a walk over whole markets, a row nobody asked for costs one lookup.
        for (int batch = 0; batch < int(batches.size()); ++batch)
            for (const QString &phrase : batches[batch])
                batchOfPhrase.insert(phrase.toUtf8(), batch);
        QHash<QString, int> batchOfKey;
        std::optional<StatementRowReader<DBSnapshotItem>> reader;
        int phraseColumn = -1;
        s.forEachRow(newestSql, marketsAndSources, [&](const StatementRow &cells) {
            // SELECT * leaves the order of the columns to the table, so the phrase's position is
            // found by name at the first row and kept for the others. The reader is set up once in
            // the same way.
            if (!reader) {
                reader.emplace(cells);
                for (int i = 0; i < cells.columnCount(); ++i)
                    if (cells.columnName(i) == QLatin1String("phrase"))
                        phraseColumn = i;
            }
            const auto batch = batchOfPhrase.constFind(cells.textBytes(phraseColumn).toByteArray());
            if (batch == batchOfPhrase.constEnd())
                return;
            DBSnapshotItem row = reader->read(cells);
            batchOfKey.insert(row.phrase + QChar(0) + row.marketCode, *batch);
            takeNewest(std::move(row));
        });
        // The stable sort groups the keys by batch and leaves those of one batch in the order in
        // which the walk met them.
        std::stable_sort(keyOrder.begin(), keyOrder.end(),
                         [&](const QString &a, const QString &b) { return batchOfKey.value(a) < batchOfKey.value(b); });
        // In this statement the phrase is cell 0, as its columns are named one by one.
        s.forEachRow(earlierSql, marketsAndSources, [&](const StatementRow &cells) {
            if (batchOfPhrase.contains(cells.textBytes(0).toByteArray()))
                takeEarlier(cells);
        });
    } else {
        for (const QStringList &batch : batches) {
            // The condition is appended to the end of either statement, so its phrases are bound
            // after the markets and sources.
            const QString phraseIn = QStringLiteral(" AND \"phrase\" IN (%1)").arg(questionMarks(batch.size()));
            std::vector<SqlValue> params = marketsAndSources;
            for (const QString &phrase : batch)
                params.push_back(phrase);
            for (DBSnapshotItem &row : s.queryRows<DBSnapshotItem>(newestSql + phraseIn, params))
                takeNewest(std::move(row));
            s.forEachRow(earlierSql + phraseIn, params, takeEarlier);
        }
    }
    for (const QString &key : std::as_const(keyOrder)) {
        const std::vector<DBSnapshotItem> &rows = newestOfKey[key];
        // Picks the newest of the rows marked 1, of which each source brings at most one per key.
        // The others remain candidates for the reading before it.
        size_t latest = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            if (takenLater(rows[i].day, rows[i].takenAt, rows[latest].day, rows[latest].takenAt))
                latest = i;
        const DBSnapshotItem &newest = rows[latest];
        // Only a key whose newest ranking does not read takes the slower way, which loads all its
        // rows and adds its own entries to the result.
        if (!readsAsTextList(newest.ranking)) {
            takeReadableInstead(s, newest, sources, read);
            continue;
        }
        std::optional<EarlierSnapshotRow> before;
        // A candidate must be from a strictly earlier day, so two sources read on day 10 do not
        // become each other's previous reading. Among those that pass, the newest by day and then
        // by time stays.
        const auto consider = [&](const EarlierSnapshotRow &candidate) {
            if (candidate.day < newest.day &&
                (!before || takenLater(candidate.day, candidate.takenAt, before->day, before->takenAt)))
                before = candidate;
        };
        for (size_t i = 0; i < rows.size(); ++i)
            if (i != latest)
                consider(EarlierSnapshotRow{rows[i].day, rows[i].marketCode, rows[i].phrase, rows[i].ranking,
                                            rows[i].takenAt});
        for (const EarlierSnapshotRow &candidate : earlierOfKey.value(key))
            consider(candidate);
        read.latest.push_back(newest);
        if (before)
            read.previous.push_back(*before);
    }
    return read;
}

} // namespace

QCoro::Task<LatestSnapshotRows> SnapshotsStore::latestSnapshotRows(QStringList phrases, QStringList marketCodes)
{
    // Repeated phrases and markets are dropped first, so no key is asked for twice. If either list
    // is empty, the result is empty and the database is not touched.
    const auto batches = keyBatches(distinctKeys(phrases));
    const QStringList markets = distinctKeys(marketCodes);
    if (batches.isEmpty() || markets.isEmpty())
        co_return LatestSnapshotRows{};
    auto reading = m_database.run([batches, markets](SqliteSession &s) {
        // The sources and both sets of marked rows are read in one transaction. Otherwise a
        // snapshot stored between two of the queries could shift the marks, and a key's newest and
        // earlier rows would come from different states of the table.
        return s.transaction([&] { return readLatestRows(s, batches, markets); });
    });
    co_await QFuture<void>(reading); // taken below, not copied (see loadAppKeywords)
    co_return reading.takeResult();
}

namespace {

// Converts the whole row just to learn whether that throws. takeDecodable asks this of the row it
// wants to give as the latest.
bool decodesWhole(const DBSnapshotItem &row)
{
    try {
        snapshotFromRow(row);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The lighter test, for the reading before the latest: it looks at the ranking alone, so a row
// with damage elsewhere can still serve as the previous one.
bool rankingDecodes(const DBSnapshotItem &row)
{
    try {
        stringListFromJson(row.ranking);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Every reading of the key is decoded here: only keys whose newest readings failed come,
// so these are few.
void takeDecodable(SqliteSession &s, const QString &phrase, const QString &marketCode, const QStringList &sources,
                   LatestSnapshotRows &read)
{
    const auto rows = s.selectRows<DBSnapshotItem>(
        allOf({columnEquals(QStringLiteral("phrase"), phrase), columnEquals(QStringLiteral("market_code"), marketCode),
               columnIn(QStringLiteral("source"), sources)}),
        QStringLiteral("\"day\" DESC, \"taken_at\" DESC"));
    std::optional<DBSnapshotItem> newest;
    for (const DBSnapshotItem &row : rows) {
        // Once the latest is found, other rows of its day are passed over without a test and
        // without a report, as the previous reading has to be from an earlier day.
        if (newest && row.day >= newest->day)
            continue;
        // Rows that fail are reported both before and after the latest is found. With day 10
        // damaged, 9 whole, 8 with a damaged ranking and 7 good, the unreadable ones are 10 and 8,
        // the latest is 9 and the previous is 7.
        if (!(newest ? rankingDecodes(row) : decodesWhole(row))) {
            read.unreadable.push_back(UnreadReading{row.phrase, row.marketCode, row.day});
            continue;
        }
        if (newest) {
            read.previous.push_back(EarlierSnapshotRow{row.day, row.marketCode, row.phrase, row.ranking, row.takenAt});
            break;
        }
        newest = row;
    }
    if (newest)
        read.latest.push_back(*newest);
}

} // namespace

QCoro::Task<LatestSnapshotRows> SnapshotsStore::decodableSnapshotRows(std::vector<UnreadReading> keys,
                                                                      QStringList marketCodes)
{
    auto reading = m_database.run([keys, marketCodes](SqliteSession &s) {
        return s.transaction([&] {
            LatestSnapshotRows read;
            QSet<QString> done;
            for (const UnreadReading &key : keys) {
                // The day of a key plays no part: a phrase and market reported for several days is
                // searched once, over all its days. Keys of markets that were not asked for are
                // skipped.
                if (!marketCodes.contains(key.marketCode) || done.contains(key.phrase + QChar(0) + key.marketCode))
                    continue;
                done.insert(key.phrase + QChar(0) + key.marketCode);
                const QStringList sources = sourcesOf(s, key.marketCode);
                if (!sources.isEmpty())
                    takeDecodable(s, key.phrase, key.marketCode, sources, read);
            }
            return read;
        });
    });
    co_await QFuture<void>(reading);
    co_return reading.takeResult();
}

QCoro::Task<std::vector<SnapshotKey>> SnapshotsStore::snapshotKeysOfDay(QString day)
{
    auto reading = m_database.run([day](SqliteSession &s) {
        std::vector<SnapshotKey> keys;
        // The ranking is left out, so the keys of a day can be listed without loading or decoding
        // it. A phrase read from two sources that day gives two entries.
        const auto result = s.query(QStringLiteral("SELECT \"phrase\", \"market_code\", \"source\", \"taken_at\" FROM "
                                                   "\"d_b_snapshot_items\" WHERE \"day\" = ?"),
                                    {day});
        for (const auto &cells : result.rows)
            keys.push_back(SnapshotKey{std::get<QString>(fieldFromSql(ValueKind::text, cells[0])),
                                       std::get<QString>(fieldFromSql(ValueKind::text, cells[1])),
                                       std::get<QString>(fieldFromSql(ValueKind::text, cells[2])),
                                       std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, cells[3]))});
        return keys;
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<DBSnapshotItem>> SnapshotsStore::recentSnapshotRows(QStringList phrases, QString marketCode,
                                                                            QString source)
{
    const auto batches = keyBatches(distinctKeys(phrases));
    if (batches.isEmpty())
        co_return {};
    // Gives the rows marked 1 and 2 of one source, which is at most two per phrase: 50 phrases
    // give up to 100 rows. No order is asked of SQLite, so a caller tells the newer row by its day
    // or mark and not by its place.
    auto pending7 = m_database.run([batches, marketCode, source](SqliteSession &s) {
        std::vector<DBSnapshotItem> rows;
        for (const auto &batch : batches) {
            auto part = s.selectRows<DBSnapshotItem>(allOf({columnEquals(QStringLiteral("market_code"), marketCode),
                                                            columnEquals(QStringLiteral("source"), source),
                                                            SqlCondition{QStringLiteral("\"recency\" IN (1, 2)"), {}},
                                                            columnIn(QStringLiteral("phrase"), batch)}));
            rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return rows;
    });
    co_return co_await pending7;
}

// ---- listings ----

QCoro::Task<std::vector<DayReadingRow>> SnapshotsStore::rankingsOnDays(QStringList phrases, QStringList marketCodes,
                                                                       QStringList days)
{
    const auto batches = keyBatches(distinctKeys(phrases));
    const QStringList markets = distinctKeys(marketCodes);
    const QStringList dayKeys = distinctKeys(days);
    if (batches.isEmpty() || markets.isEmpty() || dayKeys.isEmpty())
        co_return std::vector<DayReadingRow>{};
    auto reading = m_database.run([batches, markets, dayKeys](SqliteSession &s) {
        // One transaction around all batches, so that they show the same state of the table.
        return s.transaction([&] {
            std::vector<DayReadingRow> rows;
            for (const QStringList &batch : batches) {
                std::vector<SqlValue> params;
                // The values go in as markets, days, phrases, which is the order of %1, %2 and %3
                // in the statement.
                for (const QStringList *list : std::initializer_list<const QStringList *>{&markets, &dayKeys, &batch})
                    for (const QString &value : *list)
                        params.push_back(value);
                // The source is neither a condition nor a column here. A phrase and market read
                // from several sources on one day therefore gives several rows, and their takenAt
                // is what tells them apart.
                const auto found = s.query(
                    QStringLiteral("SELECT \"phrase\", \"market_code\", \"day\", \"ranking\", \"taken_at\" FROM "
                                   "\"d_b_snapshot_items\" WHERE \"market_code\" IN (%1) AND \"day\" IN (%2) AND "
                                   "\"phrase\" IN (%3)")
                        .arg(questionMarks(markets.size()), questionMarks(dayKeys.size()), questionMarks(batch.size())),
                    params);
                for (const auto &cells : found.rows) {
                    DayReadingRow row;
                    row.phrase = std::get<QString>(fieldFromSql(ValueKind::text, cells[0]));
                    row.marketCode = std::get<QString>(fieldFromSql(ValueKind::text, cells[1]));
                    row.day = std::get<QString>(fieldFromSql(ValueKind::text, cells[2]));
                    row.ranking = std::get<QString>(fieldFromSql(ValueKind::text, cells[3]));
                    row.takenAt = std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, cells[4]));
                    rows.push_back(std::move(row));
                }
            }
            return rows;
        });
    });
    co_return co_await reading;
}

QCoro::Task<QHash<QString, QString>> SnapshotsStore::firstReadingDays(QStringList phrases, QStringList marketCodes)
{
    const auto batches = keyBatches(distinctKeys(phrases));
    const QStringList markets = distinctKeys(marketCodes);
    if (batches.isEmpty() || markets.isEmpty())
        co_return QHash<QString, QString>{};
    auto reading = m_database.run([batches, markets](SqliteSession &s) {
        return s.transaction([&] {
            QHash<QString, QString> days;
            for (const QStringList &batch : batches) {
                std::vector<SqlValue> params;
                for (const QStringList *list : std::initializer_list<const QStringList *>{&markets, &batch})
                    for (const QString &value : *list)
                        params.push_back(value);
                // The earliest day is found by text order. A phrase and market without snapshots
                // form no group, so they are missing from the result instead of having an empty
                // day.
                const auto found = s.query(
                    QStringLiteral("SELECT \"phrase\", \"market_code\", MIN(\"day\") FROM \"d_b_snapshot_items\" "
                                   "WHERE \"market_code\" IN (%1) AND \"phrase\" IN (%2) GROUP BY \"phrase\", "
                                   "\"market_code\"")
                        .arg(questionMarks(markets.size()), questionMarks(batch.size())),
                    params);
                // The key is the phrase, a bar and the market, as in chess|us. Each phrase is in
                // one batch only, so no batch overwrites an entry of another.
                for (const auto &cells : found.rows)
                    days.insert(std::get<QString>(fieldFromSql(ValueKind::text, cells[0])) + QLatin1Char('|') +
                                    std::get<QString>(fieldFromSql(ValueKind::text, cells[1])),
                                std::get<QString>(fieldFromSql(ValueKind::text, cells[2])));
            }
            return days;
        });
    });
    co_return co_await reading;
}

ListingsStore::ListingsStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

std::optional<StoreListing> readListingForMarket(SqliteSession &s, const QString &appId, const QString &marketCode)
{
    const auto row =
        s.selectOne<DBListingItem>(allOf({columnEquals(QStringLiteral("app_id"), appId),
                                          columnEquals(QStringLiteral("listing"), listingKeyOfMarket(marketCode))}));
    if (!row)
        return std::nullopt;
    // The row is found by its listing key and not by the market code, so the market asked for is
    // passed on to the conversion.
    return storeListingFromRow(*row, marketCode);
}

QCoro::Task<std::optional<StoreListing>> ListingsStore::findListingForMarket(QString appId, QString marketCode)
{
    auto pending8 =
        m_database.run([appId, marketCode](SqliteSession &s) { return readListingForMarket(s, appId, marketCode); });
    co_return co_await pending8;
}

QCoro::Task<void> ListingsStore::saveListing(StoreListing listing)
{
    // A listing is saved whole: a change that clears where its keywords came from clears it
    // in the file too.
    const auto row = storeListingToRow(listing);
    auto pending9 = m_database.run([row](SqliteSession &s) { s.replaceRow(row); });
    co_await pending9;
    // Reached only when the write succeeded, as a failure is thrown from the await. The signal is
    // emitted directly, so directly connected slots run before the caller goes on.
    emit listingSaved(listing);
}

QCoro::Task<std::vector<DBListingItem>> ListingsStore::selectAppListingRows(QString appId)
{
    auto reading = m_database.run([appId](SqliteSession &s) {
        return s.selectRows<DBListingItem>(columnEquals(QStringLiteral("app_id"), appId),
                                           QStringLiteral("\"listing\" ASC"));
    });
    co_return co_await reading;
}

// ---- numbers ----

NumbersStore::NumbersStore(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database) {}

QHash<QString, std::vector<FormulaResult>> readFormulaResultsByPhraseMarket(SqliteSession &s, const QString &appId,
                                                                            const QStringList &phrases,
                                                                            const QStringList &marketCodes)
{
    // The phrases are split into batches, while the whole list of markets is repeated in the query
    // of each batch.
    const auto markets = distinctKeys(marketCodes);
    QHash<QString, std::vector<FormulaResult>> byKey;
    for (const auto &batch : keyBatches(distinctKeys(phrases))) {
        const auto rows = s.selectRows<DBFormulaResultItem>(
            allOf({columnEquals(QStringLiteral("app_id"), appId), columnIn(QStringLiteral("phrase"), batch),
                   columnIn(QStringLiteral("market_code"), markets)}));
        // A phrase and market without results get no entry. No order is asked for, so the place of
        // a result in its list means nothing.
        for (const auto &row : rows)
            byKey[phraseMarketKey(row.phrase, row.marketCode)].push_back(convertStoredRow(row, formulaResultFromRow));
    }
    return byKey;
}

QHash<QString, std::vector<PhraseNumber>> readPhraseNumbersByPhraseMarket(SqliteSession &s, const QStringList &phrases,
                                                                          const QStringList &marketCodes)
{
    const auto markets = distinctKeys(marketCodes);
    QHash<QString, std::vector<PhraseNumber>> byKey;
    // A huge import's numbers are mostly of one source, day and market: those texts are held
    // once for all of them, and each phrase in the caller's string, not in one read per number.
    SharedTexts texts;
    for (const auto &batch : keyBatches(distinctKeys(phrases))) {
        const auto rows = s.selectRows<DBPhraseNumberItem>(
            allOf({columnIn(QStringLiteral("phrase"), batch), columnIn(QStringLiteral("market_code"), markets)}));
        // Holds the caller's own strings of this batch. Each number read brings a fresh copy of
        // its phrase, and swapping it for the equal string found here frees that copy: 12 numbers
        // of one phrase then share one text.
        const QSet<QString> asked(batch.begin(), batch.end());
        for (const auto &row : rows) {
            PhraseNumber number = phraseNumberFromRow(row);
            texts.share(number.source);
            texts.share(number.marketCode);
            texts.share(number.day);
            // A phrase that is not found in the set keeps the text read from its row.
            if (const auto phrase = asked.constFind(number.phrase); phrase != asked.constEnd())
                number.phrase = *phrase;
            byKey[phraseMarketKey(number.phrase, number.marketCode)].push_back(std::move(number));
        }
    }
    return byKey;
}

QCoro::Task<QHash<QString, std::vector<FormulaResult>>>
NumbersStore::formulaResultsByPhraseMarket(QString appId, QStringList phrases, QStringList marketCodes)
{
    auto pending10 = m_database.run([appId, phrases, marketCodes](SqliteSession &s) {
        return readFormulaResultsByPhraseMarket(s, appId, phrases, marketCodes);
    });
    co_return co_await pending10;
}

QCoro::Task<QHash<QString, std::vector<PhraseNumber>>>
NumbersStore::phraseNumbersByPhraseMarket(QStringList phrases, QStringList marketCodes)
{
    auto pending11 = m_database.run(
        [phrases, marketCodes](SqliteSession &s) { return readPhraseNumbersByPhraseMarket(s, phrases, marketCodes); });
    co_return co_await pending11;
}

QCoro::Task<QSet<QString>> NumbersStore::phraseMarketKeysWithNumbers(QString source, QString firstDay)
{
    auto pending12 = m_database.run([source, firstDay](SqliteSession &s) {
        QSet<QString> keys;
        // The first day itself is included. Numbers of several days for the same phrase and market
        // fall together into one key of the set.
        const auto result = s.query(QStringLiteral("SELECT \"phrase\", \"market_code\" FROM "
                                                   "\"d_b_phrase_number_items\" WHERE \"source\" = ? AND \"day\" >= ?"),
                                    {source, firstDay});
        for (const auto &cells : result.rows)
            keys.insert(phraseMarketKey(std::get<QString>(fieldFromSql(ValueKind::text, cells[0])),
                                        std::get<QString>(fieldFromSql(ValueKind::text, cells[1]))));
        return keys;
    });
    co_return co_await pending12;
}

QCoro::Task<std::vector<FormulaResult>> NumbersStore::formulaResultsOf(QString module, QString version, QString appId)
{
    auto pending13 = m_database.run([module, version, appId](SqliteSession &s) {
        std::vector<FormulaResult> results;
        for (const auto &row : s.selectRows<DBFormulaResultItem>(allOf(
                 {columnEquals(QStringLiteral("module"), module), columnEquals(QStringLiteral("version"), version),
                  columnEquals(QStringLiteral("app_id"), appId)})))
            results.push_back(convertStoredRow(row, formulaResultFromRow));
        return results;
    });
    co_return co_await pending13;
}

QCoro::Task<void> NumbersStore::saveFormulaResults(std::vector<FormulaResult> results)
{
    if (results.empty())
        co_return;
    std::vector<DBFormulaResultItem> rows;
    for (const auto &result : results)
        rows.push_back(formulaResultToRow(result));
    // All results are written in one transaction, so a failure leaves none of them stored, and
    // listeners told by numbersChanged read a complete set.
    auto pending14 = m_database.run([rows](SqliteSession &s) {
        s.transaction([&] {
            for (const auto &row : rows)
                s.upsertRow(row);
        });
    });
    co_await pending14;
    QMetaObject::invokeMethod(
        this, [this]() { emit numbersChanged(); }, Qt::QueuedConnection);
}

// savePhraseNumbers emits nothing, so a caller that saves numbers in several parts can call this
// once after the last one. The signal is queued, as it is after saveFormulaResults.
void NumbersStore::announceNumbersChanged()
{
    QMetaObject::invokeMethod(
        this, [this]() { emit numbersChanged(); }, Qt::QueuedConnection);
}

QCoro::Task<void> NumbersStore::savePhraseNumbers(std::vector<PhraseNumber> numbers)
{
    if (numbers.empty())
        co_return;
    std::vector<DBPhraseNumberItem> rows;
    // The rows are built before the database is involved, so a number whose conversion throws ends
    // the call with nothing written.
    for (const auto &number : numbers)
        rows.push_back(phraseNumberToRow(number));
    auto pending15 = m_database.run([rows](SqliteSession &s) {
        s.transaction([&] {
            for (const auto &row : rows)
                s.upsertRow(row);
        });
    });
    co_await pending15;
}

} // namespace quorvel
