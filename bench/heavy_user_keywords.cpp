/*
 * Turns the seeded file into the input of an export: the file is written if needed and opened,
 * then the first seeded app's tracked keywords are loaded and converted to rows. The database
 * comes from a plain new and is handed to the caller.
 */
#include "bench/heavy_user_keywords.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"
#include "bench/heavy_user_file.h"
#include "tests/support/await_task.h"

namespace quorvel::bench {

LocalDatabase *openHeavyUserFile(const QString &path, const seed::HeavyUserSizes &sizes)
{
    writeHeavyUserOnce(path, sizes);
    auto *db = new LocalDatabase(path);
    // Blocks until the opening has finished, so the caller can query at once.
    db->ensureDatabaseOpen().waitForFinished();
    return db;
}

KeywordExportData heavyUserExportKeywords(LocalDatabase &database, const seed::HeavyUserSizes &sizes)
{
    KeywordsStore store(database);
    KeywordExportData made;
    made.app.id = seed::seededAppId(0);
    made.app.name = QStringLiteral("Heavy");
    made.app.storeId = seed::seededStoreId(0);
    made.app.markets = sizes.markets;
    for (const TrackedKeyword &keyword : test::awaitTask(store.loadAppKeywords(made.app.id))) {
        KeywordRow row;
        row.keyword = trackedKeywordToRow(keyword);
        row.editSearch().day = QString(); // searched: its history is read
        made.entries.push_back({row, {}});
    }
    return made;
}

} // namespace quorvel::bench
