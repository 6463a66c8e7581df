/*
 * Turns listing drafts into database rows and back, and runs changes to stored drafts one after
 * another. A caller of updateStoredDraft joins m_queued and replaces m_tail with its own future,
 * then waits for the tail it found there. When its turn comes it either finds its change already
 * run by an earlier caller or calls runQueuedUpdates, which takes the oldest waiting change and
 * its direct followers for the same row. The outcome travels back through the shared QueuedUpdate,
 * as a result or as an exception to rethrow.
 */
#include "app/keywords/drafts/draft_store.h"

#include "platform/json/bounded_json.h"

#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/records/domain_records.h"
#include "app/core/records/field_value.h"
#include "app/keywords/drafts/draft_json.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace quorvel {

// Markets with the same listing key share one row, so the market code stored beside the key is
// that of the draft written last.
DBProposalItem draftRowOf(const ListingDraft &draft)
{
    return DBProposalItem{draft.appId, listingKeyOfMarket(draft.marketCode), draft.marketCode, draftPayloadText(draft),
                          draft.createdAt};
}

ListingDraft draftFromRow(const DBProposalItem &row)
{
    nlohmann::ordered_json document;
    try {
        document = parseStoredJson(row.payload);
    } catch (const BoundedJsonError &) {
        // Text that does not parse becomes a DraftReadError, so a caller handles it like a
        // document the draft reader refuses and can show the path that failed.
        throw DraftReadError(QStringLiteral("payload"), QStringLiteral("JSON text"));
    }
    return draftFromJson(row.appId, row.marketCode, row.createdAt, document);
}

namespace {

// Gives the chain a tail that has already ended, so the first update waits like any other and
// needs no special case.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Ends its update's place in the chain however the update leaves its scope.
struct ChainLink
{
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    ChainLink() { promise->start(); }
    ~ChainLink() { promise->finish(); }
    ChainLink(const ChainLink &) = delete;
    ChainLink &operator=(const ChainLink &) = delete;
};

// The draft as reading its row gives it back: the row keeps whole seconds.
ListingDraft asReadBack(ListingDraft draft)
{
    // Used on the draft handed to the next folded change, so that change sees the same createdAt
    // as if it had read the row itself.
    draft.createdAt = dateTimeFromStoredSeconds(storedSecondsOf(draft.createdAt));
    return draft;
}

} // namespace

struct DraftStore::QueuedUpdate
{
    QString appId;
    QString marketCode;
    QString listingKey;
    DraftChangeFn change;
    // Set once a run has taken the change, failed or not; its caller then skips its own run and
    // goes straight to the outcome.
    bool done = false;
    std::optional<ListingDraft> result;
    std::exception_ptr failure;

    bool isOfRow(const QString &otherApp, const QString &otherKey) const
    {
        return appId == otherApp && listingKey == otherKey;
    }
};

