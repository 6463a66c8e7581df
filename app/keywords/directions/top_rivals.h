#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <QSet>

#include <vector>

namespace quorvel {

// An app that ranks above the tracked one in its searched phrases.
struct TopRival
{
    AppCard card;
    int keywordsHeld = 0; // searched rows where it holds a place of the top 10
    int aboveYou = 0; // rows where it stands above the app, or the app has no place
    double medianPlace = 0; // 0 when it has no place
    double score = 0; // the sum of max(volume, 1) / place over the rows where it is above
    bool operator==(const TopRival &) const = default;
};

// The `count` apps that rank above the app most often over the searched rows: the
// leaders at places 1 to 10 other than the app's own, without the excluded store ids and,
// when a developer is given, without that developer's apps; one entry per store id
// (the card with most ratings); kept when above in at least 2 rows; by score, then the
// rows above, both highest first, then name.
std::vector<TopRival> topRivalsFromResults(int count, const std::vector<KeywordRow> &rows,
                                           const QSet<QString> &excludedIds = {}, const QString &developer = {});

} // namespace quorvel
