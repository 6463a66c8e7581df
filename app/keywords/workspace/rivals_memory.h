#pragma once

#include "app/core/records/row_records.h"

#include <QString>

#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// The rivals of the apps opened last, as their pages read them, so a page opened again
// shows them before its own read is back.
class RivalsMemory
{
public:
    static constexpr std::size_t kept = 5;

    void remember(const QString &appId, std::vector<DBRivalItem> rivals);
    std::optional<std::vector<DBRivalItem>> recall(const QString &appId) const;

private:
    std::list<std::pair<QString, std::vector<DBRivalItem>>> m_entries; // the newest first
};

} // namespace quorvel
