#pragma once

#include "app/core/services/service_container.h"
#include "app/core/services/service_ports.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

class IdleTimer;

// What the registrations take from outside the container: the parts of the app that
// other subsystems provide once they are built (none of them in this build of the
// app), and the idle timer (tests drive it by hand).
struct ServiceSeeds
{
    std::shared_ptr<TaskListSource> tasks;
    std::shared_ptr<ActionServerHandle> actionServer;
    std::shared_ptr<DailyScanCheck> dailyScan;
    std::shared_ptr<RootViewFactory> rootView;
    std::function<std::unique_ptr<IdleTimer>()> makeIdleTimer;
};

// Makes the container and every registration, in their fixed order; the preferences
// are loaded first and awaited. Throws when a registration fails.
QCoro::Task<std::shared_ptr<ServiceContainer>> registerServices(ServiceSeeds seeds);

// Shows a failure to the user as an error notice.
void showErrorNotice(const QString &text);

} // namespace quorvel
