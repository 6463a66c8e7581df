#pragma once

// Where the main window opens: centred in the primary screen's work area, 1280 x 800
// logical pixels when the work area has room, else exactly the work area.

#include <QRect>

namespace quorvel::runner {

struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlacement &) const = default;
};

inline constexpr int preferredWidth = 1280;
inline constexpr int preferredHeight = 800;
inline constexpr int minimumWidth = 768;
inline constexpr int minimumHeight = 600;

// `workArea` in physical pixels, `scale` the screen's DPI / 96. The result is in
// logical pixels (96 per inch).
WindowPlacement placeMainWindow(const QRect &workArea, double scale);

// The logical placement turned into the physical pixels the window is created with.
QRect physicalGeometry(const WindowPlacement &placement, double scale);

} // namespace quorvel::runner
