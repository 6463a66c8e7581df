#pragma once

#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <vector>

namespace quorvel {

class LocalDatabase;
class SqliteSession;

// A keyword row as stored now, with its row id.
struct KeywordAtRow
{
    qint64 rowId = 0;
    TrackedKeyword keyword;
};

// What the app's own connection wrote since a journal mark, as far as a keyword table
// reads it.
struct KeywordTableWrites
{
    // Every write is told below; otherwise the table is built anew.
    bool known = false;
    // The app, its listings or the stored searches were written: built anew as well.
    bool beyondRows = false;
    // The keyword rows written, by row id; the ids no longer there are not in `keywords`.
    std::vector<qint64> keywordRowIds;
    std::vector<KeywordAtRow> keywords;
    // "phrase|market" of the numbers and formula results written.
    QSet<QString> numberKeys;
};

// The writes since the mark, read on the database thread.
QCoro::Task<KeywordTableWrites> keywordTableWritesSince(LocalDatabase &database, qint64 mark);

// The row id of each of the app's keywords, by uid, on the database worker's session.
QHash<QString, qint64> readKeywordRowIds(SqliteSession &s, const QString &appId);

} // namespace quorvel
