#pragma once

#include "app/core/controllers/chat_calls.h"
#include "app/core/settings/app_settings.h"

namespace quorvel {

// Whether the chat can ask the Smart role: off in the manual mode; noModel without a
// Smart choice, with its connection gone, or with no model named where the service needs
// one; ready when the connection needs no key (an agent program, a local server, another
// service) or has one saved; else noKey.
ChatReadiness computeChatReadiness(const AppSettings &settings);

} // namespace quorvel
