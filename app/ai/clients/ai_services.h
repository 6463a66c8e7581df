#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"

#include <QString>

#include <vector>

namespace quorvel {

EAiKind aiKindOf(EAiService service);
// Whether the service answers only for a model the role names (an agent has a default).
bool serviceNeedsModel(EAiService service);
// The address used when a connection leaves its own empty; empty for agents and "other service".
QString defaultBaseAddress(EAiService service);
// The page of the service where a user makes an API key; empty where there is none.
QString aiKeyPageAddress(EAiService service);
// The connection's address trimmed, else the service's default.
QString connectionBaseAddress(const AiConnection &connection);

// The effort levels a service offers (never `auto_`).
std::vector<EAiEffort> effortLevelsOfProvider(EAiService service);
// The effort when the service offers it, else `auto_`.
EAiEffort effortForProvider(EAiService service, EAiEffort effort);

} // namespace quorvel
