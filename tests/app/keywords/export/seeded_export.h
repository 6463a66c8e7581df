#pragma once
// A small heavy user's file for the export tests: one app, 42 phrases in the us and in de
// (two groups of the history read in each), three days of searches.
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/history/keyword_row_history.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <memory>

namespace quorvel::test {

inline seed::HeavyUserSizes exportSeedSizes()
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 42;
    sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
    sizes.days = 3;
    sizes.rankingLength = 20;
    sizes.leaders = 5;
    sizes.recipePhrases = 4;
    sizes.hiddenRecipePhrases = 1;
    return sizes;
}

struct SeededExport
{
    ScopedHome home;
    seed::HeavyUserSizes sizes;
    std::unique_ptr<LocalDatabase> db;

    explicit SeededExport(seed::HeavyUserSizes seeded = exportSeedSizes()) : sizes(std::move(seeded))
    {
        const QString path = home.filePath(QStringLiteral("seed.sqlite"));
        seed::writeHeavyUser(path, sizes);
        db = std::make_unique<LocalDatabase>(path);
        db->ensureDatabaseOpen().waitForFinished();
    }
    ~SeededExport() { db->closeDatabase().waitForFinished(); }

    // The file with the shipped rules, so each day has its built-in numbers.
    RowHistorySources sources() const
    {
        RowHistorySources made;
        made.database = db.get();
        made.rules = [] { return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration); };
        return made;
    }

    // Every keyword of the app, each searched, before its history is read.
    KeywordExportData keywords()
    {
        KeywordsStore store(*db);
        KeywordExportData data;
        data.app.id = seed::seededAppId(0);
        data.app.name = QStringLiteral("Heavy");
        data.app.storeId = seed::seededStoreId(0);
        data.app.markets = sizes.markets;
        for (const TrackedKeyword &keyword : awaitTask(store.loadAppKeywords(data.app.id))) {
            KeywordRow row;
            row.keyword = trackedKeywordToRow(keyword);
            row.editSearch().day = sizes.lastDay.toString(Qt::ISODate);
            data.entries.push_back({row, {}});
        }
        return data;
    }
};

} // namespace quorvel::test
