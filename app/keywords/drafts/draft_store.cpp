#include "app/keywords/drafts/draft_store.h"

#include "platform/json/bounded_json.h"

#include "app/core/db/sql_condition.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/records/domain_records.h"
#include "app/keywords/drafts/draft_json.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

namespace quorvel {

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
        throw DraftReadError(QStringLiteral("payload"), QStringLiteral("JSON text"));
    }
    return draftFromJson(row.appId, row.marketCode, row.createdAt, document);
}

namespace {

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

} // namespace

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
    const std::optional<DBProposalItem> row = co_await findDraftRow(appId, listingKeyOfMarket(marketCode));
    if (!row)
        co_return std::nullopt;
    co_return draftFromRow(*row);
}

QCoro::Task<void> DraftStore::saveDraft(ListingDraft draft)
{
    auto writing = m_database.run([row = draftRowOf(draft)](SqliteSession &s) { s.upsertRow(row); });
    co_await writing;
    emit draftSaved(draft);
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
    const QFuture<void> before = m_tail;
    ChainLink link;
    m_tail = link.promise->future();
    co_await before; // the tail never fails: each link only ends
    const std::optional<ListingDraft> stored = co_await readSavedDraft(appId, marketCode);
    ListingDraft next = change(stored);
    co_await saveDraft(next);
    co_return next;
}

} // namespace quorvel
