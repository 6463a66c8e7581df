#pragma once

#include "app/core/services/service_registration.h"

namespace quorvel {

class SettingsSectionRegistry;

// The registrar and the agent setup use cases at their rows, and the agents section in
// the settings page's registry.
void addAgentSetupRows(ServiceSeeds &seeds);
void registerAgentsSection(SettingsSectionRegistry &registry);

} // namespace quorvel
