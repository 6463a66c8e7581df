#include "runner/window_placement.h"

#include <algorithm>

namespace quorvel::runner {

WindowPlacement placeMainWindow(const QRect &workArea, double scale)
{
    const int left = workArea.x();
    const int top = workArea.y();
    // QRect's right() is inclusive; the work area's exclusive edge is x + width.
    const int logicalWidth = static_cast<int>((workArea.width()) / scale);
    const int logicalHeight = static_cast<int>((workArea.height()) / scale);
    WindowPlacement placement;
    placement.width = std::min(logicalWidth, preferredWidth);
    placement.height = std::min(logicalHeight, preferredHeight);
    placement.x = static_cast<int>(left / scale) + (logicalWidth - placement.width) / 2;
    placement.y = static_cast<int>(top / scale) + (logicalHeight - placement.height) / 2;
    return placement;
}

QRect physicalGeometry(const WindowPlacement &placement, double scale)
{
    return QRect(static_cast<int>(placement.x * scale), static_cast<int>(placement.y * scale),
                 static_cast<int>(placement.width * scale), static_cast<int>(placement.height * scale));
}

} // namespace quorvel::runner
