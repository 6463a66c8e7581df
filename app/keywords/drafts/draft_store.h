#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/row_records.h"
#include "app/keywords/drafts/draft_records.h"

#include <QFuture>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// The row of a draft: its app, the listing key of its market, its market, the compact
// document and its createdAt.
DBProposalItem draftRowOf(const ListingDraft &draft);
// The draft a row holds; a payload that is not a JSON object or that the reader
// refuses throws, and the row is left as it is.
ListingDraft draftFromRow(const DBProposalItem &row);

// The stored listing drafts, one row per app and listing language. Every change of a
// stored draft goes through updateStoredDraft, which runs the changes strictly one after
// another, each on the draft the one before left. Changes of one row asked for while one
// runs are folded: the row is read once, they run in order on it, and what the last left
// is written once; each caller then has its own result.
class DraftStore : public QObject
{
    Q_OBJECT
public:
    // From the stored draft (none when there is none) to the draft to store; may throw.
    using DraftChangeFn = std::function<ListingDraft(const std::optional<ListingDraft> &stored)>;

    explicit DraftStore(LocalDatabase &database, QObject *parent = nullptr);

    QCoro::Task<std::optional<DBProposalItem>> findDraftRow(QString appId, QString listingKey);
    // The draft under the listing key of the market, or none.
    QCoro::Task<std::optional<ListingDraft>> readSavedDraft(QString appId, QString marketCode);
    // Inserts or replaces the row of the draft's app and listing key, then announces it.
    QCoro::Task<void> saveDraft(ListingDraft draft);
    // Every row of the app, in the database's order.
    QCoro::Task<std::vector<DBProposalItem>> readDraftRowsOfApp(QString appId);
    // Every stored draft of the app; one row that does not read fails the whole read.
    QCoro::Task<std::vector<ListingDraft>> readAppDrafts(QString appId);

    // Runs after every update asked for before it has ended, whatever its outcome; the
    // failure of its read or change reaches only this caller, and nothing of a failed
    // change is saved. A failed write fails every update whose change it carried.
    QCoro::Task<ListingDraft> updateStoredDraft(QString appId, QString marketCode, DraftChangeFn change);

signals:
    // Each draft just saved; listeners that join later do not see earlier ones.
    void draftSaved(const quorvel::ListingDraft &draft);

private:
    struct QueuedUpdate;
    // Runs the oldest update waiting and those waiting right after it for the same row.
    QCoro::Task<void> runQueuedUpdates();
    QCoro::Task<void> writeRow(DBProposalItem row);

    LocalDatabase &m_database;
    QFuture<void> m_tail; // ends when the last update asked for has ended
    std::deque<std::shared_ptr<QueuedUpdate>> m_queued; // asked for and not yet run, in order
};

} // namespace quorvel
