#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <memory>

namespace quorvel::test {

// The app's services over a home whose settings route the App Store and Google Play to
// the python store module, which asks the fake store on loopback. The database is the
// home's real file; the app's clock is a manual one.
class AppsWorld
{
public:
    explicit AppsWorld(QStringList starterMarkets = {QStringLiteral("ru"), QStringLiteral("us"), QStringLiteral("kz"),
                                                     QStringLiteral("by")});
    ~AppsWorld();

    bool isReady() const { return bool(container); }
    QString databasePath() const;
    AppsRepository &apps() const;
    ListingsStore &listings() const;
    // The store's requests whose path starts with the text ("/apps", "/listing?id=1006").
    QStringList requestsTo(const QString &pathStart) const;
    // The rows python3's sqlite3 reads from the file.
    nlohmann::json rows(const QString &sql) const;
    // Waits until the listings store announced `count` saves since the world began.
    bool waitForListingSaves(int count) const;

    ScopedHome home;
    FakeStore store;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::LocalTime));
    std::shared_ptr<ServiceContainer> container;
    int listingSaves = 0;

private:
    std::shared_ptr<Clock> m_previousClock;
};

// A card as a store search shows it: no developer, a genre, an icon.
AppCard searchCard(const QString &id, const QString &name);

} // namespace quorvel::test
