#pragma once

#include <QString>

#include <chrono>

namespace quorvel {

// "850 ms", "12.34 s", "3 min 05 s". Each part is cut, not rounded, so a time just under
// a boundary never reads as the boundary itself ("59.99 s", not "60.00 s").
QString formatDuration(std::chrono::microseconds duration);

} // namespace quorvel