DraftStore::DraftStore(LocalDatabase &database, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_tail(finishedFuture())
{}

QCoro::Task<std::optional<DBProposalItem>> DraftStore::findDraftRow(QString appId, QString listingKey)
{
    auto reading = m_database.run([appId, listingKey](SqliteSession &s) {
        return s.selectOne<DBProposalItem>(allOf(
            {columnEquals(QStringLiteral("app_id"), appId), columnEquals(QStringLiteral("listing"), listingKey)}));
    });
    co_return co_await reading;
}

QCoro::Task<std::optional<ListingDraft>> DraftStore::readSavedDraft(QString appId, QString marketCode)
{
    // The lookup goes by listing key, so the draft found may carry the code of another market with
    // that key.
    const std::optional<DBProposalItem> row = co_await findDraftRow(appId, listingKeyOfMarket(marketCode));
    if (!row)
        co_return std::nullopt;
    co_return draftFromRow(*row);
}

QCoro::Task<void> DraftStore::saveDraft(ListingDraft draft)
{
    co_await writeRow(draftRowOf(draft));
    emit draftSaved(draft);
}

QCoro::Task<void> DraftStore::writeRow(DBProposalItem row)
{
    auto writing = m_database.run([row = std::move(row)](SqliteSession &s) { s.upsertRow(row); });
    co_await writing;
}

QCoro::Task<std::vector<DBProposalItem>> DraftStore::readDraftRowsOfApp(QString appId)
{
    auto reading = m_database.run([appId](SqliteSession &s) {
        return s.selectRows<DBProposalItem>(columnEquals(QStringLiteral("app_id"), appId));
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<ListingDraft>> DraftStore::readAppDrafts(QString appId)
{
    const std::vector<DBProposalItem> rows = co_await readDraftRowsOfApp(appId);
    std::vector<ListingDraft> drafts;
    drafts.reserve(rows.size());
    for (const DBProposalItem &row : rows)
        drafts.push_back(draftFromRow(row));
    co_return drafts;
}

QCoro::Task<ListingDraft> DraftStore::updateStoredDraft(QString appId, QString marketCode, DraftChangeFn change)
{
    auto update = std::make_shared<QueuedUpdate>();
    update->appId = appId;
    update->marketCode = marketCode;
    update->listingKey = listingKeyOfMarket(marketCode);
    update->change = std::move(change);
    m_queued.push_back(update);
    // The old tail must be copied before m_tail is replaced below, or the update would wait for
    // its own end. No co_await comes before this point, so queue order and chain order are both
    // the order of the calls.
    const QFuture<void> before = m_tail;
    // Lives until the coroutine's scope ends, also when the failure is rethrown below; without
    // that the next update would wait forever.
    ChainLink link;
    m_tail = link.promise->future();
    co_await before; // the tail never fails: each link only ends
    // Every update before this one has ended: it is the oldest waiting, unless the run
    // of one before it took it along.
    if (!update->done)
        co_await runQueuedUpdates();
    if (update->failure)
        std::rethrow_exception(update->failure);
    // A finished update without a failure has a result, since each path through the run sets one
    // of the two.
    co_return std::move(*update->result);
}

QCoro::Task<void> DraftStore::runQueuedUpdates()
{
    const std::shared_ptr<QueuedUpdate> first = m_queued.front();
    m_queued.pop_front();
    std::optional<ListingDraft> current;
    try {
        current = co_await readSavedDraft(first->appId, first->marketCode);
    } catch (...) {
        // The next update reads the row again.
        first->failure = std::current_exception();
        first->done = true;
        co_return;
    }
    // Those of the row asked for by now join in: each would read what the one before wrote.
    std::vector<std::shared_ptr<QueuedUpdate>> group{first};
    // Stops at the first update of another row, to keep the order asked for. With A1, A2, B1, A3
    // waiting, the run of A1 takes A2 along, B1 runs next, and A3 reads row A again later.
    while (!m_queued.empty() && m_queued.front()->isOfRow(first->appId, first->listingKey)) {
        group.push_back(m_queued.front());
        m_queued.pop_front();
    }
    std::optional<ListingDraft> written; // what the row is to hold
    std::vector<std::shared_ptr<QueuedUpdate>> carried; // the updates whose change it holds
    for (const std::shared_ptr<QueuedUpdate> &update : group) {
        update->done = true;
        try {
            ListingDraft next = update->change(current);
            if (next.appId != first->appId || listingKeyOfMarket(next.marketCode) != first->listingKey) {
                // A draft of another row is written as it comes; this row stays as it was.
                co_await saveDraft(next);
                update->result = std::move(next);
                continue;
            }
            // The next change builds on this one, while the draft to write keeps its own createdAt
            // and is replaced by each later success.
            current = asReadBack(next);
            written = next;
            update->result = std::move(next);
            carried.push_back(update);
        } catch (...) {
            // current keeps what the last successful change left, so the changes after this one go
            // on from there. A failed save of a draft of another row also ends here and fails just
            // this update.
            update->failure = std::current_exception();
        }
    }
    if (!written)
        co_return;
    try {
        co_await writeRow(draftRowOf(*written));
    } catch (...) {
        // These changes reached their callers' results before the write; the results are taken
        // back, as the row does not hold them.
        for (const std::shared_ptr<QueuedUpdate> &update : carried) {
            update->failure = std::current_exception();
            update->result.reset();
        }
        co_return;
    }
    // Announced after the write and in order, so the last of these signals carries the draft the
    // row now holds.
    for (const std::shared_ptr<QueuedUpdate> &update : carried)
        emit draftSaved(*update->result);
}

} // namespace quorvel
