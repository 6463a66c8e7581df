#include "app/keywords/history/keyword_row_history.h"

#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

DBSnapshotItem readingOf(const QString &phrase, const QString &market, const QString &day, QStringList ranking)
{
    return DBSnapshotItem{phrase,
                          market,
                          day,
                          QStringLiteral("apple"),
                          stringListToJson(ranking),
                          QStringLiteral("[]"),
                          QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC),
                          0};
}

TrackedKeyword keywordOf(const QString &uid, const QString &phrase, const QString &market)
{
    TrackedKeyword keyword;
    keyword.uid = uid;
    keyword.phrase = phrase;
    keyword.marketCode = market;
    return keyword;
}

VerdictRules rules()
{
    return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
}

struct PastFile
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    std::vector<TrackedKeyword> keywords;

    PastFile()
    {
        SnapshotsStore store{db};
        std::vector<DBSnapshotItem> rows;
        // 41 phrases in the us, one in de; two uids share "p0".
        for (int i = 0; i < 41; ++i) {
            const QString phrase = QStringLiteral("p%1").arg(i);
            keywords.push_back(keywordOf(QStringLiteral("k%1").arg(i), phrase, "us"));
            rows.push_back(readingOf(phrase, "us", "2026-02-01", {"x", "own"}));
            rows.push_back(readingOf(phrase, "us", "2026-02-20", {"own"}));
        }
        keywords.push_back(keywordOf("twin", "p0", "us"));
        keywords.push_back(keywordOf("d0", "p0", "de"));
        awaitTask(store.storeSnapshotRows(rows));
    }
    ~PastFile() { db.closeDatabase().waitForFinished(); }
};

// Points by uid, oldest day first, from the first day on; a phrase's uids share its points;
// a market without searches gives empty lists. Progress comes after each group of 40.
TEST(PastPoints, GroupsOfFortyWithProgressAndTheFirstDay)
{
    PastFile file;
    std::vector<std::pair<int, int>> progress;
    PastPointsControl control;
    control.progress = [&](int done, int total) { progress.emplace_back(done, total); };
    // Named values, never braced lists, go into the coroutines.
    std::map<QString, double> scales{{"us", 1.0}};
    const auto all = awaitTask(
        pastPointsOf(file.db, std::nullopt, file.keywords, std::move(scales), QStringLiteral("own"), rules(), control));
    ASSERT_EQ(all.size(), file.keywords.size());
    ASSERT_EQ(all.value("k7").size(), 2u);
    EXPECT_EQ(all.value("k7")[0].day, "2026-02-01");
    EXPECT_EQ(all.value("k7")[0].rank, 2);
    EXPECT_EQ(all.value("k7")[1].rank, 1);
    EXPECT_EQ(all.value("twin"), all.value("k0"));
    EXPECT_TRUE(all.value("d0").empty());
    // 40 phrases of the us stand for 41 uids (p0 twice), then p40, then de's one.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{41, 43}, {42, 43}, {43, 43}}));

    const auto recent = awaitTask(pastPointsOf(file.db, QStringLiteral("2026-02-10"), file.keywords,
                                               std::map<QString, double>(), QStringLiteral("own"), rules()));
    ASSERT_EQ(recent.value("k40").size(), 1u);
    EXPECT_EQ(recent.value("k40")[0].day, "2026-02-20");
}

// A stop asked for before a group ends the read with what was gathered.
TEST(PastPoints, AStopEndsBeforeTheNextGroup)
{
    PastFile file;
    int groups = 0;
    PastPointsControl control;
    control.stopped = [&] { return groups >= 1; };
    control.progress = [&](int, int) { ++groups; };
    const auto some = awaitTask(pastPointsOf(file.db, std::nullopt, file.keywords, std::map<QString, double>(),
                                             QStringLiteral("own"), rules(), control));
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(some.size(), 41u);
    EXPECT_FALSE(some.contains("k40"));
}

} // namespace
} // namespace quorvel
