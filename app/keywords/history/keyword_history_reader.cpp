#include "app/keywords/history/keyword_history_reader.h"

#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/db/statement_row.h"
#include "app/core/util/freed_memory.h"
#include "app/keywords/history/ranking_place.h"
#include "platform/diagnostics/log.h"

#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>

namespace quorvel {

QStringList historyDayKeys(const QString &today, int count)
{
    QStringList days;
    for (int back = count - 1; back >= 0; --back)
        days << dayMinusDays(today, back);
    return days;
}

namespace {

// One statement's share of the read: a market and at most 400 of its phrases, with the
// keywords each phrase stands for.
struct HistoryPage
{
    QString marketCode;
    QStringList phrases;
    std::vector<QStringList> keywordIds; // per phrase
};

// The mapping the pages read the file through, the one the connection had before, and the
// rows' bytes read through it since it was set.
struct HistoryMapping
{
    qint64 window = 0;
    qint64 before = 0;
    bool mapped = false;
    qint64 bytesRead = 0;
};

// What the pages build on the database worker; only that thread touches it until the
// last page hands it over.
struct HistoryBuild
{
    HistoryMapping mapping;
    QByteArray storeId;
    QStringList dayKeys;
    QHash<QByteArray, int> dayIndex;
    std::vector<DayNumber> dayNumbers;
    std::vector<bool> dayUsed;
    KeywordPlaces places;
    QStringList leftOut; // log lines
};

std::vector<HistoryPage> historyPages(const std::vector<TrackedKeyword> &keywords)
{
    QStringList markets;
    QHash<QString, QHash<QString, QStringList>> idsOfPhrase; // market, phrase
    QHash<QString, QStringList> phrasesOfMarket;
    for (const TrackedKeyword &keyword : keywords) {
        if (!idsOfPhrase.contains(keyword.marketCode))
            markets << keyword.marketCode;
        QStringList &ids = idsOfPhrase[keyword.marketCode][keyword.phrase];
        if (ids.isEmpty())
            phrasesOfMarket[keyword.marketCode] << keyword.phrase;
        ids << keyword.uid;
    }
    std::vector<HistoryPage> pages;
    for (const QString &market : std::as_const(markets)) {
        const QHash<QString, QStringList> &ids = idsOfPhrase[market];
        for (const QStringList &batch : keyBatches(phrasesOfMarket.value(market))) {
            HistoryPage page{market, batch, {}};
            for (const QString &phrase : batch)
                page.keywordIds.push_back(ids.value(phrase));
            pages.push_back(std::move(page));
        }
    }
    return pages;
}

QString pageStatement(qsizetype days, qsizetype phrases)
{
    const auto marks = [](qsizetype count) {
        QStringList list;
        for (qsizetype i = 0; i < count; ++i)
            list << QStringLiteral("?");
        return list.join(QLatin1Char(','));
    };
    return QStringLiteral("SELECT \"phrase\", \"day\", \"ranking\", \"taken_at\" FROM \"d_b_snapshot_items\" WHERE "
                          "\"market_code\" = ? AND \"day\" IN (%1) AND \"phrase\" IN (%2)")
        .arg(marks(days), marks(phrases));
}

qint64 takenAtOf(const StatementRow &row, int column)
{
    const SqlValue cell = row.cell(column);
    if (const auto *seconds = std::get_if<qint64>(&cell))
        return *seconds;
    return std::get<QDateTime>(fieldFromSql(ValueKind::dateTime, cell)).toSecsSinceEpoch();
}

// Reads one page: of each phrase and day the reading taken last (the first read on equal
// times), its ranking looked into as SQLite holds it, into the build.
void readPage(SqliteSession &session, const HistoryPage &page, HistoryBuild &build)
{
    struct Kept
    {
        bool seen = false;
        qint64 takenAt = 0;
        RankingPlace place;
    };
    const qsizetype dayCount = build.dayKeys.size();
    std::vector<Kept> kept(size_t(page.phrases.size() * dayCount));
    QHash<QByteArray, int> phraseIndex;
    for (qsizetype p = 0; p < page.phrases.size(); ++p)
        phraseIndex.insert(page.phrases[p].toUtf8(), int(p));
    std::vector<SqlValue> params{page.marketCode};
    for (const QString &day : std::as_const(build.dayKeys))
        params.push_back(day);
    for (const QString &phrase : page.phrases)
        params.push_back(phrase);
    session.forEachRow(pageStatement(dayCount, page.phrases.size()), params, [&](const StatementRow &row) {
        const QByteArrayView phrase = row.textBytes(0);
        const QByteArrayView day = row.textBytes(1);
        build.mapping.bytesRead += phrase.size() + day.size();
        const int p = phraseIndex.value(QByteArray::fromRawData(phrase.data(), phrase.size()), -1);
        const int d = build.dayIndex.value(QByteArray::fromRawData(day.data(), day.size()), -1);
        if (p < 0 || d < 0)
            return;
        Kept &slot = kept[size_t(p * dayCount + d)];
        const qint64 takenAt = takenAtOf(row, 3);
        if (slot.seen && takenAt <= slot.takenAt)
            return;
        const QByteArrayView ranking = row.textBytes(2);
        build.mapping.bytesRead += ranking.size();
        slot = Kept{true, takenAt, placeInRanking(ranking, build.storeId)};
    });
    std::vector<DayPlaces *> targets; // the phrase's keywords, found once per phrase
    for (qsizetype p = 0; p < page.phrases.size(); ++p) {
        targets.clear();
        for (qsizetype d = 0; d < dayCount; ++d) {
            const Kept &slot = kept[size_t(p * dayCount + d)];
            if (!slot.seen)
                continue;
            if (!slot.place.readable) {
                build.leftOut << QStringLiteral("left out the reading of \"%1\" in %2 on %3: its ranking is not a "
                                                "JSON list of texts")
                                     .arg(page.phrases[p], page.marketCode, build.dayKeys[d]);
                continue;
            }
            if (targets.empty())
                for (const QString &id : page.keywordIds[size_t(p)]) {
                    DayPlaces &places = build.places[id];
                    places.reserve(dayCount);
                    targets.push_back(&places);
                }
            for (DayPlaces *places : targets)
                places->set(build.dayNumbers[size_t(d)], slot.place.rank);
            build.dayUsed[size_t(d)] = true;
        }
    }
}

qint64 pragmaNumber(SqliteSession &session, const QString &pragma)
{
    const ResultSet result = session.query(QStringLiteral("PRAGMA %1").arg(pragma));
    if (result.rows.empty() || result.rows[0].empty())
        return 0;
    const auto *number = std::get_if<qint64>(&result.rows[0][0]);
    return number ? *number : 0;
}

// The pages read the file mapped: SQLite then hands the rankings out of the mapping rather
// than copying each page into its cache first.
HistoryMapping fileMapping(SqliteSession &session)
{
    const qint64 before = pragmaNumber(session, QStringLiteral("mmap_size"));
    const qint64 fileBytes =
        pragmaNumber(session, QStringLiteral("page_count")) * pragmaNumber(session, QStringLiteral("page_size"));
    return HistoryMapping{std::max(fileBytes, before), before};
}

void setMapping(SqliteSession &session, qint64 bytes)
{
    session.execute(QStringLiteral("PRAGMA mmap_size = %1").arg(bytes));
}

void releaseMapping(SqliteSession &session, HistoryBuild &build)
{
    if (!build.mapping.mapped)
        return;
    build.mapping.mapped = false;
    setMapping(session, build.mapping.before);
}

// The pages through a bounded window of mapping: the file's pages a read touches count as
// the process's memory while they stay mapped, and a whole history's reads touch most of a
// large file; so the mapping is let go once the pages read through it pass the budget, and
// set again for the next. Pages read through one mapping share the file's pages a day's
// readings lie on, which one mapping per page would fault in again each time.
void readPageMapped(SqliteSession &session, const HistoryPage &page, HistoryBuild &build)
{
    HistoryMapping &mapping = build.mapping;
    if (mapping.window <= mapping.before) {
        readPage(session, page, build);
        return;
    }
    if (!mapping.mapped) {
        setMapping(session, mapping.window);
        mapping.mapped = true;
        mapping.bytesRead = 0;
    }
    try {
        readPage(session, page, build);
    } catch (...) {
        releaseMapping(session, build);
        throw;
    }
    if (mapping.bytesRead >= historyMappingBudget)
        releaseMapping(session, build);
}

KeywordHistory handOver(SqliteSession &session, HistoryBuild &build)
{
    releaseMapping(session, build);
    QStringList days;
    for (qsizetype d = 0; d < build.dayKeys.size(); ++d)
        if (build.dayUsed[size_t(d)])
            days << build.dayKeys[d];
    KeywordHistory history(std::move(days), std::move(build.places));
    QStringList leftOut = std::move(build.leftOut);
    build = HistoryBuild();
    build.leftOut = std::move(leftOut);
    return history;
}

// The pages' statements and rankings came and went on the worker: its arena would keep
// them from the system. A job of its own after the hand-over, as the trim walks every arena
// and the history need not wait for it.
void giveMemoryBack(SqliteSession &session, HistoryBuild &build)
{
    releaseMapping(session, build);
    giveFreedMemoryBack();
}

// After each wait: the database may have gone (its services disposed) while it lasted, and
// nothing of it may be touched then.
LocalDatabase &stillThere(const QPointer<LocalDatabase> &database)
{
    if (!database)
        throw DatabaseError(QStringLiteral("The database is closed"));
    return *database;
}

} // namespace

QCoro::Task<KeywordHistory> readKeywordHistory(LocalDatabase &database, TrackedApp app,
                                               std::vector<TrackedKeyword> keywords, QString today)
{
    if (!app.storeId || keywords.empty())
        co_return KeywordHistory();
    auto build = std::make_shared<HistoryBuild>();
    build->storeId = app.storeId->toUtf8();
    build->dayKeys = historyDayKeys(today);
    build->dayKeys.sort();
    for (qsizetype d = 0; d < build->dayKeys.size(); ++d) {
        build->dayIndex.insert(build->dayKeys[d].toUtf8(), int(d));
        build->dayNumbers.push_back(dayNumberOf(build->dayKeys[d]).value_or(0));
    }
    build->dayUsed.assign(size_t(build->dayKeys.size()), false);
    database.run([build](SqliteSession &session) { build->mapping = fileMapping(session); });
    const QPointer<LocalDatabase> alive(&database);
    // The mapping goes and the heap is trimmed however the read ends (a gone database took
    // its mapping with it).
    const auto trim = qScopeGuard([alive, build] {
        if (alive)
            alive->run([build](SqliteSession &session) { giveMemoryBack(session, *build); });
    });
    // A page per job, the next one sent before the last is awaited: the worker goes on while
    // this thread is busy (the page paints its rows meanwhile), and takes other statements
    // between the pages.
    std::optional<QFuture<void>> sent;
    for (HistoryPage &page : historyPages(keywords)) {
        QFuture<void> next = stillThere(alive).run(
            [build, page = std::move(page)](SqliteSession &session) { readPageMapped(session, page, *build); });
        if (sent) {
            QFuture<void> reading = *sent;
            co_await reading;
        }
        sent = next;
    }
    QFuture<KeywordHistory> handing =
        stillThere(alive).run([build](SqliteSession &session) { return handOver(session, *build); });
    if (sent) {
        QFuture<void> reading = *sent;
        co_await reading;
    }
    // Awaited as a plain wait: a hand-over dropped with its database holds no history.
    QFuture<void> handed(handing);
    co_await handed;
    stillThere(alive);
    KeywordHistory history = handing.takeResult();
    history.through = today;
    for (const QString &line : std::as_const(build->leftOut))
        logEvent("History", line.toStdString());
    co_return history;
}

} // namespace quorvel
