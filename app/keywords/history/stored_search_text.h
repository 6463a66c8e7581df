#pragma once
// Stored searches as a history read takes them: the few columns that order them and their
// ranking and leaders as the stored UTF-8 JSON, decoded only as far as a day's numbers need.
// A year of a heavy user's history is millions of searches, and a whole snapshot (a text per
// ranked id, every leader's card) costs far more than the day's place and numbers it gives.
#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>

#include <optional>
#include <vector>

namespace quorvel {

struct StoredSearchText
{
    QString phrase;
    QString day;
    qint64 takenAt = 0; // whole seconds, as stored
    QByteArray ranking; // JSON, as stored
    QByteArray leaders; // JSON, as stored
};

// The stored searches of the phrases in the market (from the first day on, when one is
// given), in the order and with the choice of readSnapshotsOfPhrases: one query per chunk of
// 400 phrases in one read transaction, and of each phrase and day the one taken last.
QCoro::Task<std::vector<StoredSearchText>> readStoredSearchTexts(LocalDatabase &database,
                                                                 std::optional<QString> firstDay, QString marketCode,
                                                                 QStringList phrases);

// The search as its day's numbers read it: phrase, market, day and leaders as the whole
// snapshot has them (no moment taken), and a ranking of as many places whose only texts are the leaders' ids
// and `ownStoreId` where they stand (every other place an empty text). The places of those
// ids are the ones the day's numbers and the app's place look up. Throws where
// snapshotFromRow throws on the same stored row.
SearchSnapshot searchForDayNumbers(const StoredSearchText &stored, const QString &marketCode,
                                   const std::optional<QString> &ownStoreId);

} // namespace quorvel
