#pragma once
// The real services over a fresh home, with the charts tab's rows, the manual clocks and
// chart readings stored as a charts task stores them, for the tests of the charts tab.

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/clock.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/calls/wait_clock.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <QFuture>
#include <QPromise>

#include <memory>
#include <vector>

namespace quorvel::test {

struct ChartsWorld
{
    // With `routed`, the App Store's charts and cards are read by the python store module
    // asking the fake store on loopback, and the waits run on the system's clock.
    explicit ChartsWorld(bool routed = false);
    ~ChartsWorld();

    // An App Store app of the store id ("own" unless told), its categories and markets.
    TrackedApp addApp(const QString &id, QStringList categories, QStringList markets, EAppKind kind = EAppKind::mine,
                      const QString &storeId = QStringLiteral("own"));
    // One reading of the chart on the day `back` days before today.
    void storeReading(const ChartRef &ref, int back, QStringList ranking);
    void storeCards(const QString &marketCode, const QStringList &ids);
    void storeNamedCards(const QString &marketCode, const std::vector<AppCard> &cards);
    // Named "Rival " and the id unless told.
    void follow(const QString &appId, const QString &rivalId, const QString &name = QString());
    // Tracks the phrase in the market and stores a search of it with the ranking (the
    // first ten as leaders with cards).
    void trackSearched(const QString &appId, const QString &market, const QString &phrase, QStringList ranking);
    std::shared_ptr<WorkspaceController> openWorkspace(const TrackedApp &app);
    // The tab's controller over the workspace, as the composition makes it, each read of
    // the places counted.
    std::shared_ptr<ChartsController> openCharts(const std::shared_ptr<WorkspaceController> &workspace);
    bool settle(ChartsController &charts);
    QString today() const;
    std::vector<Notice> noticesOf(NoticeKind kind) const;
    static void deliverAnnouncements();
    // Reads of the places started from now on wait, counted, until the release: a load
    // that runs for as long as a test needs it to.
    void holdPlacementReads();
    void releasePlacementReads();

    ScopedHome home;
    std::unique_ptr<FakeStore> store;
    std::shared_ptr<ManualWaitClock> waits = std::make_shared<ManualWaitClock>();
    std::shared_ptr<WaitClock> previousWaits;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<Clock> previousClock;
    std::shared_ptr<ServiceContainer> container;
    std::vector<Notice> notices;
    std::shared_ptr<int> placementReads = std::make_shared<int>(0);
    // Finished, except while reads are held.
    std::shared_ptr<QFuture<void>> placementGate = std::make_shared<QFuture<void>>(QtFuture::makeReadyFuture());
    QPromise<void> placementRelease;
};

} // namespace quorvel::test
