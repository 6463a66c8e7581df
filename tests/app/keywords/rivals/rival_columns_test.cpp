// The rival columns a width holds and the low-rating rule, by store.
#include "app/core/util/enum_names.h"
#include "app/keywords/rivals/rival_columns.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(RivalColumns, TheWindowOfColumnsForAWidth)
{
    struct Case
    {
        int offset;
        int count;
        double width;
        RivalColumnWindow window;
    };
    // Each window reads as columns shown, first column, paged. Four columns need 4 x 62 = 248, so
    // 247 still pages. The offset is held to the range that fills the window: 9 of 5 with two
    // shown becomes 5 - 2 = 3, and -2 becomes 0.
    const Case cases[] = {
        {0, 0, 500, {0, 0, false}}, {3, 3, 186, {3, 0, false}}, // three fit exactly
        {0, 4, 188, {2, 0, true}}, // 188 to 247 beside the pager: (188 - 64) / 62 = 2
        {5, 4, 247, {2, 2, true}}, // the first kept at four minus two
        {1, 4, 247, {2, 1, true}},  {0, 5, 40, {1, 0, true}}, // no room: still one column, paged
        {9, 5, 200, {2, 3, true}},  {-2, 5, 200, {2, 0, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rivalColumnWindow(c.offset, c.count, c.width), c.window)
            << c.offset << " " << c.count << " " << c.width;
}

TEST(RivalColumns, ALowRatedLeaderByStore)
{
    struct Case
    {
        EStore store;
        std::optional<double> stars;
        qint64 ratings;
        std::optional<qint64> installs;
        bool low;
    };
    // Low means stars above 0 and below 4.0, backed by enough ratings. The amount depends on the
    // store: 4000 is enough for RuStore but not for the App Store, where 5000 is. On Google Play
    // 100000 installs are enough even with 10 ratings, and so are 5000 ratings with installs
    // unknown.
    const Case cases[] = {
        {EStore::ruStore, 3.9, 4000, std::nullopt, true},
        {EStore::appStore, 3.9, 4000, std::nullopt, false},
        {EStore::appStore, 3.9, 5000, std::nullopt, true},
        {EStore::appStore, 4.0, 90000, std::nullopt, false},
        {EStore::appStore, 0, 90000, std::nullopt, false},
        {EStore::appStore, std::nullopt, 90000, std::nullopt, false},
        {EStore::googlePlay, 3.2, 10, 100000, true},
        {EStore::googlePlay, 3.2, 10, 99999, false},
        {EStore::googlePlay, 3.2, 5000, std::nullopt, true},
        {EStore::ruStore, 3.9, 999, std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A fresh card each time, so no field is carried over from the case before.
        AppCard card;
        card.stars = c.stars;
        card.ratings = c.ratings;
        card.installs = c.installs;
        EXPECT_EQ(isLowRatedLeader(c.store, card), c.low) << enumName(c.store).toStdString() << " " << c.ratings;
    }
}
