#pragma once

// Hands what the desktop's look reader reports to the kit: reduced motion is applied to
// every animation at once; dark or light goes to whoever owns the theme.

#include "platform/desktop/desktop_look.h"

#include <functional>

namespace quorvel {

// Applies the reader's current look now and every change after, while the reader lives.
void followDesktopLook(desktop::DesktopLookReader *reader, std::function<void(bool dark)> applyDark);

} // namespace quorvel
