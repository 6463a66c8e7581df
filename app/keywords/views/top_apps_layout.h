#pragma once
// What the top-apps view works out without widgets: how many leader icons fit beside the
// other columns, which leaders are big apps with a weak rating, and on how many keywords
// an app stands above the open app.
#include "app/core/records/domain_records.h"
#include "app/keywords/numbers/keyword_row.h"

#include <vector>

namespace quorvel {

struct TopAppsColumn
{
    static constexpr int iconStep = 34; // a 30 px icon and 4 px after it
    static constexpr int padding = 14;
    static constexpr int leastIcons = 3;
    static constexpr int mostIcons = 10;

    int icons = leastIcons;
    int width = leastIcons * iconStep + padding;
    bool operator==(const TopAppsColumn &) const = default;
};

// The icons that fit in the width left after the keyword block, the first column and the
// number columns, held between 3 and 10, and the apps column's width for them.
TopAppsColumn topAppsColumnFor(int width, int keywordWidth, int firstWidth, int numbersWidth);

// A leader rated above 0 and below 4 that is big for the store of the market: App Store
// from 5,000 ratings, Google Play from 100,000 installs or 5,000 ratings, RuStore from
// 1,000 ratings.
bool isLowRatedLeader(const AppCard &card, const QString &marketCode);

// The rows of the market, not hidden and searched, where the app with the store id stands
// in the results above the open app (or the open app is not ranked there).
int rivalOutranksCount(const std::vector<KeywordRow> &rows, const QString &storeId, const QString &marketCode);

} // namespace quorvel
