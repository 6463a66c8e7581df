#pragma once
// The real services over a fresh home, with the module calls' clock moved by hand, for
// the tests of an open app's workspace.

#include "app/core/services/service_container.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/calls/wait_clock.h"

#include "tests/support/test_support.h"

#include <QMutex>
#include <QStringList>

#include <memory>

namespace quorvel::test {

// The workspace's diagnostics lines, as the debug output gets them.
class WorkspaceLog
{
public:
    WorkspaceLog();
    ~WorkspaceLog();
    int count(const QString &part) const;
    QStringList lines() const;

private:
    QtMessageHandler m_previous;
};

struct WorkspaceWorld
{
    // Over a copy of the given database file, when one is given.
    explicit WorkspaceWorld(const QString &databaseToCopy = {});
    ~WorkspaceWorld();

    TrackedApp addApp(const QString &id, QStringList markets, EAppKind kind = EAppKind::mine,
                      EStore store = EStore::appStore);
    // Tracks the phrases in the market; uids are app:phrase:market.
    void track(const QString &appId, const QString &market, const QStringList &phrases);
    // A reading of the phrase in the market, stored as a scan stores it.
    void storeReading(const QString &phrase, const QString &market);
    // Makes the app's controller as the shell does and waits for its first load.
    std::shared_ptr<WorkspaceController> open(const TrackedApp &app);
    QString databaseFile() const;
    // Delivers the stores' queued announcements.
    static void deliverAnnouncements();

    ScopedHome home;
    std::shared_ptr<ManualWaitClock> clock = std::make_shared<ManualWaitClock>();
    std::shared_ptr<WaitClock> previousClock;
    std::shared_ptr<ServiceContainer> container;
    WorkspaceLog log;
};

} // namespace quorvel::test
