#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/enum_names.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// The kinds of a notable move; the declaration order is the order notices list them in.
QUORVEL_ENUM(RankChangeKind, top3In, top3Out, top10In, top10Out, up, down)

// One notable move of one of the user's apps for one phrase in one market.
struct ScanRankChange
{
    QString phrase;
    QString market;
    std::optional<int> before; // 1-based place in the earlier ranking; none when not in it
    std::optional<int> after; // the same in the new ranking
    RankChangeKind kind = RankChangeKind::up;

    bool operator==(const ScanRankChange &) const = default;
};

// The moves found for one app, in the order they were found, with the app as last seen.
struct AppRankChanges
{
    std::vector<ScanRankChange> changes;
    TrackedApp app;
};

// What counts as a notable move, from the settings in force.
struct RankNoticeSettings
{
    bool notifyTop3 = true;
    std::optional<int> notifyShift = 10; // the least number of places that counts; none: no moves
    int notifyShiftWithin = 30; // a move counts only when one place is at most this

    static RankNoticeSettings fromSettings(const AppSettings &settings);
};

// The kind of the move from `previous` to `current` (1-based places, none when absent),
// or none when it is not worth a notice.
std::optional<RankChangeKind> classifyRankChange(const RankNoticeSettings &settings, std::optional<int> previous,
                                                 std::optional<int> current);

} // namespace quorvel
