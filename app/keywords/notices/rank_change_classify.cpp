/*
 * Decides whether a change of place is worth a notice, giving one kind at most. classifyRankChange
 * tests the top 10 border first, then the top 3, and leaves the rest to classifyRankShift, which
 * measures the distance. A smaller number is a better place, and a missing place counts as outside
 * any top.
 */
#include "app/keywords/notices/rank_change_classify.h"

#include <cstdlib>

namespace quorvel {

namespace {

enum class Direction { up, down };

bool inTop(std::optional<int> place, int size)
{
    return place && *place <= size;
}

std::optional<RankChangeKind> classifyRankShift(const RankNoticeSettings &settings, std::optional<int> previous,
                                                std::optional<int> current, Direction direction)
{
    if (!settings.notifyShift)
        return std::nullopt;
    const bool previousWithin = previous && *previous <= settings.notifyShiftWithin;
    const bool currentWithin = current && *current <= settings.notifyShiftWithin;
    if (!previousWithin && !currentWithin)
        return std::nullopt;
    // With the default 10 places within 30, 35 to 28 is a move of 7 and gives none, while 45 to 28
    // is 17 and gives up. When one place is missing there is no distance, so being within the
    // limit is enough.
    if (previous && current && std::abs(*previous - *current) < *settings.notifyShift)
        return std::nullopt;
    return direction == Direction::up ? RankChangeKind::up : RankChangeKind::down;
}

} // namespace

RankNoticeSettings RankNoticeSettings::fromSettings(const AppSettings &settings)
{
    return RankNoticeSettings{settings.notifyTop3, settings.notifyShift, settings.notifyShiftWithin};
}

std::optional<RankChangeKind> classifyRankChange(const RankNoticeSettings &settings, std::optional<int> previous,
                                                 std::optional<int> current)
{
    if (previous == current)
        return std::nullopt;
    const bool top3Watched = settings.notifyTop3;
    if (inTop(current, 10) && !inTop(previous, 10))
        return top3Watched && inTop(current, 3) ? RankChangeKind::top3In : RankChangeKind::top10In;
    // Falling from 2 to 15 leaves both tops and is told as top10Out; top3Out is left for moves
    // such as 2 to 6.
    if (inTop(previous, 10) && !inTop(current, 10))
        return RankChangeKind::top10Out;
    if (!previous)
        return classifyRankShift(settings, previous, current, Direction::up);
    if (!current)
        return classifyRankShift(settings, previous, current, Direction::down);
    if (*current < *previous) {
        if (top3Watched && *current <= 3 && *previous > 3)
            return RankChangeKind::top3In;
        return classifyRankShift(settings, previous, current, Direction::up);
    }
    if (top3Watched && *previous <= 3 && *current > 3)
        return RankChangeKind::top3Out;
    return classifyRankShift(settings, previous, current, Direction::down);
}

} // namespace quorvel
