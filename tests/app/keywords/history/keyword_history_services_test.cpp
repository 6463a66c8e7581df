#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/history/keyword_history_services.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(KeywordHistoryServices, TheHistoryOfAnAppUpToTodayCached)
{
    test::ScopedHome home;
    const auto before =
        setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 30), QTime(12, 0), Qt::UTC)));
    ServiceSeeds seeds;
    addKeywordHistoryRows(seeds);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);

    TrackedApp app;
    app.id = "app";
    app.storeId = "own";
    app.name = "Chess";
    app.markets = {"us"};
    test::awaitTask(container->resolve<AppsRepository>().addApp(app));
    TrackedKeyword keyword;
    keyword.uid = "k";
    keyword.appId = "app";
    keyword.phrase = "chess";
    keyword.marketCode = "us";
    test::awaitTask(container->resolve<KeywordsStore>().addKeywordRows({keyword}));
    SearchSnapshot snapshot;
    snapshot.phrase = "chess";
    snapshot.marketCode = "us";
    snapshot.source = "a";
    for (const QString &day : {QString("2026-12-30"), QString("2026-11-30")}) {
        snapshot.day = day;
        snapshot.ranking = {"x", "own"};
        snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        test::awaitTask(container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    }

    const auto history = container->make<KeywordHistoryUseCase>();
    const KeywordHistory read = test::awaitTask(history->read("app"));
    EXPECT_EQ(read.days, QStringList{"2026-12-30"}); // the 30th of November is the 31st day back
    ASSERT_TRUE(read.placesOf("k"));
    EXPECT_EQ(read.placesOf("k")->entries(), (std::vector<HistoryEntry>{{"2026-12-30", 2}}));
    EXPECT_EQ(container->make<KeywordHistoryUseCase>()->cached("app"), read);
    EXPECT_THROW(test::awaitTask(history->read("gone")), OperationError);
    EXPECT_FALSE(history->cached("gone"));

    test::awaitTask(container->disposeAll());
    setAppClock(before);
}

} // namespace
} // namespace quorvel
