#pragma once

#include "app/texts/message_value.h"

#include <QString>

namespace quorvel {

// A user text of the current language by key, with its values filled in.
// A key the table lacks gives the key itself, so a gap shows instead of hiding.
QString moduleText(const char *key, const texts::MessageArguments &arguments = {});

} // namespace quorvel
