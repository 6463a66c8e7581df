/*
 * Runs the history use case against a real service container and a database in a temporary home,
 * with the clock held at noon on a fixed day. One test stores a keyword and its snapshots, reads
 * the history back and looks it up in the cache; the other disposes the container while a read is
 * held inside the database worker and checks how that read ends.
 */
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/history/keyword_history_services.h"

#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace quorvel {
namespace {

// The services of a real home on the 30th of December 2026, one app tracked in the US.
class KeywordHistoryServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is replaced before the services are registered, and the old one is kept
        // because the setting outlives the fixture: without putting it back, later tests would run
        // on this fixed day.
        m_clockBefore =
            setAppClock(std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 30), QTime(12, 0), Qt::UTC)));
        ServiceSeeds seeds;
        addKeywordHistoryRows(seeds);
        container = test::awaitTask(registerServices(seeds));
        ASSERT_NE(container, nullptr);
        TrackedApp app;
        app.id = "app";
        app.storeId = "own";
        app.name = "Chess";
        app.markets = {"us"};
        test::awaitTask(container->resolve<AppsRepository>().addApp(app));
    }
    void TearDown() override { setAppClock(m_clockBefore); }

    // Declared before the container, so it is destroyed after it and the home outlasts the
    // services that use it.
    test::ScopedHome home;
    std::shared_ptr<ServiceContainer> container;

private:
    std::shared_ptr<Clock> m_clockBefore;
};

TEST_F(KeywordHistoryServices, TheHistoryOfAnAppUpToTodayCached)
{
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
        // "own" is the tracked app's storeId and stands second here, which is where the expected
        // place of 2 comes from.
        snapshot.ranking = {"x", "own"};
        snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        test::awaitTask(container->resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    }

    const auto history = container->make<KeywordHistoryUseCase>();
    const KeywordHistory read = test::awaitTask(history->read("app"));
    EXPECT_EQ(read.days, QStringList{"2026-12-30"}); // the 30th of November is the 31st day back
    ASSERT_TRUE(read.placesOf("k"));
    EXPECT_EQ(read.placesOf("k")->entries(), (std::vector<HistoryEntry>{{"2026-12-30", 2}}));
    // A newly made use case finds the history, so the cache belongs to the container's services
    // and not to one use case. A failed read, as for "gone", leaves no entry behind.
    EXPECT_EQ(container->make<KeywordHistoryUseCase>()->cached("app"), read);
    EXPECT_THROW(test::awaitTask(history->read("gone")), OperationError);
    EXPECT_FALSE(history->cached("gone"));

    test::awaitTask(container->disposeAll());
}

// The services may be disposed (the app closing) while a read waits for the app's keywords:
// the read then ends with the closed failure and touches no store nor the database.
TEST_F(KeywordHistoryServices, ServicesDisposedWhileTheReadWaitsEndTheReadUntouched)
{
    // The worker is held at the keywords' statement until the disposal has begun.
    struct Gate
    {
        std::atomic<bool> reached{false};
        QSemaphore go;
    };
    auto gate = std::make_shared<Gate>();
    container->resolve<LocalDatabase>().setStatementObserver([gate](const QString &sql) {
        // The order of the two tests matters: exchange runs just for the matching statement, so
        // other statements neither open nor use up the gate. After the first match the flag is
        // already true and later matches pass without blocking.
        if (!sql.contains("EXISTS (SELECT 1 FROM \"d_b_snapshot_items\"") || gate->reached.exchange(true))
            return;
        gate->go.acquire();
    });
    bool ended = false;
    QString failure;
    const auto history = container->make<KeywordHistoryUseCase>();
    // The task and both results are passed as parameters, not captured: the lambda is a temporary
    // that is gone once this statement ends, while a coroutine keeps its parameters. The
    // references stay valid because ended and failure live until the test returns.
    QCoro::Task<void> reading = [](QCoro::Task<KeywordHistory> read, bool &done, QString &error) -> QCoro::Task<void> {
        try {
            co_await std::move(read);
        } catch (const std::exception &caught) {
            error = QString::fromUtf8(caught.what());
        }
        done = true;
    }(history->read("app"), ended, failure);
    ASSERT_TRUE(test::spinUntil([&] { return gate->reached.load(); }));
    // The disposal is started before the worker is released, so the read resumes into a database
    // that is already closing. Releasing first would let the read finish normally; awaiting the
    // disposal first could wait on the blocked worker.
    QCoro::Task<void> disposing = container->disposeAll();
    gate->go.release();
    test::awaitTask(std::move(disposing));
    // Dropping the container before the read has ended checks that the rest of the read does not
    // depend on it.
    container.reset();
    ASSERT_TRUE(test::spinUntil([&] { return ended; }));
    EXPECT_EQ(failure, "The database is closed");
}

} // namespace
} // namespace quorvel
