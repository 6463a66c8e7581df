#pragma once

#include <QString>

namespace quorvel {

// A new random version-4 id: 36 lower-case hex characters with four hyphens.
QString newUniqueId();

} // namespace quorvel
