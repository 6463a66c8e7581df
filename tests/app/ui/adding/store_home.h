#pragma once

#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/app_settings.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <functional>
#include <memory>

namespace quorvel::test {

// A home whose settings route all three stores to the Python store module, which reads
// the fake store on 127.0.0.1 (paced at a millisecond, answering within `answerSeconds`),
// and the app's real services over it: the sources', the shell's and adding apps' rows.
class StoreHome
{
public:
    // Without services, the home is only written (for a program started over it).
    explicit StoreHome(int answerSeconds = 10, bool withServices = true);
    ~StoreHome();

    bool isReady() const { return m_store.isRunning() && (m_container != nullptr || !m_withServices); }
    FakeStore &store() { return m_store; }
    ServiceContainer &container() { return *m_container; }
    std::shared_ptr<ServiceContainer> sharedContainer() const { return m_container; }
    QString path() const { return m_home.path(); }
    // The store's requests as "apps ids=… country=…" or "search term=… country=…".
    QStringList requestLines() const;
    // Saves the settings with a change and waits until the settings controller has it.
    void changeSettings(const std::function<void(AppSettings &)> &change);

private:
    ScopedHome m_home;
    FakeStore m_store;
    std::shared_ptr<ServiceContainer> m_container;
    bool m_withServices;
};

// The seeds of the services over such a home: the sources', the tracked apps', the
// shell's and adding apps' rows.
ServiceSeeds storeHomeSeeds();

// The apps the fake store knows beyond its dozen: one of each store, by the ids the
// links of the tests name.
QJsonObject storeAppsOfEachStore();

} // namespace quorvel::test
