#pragma once
// The root screen as the start-up makes it: a service root over the published services,
// with a root view over each container. The product passes it as the root-view seed of
// the services.
#include "app/core/services/service_ports.h"

#include <memory>

namespace quorvel {

class RootView;
class ServiceContainer;

// The root view over one container: the shell at the route "/", the theme and notices of
// that container's settings.
RootView *makeAppRootView(std::shared_ptr<ServiceContainer> services);

// The window's content: a service root that makes an app root view for each container
// published.
class AppRootViewFactory : public RootViewFactory
{
public:
    QWidget *makeRootView() override;
};

std::shared_ptr<RootViewFactory> makeRootViewFactory();

} // namespace quorvel
