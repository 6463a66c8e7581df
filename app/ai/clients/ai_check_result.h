#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// What a check of a connection or a role gave, as the screens show it.
struct AiCheckResult
{
    QString message;
    bool failed = false;
    // How long the answer took; only a passed role check has it.
    std::optional<std::chrono::milliseconds> elapsed;
    bool operator==(const AiCheckResult &) const = default;
};

} // namespace quorvel
