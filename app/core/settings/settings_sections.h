#pragma once

// The sections of the settings page, the ones this build offers and the one shown last.

#include "app/core/util/enum_names.h"

#include <optional>
#include <vector>

namespace quorvel {

QUORVEL_ENUM(ESettingsSection, general, scans, keywords, sources, numbers, ai, agents, data, development)

// Whether the development section is offered: the build's choice (the CMake option
// QUORVEL_DEVELOPER_SECTION) or QUORVEL_DEVELOPER_SECTION=1 in the environment, unless a
// test sets its own; none puts the build's back.
bool developerSectionOffered();
void setDeveloperSectionOffered(std::optional<bool> offered);

// The sections the page offers, in their order, built anew on each call.
std::vector<ESettingsSection> settingsSections();
// The offered section nearest to the one asked for: itself, or the first offered.
ESettingsSection offeredSettingsSection(ESettingsSection section);

// The section shown last in this run; the page reopens there. Starts at general.
ESettingsSection lastSettingsSection();
void setLastSettingsSection(ESettingsSection section);

} // namespace quorvel
