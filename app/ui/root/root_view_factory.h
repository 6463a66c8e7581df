#pragma once
// The root screen as the start-up makes it: its parts from the service container of the
// run. The product passes it as the root-view seed of the services.
#include "app/core/services/service_ports.h"

#include <memory>

namespace quorvel {

class RootView;

class AppRootViewFactory : public RootViewFactory
{
public:
    QWidget *makeRootView() override;
    // The root made last, for the desktop-look wiring.
    RootView *rootView() const { return m_root; }

private:
    RootView *m_root = nullptr;
};

std::shared_ptr<RootViewFactory> makeRootViewFactory();

} // namespace quorvel
