#pragma once

#include "app/core/records/domain_records.h"

namespace quorvel {

// The rival columns a table shows in a width: how many, from which, and whether it pages.
struct RivalColumnWindow
{
    int shown = 0;
    int first = 0;
    bool paged = false;

    bool operator==(const RivalColumnWindow &) const = default;
};

inline constexpr int rivalColumnWidth = 62;
inline constexpr int rivalPagerWidth = 64;

// All columns when they fit; else as many as fit beside the pager (at least one), the
// first kept within range.
RivalColumnWindow rivalColumnWindow(int offset, int count, double width);

// A leader many people use whose average rating is below 4: rating known and above 0,
// and at least 5,000 ratings in the App Store; 100,000 installs or 5,000 ratings in
// Google Play; 1,000 ratings in RuStore.
bool isLowRatedLeader(EStore store, const AppCard &card);

} // namespace quorvel
