#pragma once
// Room that the window's own title bar takes at the start and end of the top strip. On
// Linux the desktop draws the title bar outside the window, so there is none.
#include <optional>

namespace quorvel {

struct WindowInsets
{
    double start = 0;
    double end = 0;

    bool operator==(const WindowInsets &) const = default;
};

inline std::optional<WindowInsets> windowInsets()
{
    return std::nullopt;
}

} // namespace quorvel
