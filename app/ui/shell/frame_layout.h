#pragma once
// The widths of the main window's regions, worked out from the window width and the four
// layout preferences on every build: sidebar (panel, rail or, narrow, none), workspace, chat
// beside the workspace or over it. Pure functions: no widget, no preference store.
#include <optional>

namespace quorvel {

inline constexpr double foldedSidebarWidthValue = 80;
inline constexpr double narrowWindowBelow = 1024;
inline constexpr double sidebarWidthMin = 220;
inline constexpr double sidebarWidthMax = 440;
inline constexpr double wideWindowFrom = 1316; // from here the default sidebar is 300, below it 264
inline constexpr double leastWorkspaceWidth = 634;
inline constexpr double chatWidthMin = 320;
inline constexpr double chatWidthMax = 640;
inline constexpr double defaultChatWidth = 380;
inline constexpr double drawerWidth = 264;
inline constexpr double regionBorderWidth = 1;
inline constexpr double dragStripWidth = 8;
inline constexpr double topStripHeight = 52;
inline constexpr double glassPanelGap = 8;

struct FrameLayout
{
    bool narrow = false;
    bool sidebarFolded = false;
    double sidebarWidth = 0;
    bool chatInline = false;
    double chatWidth = defaultChatWidth;
    double sidebarMax = 0;
    double chatMax = 0;
    double foldBelow = 0;
    double sidebarMaxAlone = 0;

    bool operator==(const FrameLayout &) const = default;
};

bool isNarrowWindow(double windowWidth);

FrameLayout computeFrameLayout(double windowWidth, double railWidth, bool sidebarFolded,
                               std::optional<double> sidebarWidthPreference, bool chatOpen,
                               std::optional<double> chatWidthPreference, bool narrow);

// A stored width is of use only when it is a finite number; anything else is none.
std::optional<double> usableWidth(std::optional<double> stored);

// Where a sidebar border drag to x lands: folded (keeping the width the drag started
// from), or unfolded at x held within the bounds the layout gives.
struct SidebarDragResult
{
    bool folded = false;
    std::optional<double> width;

    bool operator==(const SidebarDragResult &) const = default;
};
SidebarDragResult sidebarWidthAfterDrag(double x, std::optional<double> startValue, const FrameLayout &layout);

// The chat width a chat border drag to x gives: lowered to chatMax, then raised to 320.
double clampChatWidth(double x, const FrameLayout &layout);

// Which ways a border can still move.
struct BorderDirections
{
    bool left = false;
    bool right = false;

    bool operator==(const BorderDirections &) const = default;
};
BorderDirections sidebarBorderDirections(const FrameLayout &layout);
BorderDirections chatBorderDirections(const FrameLayout &layout);

} // namespace quorvel
