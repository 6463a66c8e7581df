/*
 * Holds the top-apps view's sums and tests: the column fit from pixel widths, the weak-rating test
 * on one card, and the count of keywords where another app stands higher. The functions keep no
 * state and do not call each other.
 */
#include "app/keywords/views/top_apps_layout.h"

#include "app/sources/markets/market_tables.h"

#include <algorithm>

namespace quorvel {

TopAppsColumn topAppsColumnFor(int width, int keywordWidth, int firstWidth, int numbersWidth)
{
    // A width of 700 with 300, 100 and 100 taken leaves 186 after padding: 5 icons, and a column
    // of 5 * 34 + 14 = 184. Too little room still gives 3 icons and a width of 116.
    const int room = width - keywordWidth - firstWidth - numbersWidth - TopAppsColumn::padding;
    // Floor division, so a room short of even one icon still rounds down.
    const int fitting = room >= 0 ? room / TopAppsColumn::iconStep : -1;
    TopAppsColumn column;
    column.icons = std::clamp(fitting, TopAppsColumn::leastIcons, TopAppsColumn::mostIcons);
    column.width = column.icons * TopAppsColumn::iconStep + TopAppsColumn::padding;
    return column;
}

bool isLowRatedLeader(const AppCard &card, const QString &marketCode)
{
    // A card without a rating, or with 0, counts as unrated and not as low rated.
    if (!card.stars || *card.stars <= 0 || *card.stars >= 4)
        return false;
    switch (storeOfMarketCode(marketCode)) {
    case EStore::googlePlay:
        return card.installs.value_or(0) >= 100'000 || card.ratings >= 5'000;
    case EStore::ruStore:
        return card.ratings >= 1'000;
    case EStore::appStore:
        break;
    }
    return card.ratings >= 5'000;
}

int rivalOutranksCount(const std::vector<KeywordRow> &rows, const QString &storeId, const QString &marketCode)
{
    int count = 0;
    for (const KeywordRow &row : rows) {
        if (row.keyword.muted || !row.day() || row.keyword.marketCode != marketCode)
            continue;
        const qsizetype index = row.ranking().indexOf(storeId);
        if (index < 0)
            continue;
        // The index starts at 0 and ranks at 1: index 2 is place 3, which beats a rank of 5. An
        // equal place does not count.
        const int position = int(index) + 1;
        if (!row.rank() || *row.rank() > position)
            ++count;
    }
    return count;
}

} // namespace quorvel
