#pragma once

#include "app/core/util/enums.h"

#include <QString>

namespace quorvel {

// The name a service goes by on the screens and as a new connection's name.
QString aiProviderLabel(EAiService service);
// "Smart", "Translations", "Fallback".
QString aiRoleLabel(EAiRole role);
// Where the keys live, as the connections' foot says it.
QString credentialPlaceText();

} // namespace quorvel
