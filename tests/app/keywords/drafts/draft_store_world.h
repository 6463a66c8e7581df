#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/keywords/drafts/draft_store.h"

#include "tests/support/test_support.h"

#include <QByteArray>

namespace quorvel::test {

// A draft store and a listings store over a real database file in a fresh home, with
// the markets' listing languages installed.
struct DraftStoreWorld
{
    DraftStoreWorld();

    QString databaseFile() const { return home.filePath(QStringLiteral("db.sqlite")); }
    // The bytes of the database file and its write-ahead log, as another program sees them.
    QByteArray fileBytes() const;
    // What the sqlite3 shell reads of the drafts table: app|listing|market|created_at|payload.
    QStringList shellRows() const;
    // Stores a row as it stands, bypassing the draft writer.
    void putRawRow(const DBProposalItem &row);

    ScopedHome home;
    LocalDatabase database{databaseFile()};
    DraftStore drafts{database};
    ListingsStore listings{database};
};

} // namespace quorvel::test
