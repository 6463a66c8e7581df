/*
 * Turns the window width and the stored preferences into one FrameLayout, whose bounds the drag,
 * clamp and direction functions then read. The workspace has first claim on the room: the sidebar
 * is cut back for it, down to its own least width, and the chat leaves the row when it no longer
 * fits beside it.
 */
#include "app/ui/shell/frame_layout.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

double within(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

bool isNarrowWindow(double windowWidth)
{
    return windowWidth < narrowWindowBelow;
}

// Without this check within() would turn a NaN into the low bound and an infinity into an outer
// one, where the default width is wanted.
std::optional<double> usableWidth(std::optional<double> stored)
{
    if (stored && std::isfinite(*stored))
        return stored;
    return std::nullopt;
}

FrameLayout computeFrameLayout(double windowWidth, double railWidth, bool sidebarFolded,
                               std::optional<double> sidebarWidthPreference, bool chatOpen,
                               std::optional<double> chatWidthPreference, bool narrow)
{
    FrameLayout layout;
    layout.narrow = narrow;
    layout.sidebarFolded = sidebarFolded;
    // Halfway between the rail and the narrowest sidebar: (80 + 220) / 2 = 150. Set ahead of the
    // narrow return, so both kinds of layout carry it.
    layout.foldBelow = (railWidth + sidebarWidthMin) / 2;
    if (narrow) {
        layout.sidebarWidth = 0;
        layout.chatInline = false;
        layout.chatWidth = defaultChatWidth;
        layout.sidebarMax = drawerWidth;
        layout.chatMax = defaultChatWidth;
        layout.sidebarMaxAlone = drawerWidth;
        return layout;
    }
    const double defaultSidebar = windowWidth >= wideWindowFrom ? 300 : 264;
    const double preferredSidebar =
        within(usableWidth(sidebarWidthPreference).value_or(defaultSidebar), sidebarWidthMin, sidebarWidthMax);
    // At 1024 this is 1024 - 1 - 634 = 389, so a stored 440 is shown as 389.
    layout.sidebarMaxAlone =
        within(windowWidth - regionBorderWidth - leastWorkspaceWidth, sidebarWidthMin, sidebarWidthMax);
    layout.sidebarWidth = sidebarFolded ? railWidth : std::min(preferredSidebar, layout.sidebarMaxAlone);
    const double preferredChat =
        within(usableWidth(chatWidthPreference).value_or(defaultChatWidth), chatWidthMin, chatWidthMax);
    const double rest = windowWidth - layout.sidebarWidth - regionBorderWidth;
    // At 1316 with the default 300 sidebar, rest is 1015 and 1015 - 380 - 1 = 634, so the chat
    // just fits; a sidebar of 301 puts it over the workspace.
    layout.chatInline = chatOpen && rest - preferredChat - regionBorderWidth >= leastWorkspaceWidth;
    if (layout.chatInline) {
        layout.sidebarMax =
            std::min(windowWidth - leastWorkspaceWidth - 1 - regionBorderWidth - preferredChat, sidebarWidthMax);
        layout.chatMax = std::min(rest - leastWorkspaceWidth - regionBorderWidth, chatWidthMax);
        layout.chatWidth = preferredChat;
    } else {
        layout.sidebarMax = layout.sidebarMaxAlone;
        layout.chatMax = defaultChatWidth;
        layout.chatWidth = defaultChatWidth;
    }
    return layout;
}

SidebarDragResult sidebarWidthAfterDrag(double x, std::optional<double> startValue, const FrameLayout &layout)
{
    // With the threshold at 150, x = 149 folds, while 150 to 219 unfolds at 220.
    if (x < layout.foldBelow)
        return {true, startValue};
    const double bound = layout.sidebarFolded ? layout.sidebarMaxAlone : layout.sidebarMax;
    // A bound below the least width (a chat taking most of the row) still leaves the least.
    return {false, std::max(sidebarWidthMin, std::min(x, bound))};
}

double clampChatWidth(double x, const FrameLayout &layout)
{
    return std::max(chatWidthMin, std::min(x, layout.chatMax));
}

BorderDirections sidebarBorderDirections(const FrameLayout &layout)
{
    const bool open = !layout.sidebarFolded;
    // The half pixel keeps a rounding difference at the bound from counting as room to move. A
    // folded sidebar gives neither direction.
    return {open, open && layout.sidebarWidth < layout.sidebarMax - 0.5};
}

BorderDirections chatBorderDirections(const FrameLayout &layout)
{
    return {layout.chatWidth<layout.chatMax - 0.5, layout.chatWidth> chatWidthMin + 0.5};
}

} // namespace quorvel
