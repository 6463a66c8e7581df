#include "app/keywords/table/keyword_row_refs.h"
#include "app/keywords/table/market_row_refs.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

std::vector<const KeywordRow *> addressesOf(const KeywordRowRefs &refs)
{
    std::vector<const KeywordRow *> out;
    for (const KeywordRow &row : refs)
        out.push_back(&row);
    return out;
}

// Each way of making a list of 0 to 4 rows reads the same rows in the same order, by
// iteration, index, front and back, in the list and in a copy of it; cleared, it starts over.
TEST(KeywordRowRefs, EveryWayOfFillingReadsTheSameRows)
{
    std::vector<KeywordRow> rows(4);
    for (size_t count = 0; count <= rows.size(); ++count) {
        std::vector<KeywordRow> some(rows.begin(), rows.begin() + long(count));
        std::vector<const KeywordRow *> wanted;
        for (const KeywordRow &row : some)
            wanted.push_back(&row);
        KeywordRowRefs pushed;
        for (const KeywordRow &row : some)
            pushed.push_back(row);
        KeywordRowRefs reserved;
        reserved.reserve(count);
        for (const KeywordRow &row : some)
            reserved.push_back(row);
        const KeywordRowRefs fromPointers(wanted);
        const KeywordRowRefs fromRows(some);
        const KeywordRowRefs *const made[] = {&pushed, &reserved, &fromPointers, &fromRows};
        for (const KeywordRowRefs *refs : made) {
            const KeywordRowRefs copy = *refs;
            for (const KeywordRowRefs &list : {*refs, copy}) {
                ASSERT_EQ(list.size(), count);
                EXPECT_EQ(list.empty(), count == 0);
                EXPECT_EQ(addressesOf(list), wanted) << count;
                EXPECT_EQ(list.end() - list.begin(), long(count));
                for (size_t i = 0; i < count; ++i)
                    EXPECT_EQ(&list[i], wanted[i]) << count << " at " << i;
                if (count > 0) {
                    EXPECT_EQ(&list.front(), wanted.front());
                    EXPECT_EQ(&list.back(), wanted.back());
                }
            }
        }
        pushed.clear();
        EXPECT_TRUE(pushed.empty());
        pushed.push_back(rows[3]);
        pushed.push_back(rows[0]);
        EXPECT_EQ(addressesOf(pushed), (std::vector<const KeywordRow *>{&rows[3], &rows[0]})) << count;
    }
}

// A huge table holds two of these lists for each of a million phrases, nearly all of one row:
// such a list keeps its row in place, in the room of two pointers, and a copy of a longer one
// is a list of its own that the original's later rows do not reach.
TEST(KeywordRowRefs, AOneRowListTakesTwoPointersAndACopyIsItsOwn)
{
    EXPECT_LE(sizeof(KeywordRowRefs), 2 * sizeof(void *));
    EXPECT_LE(sizeof(MarketRowRefs), 2 * sizeof(void *));
    std::vector<KeywordRow> rows(3);
    KeywordRowRefs original;
    original.push_back(rows[0]);
    original.push_back(rows[1]);
    const KeywordRowRefs copy = original;
    original.push_back(rows[2]);
    EXPECT_EQ(addressesOf(copy), (std::vector<const KeywordRow *>{&rows[0], &rows[1]}));
    EXPECT_EQ(addressesOf(original), (std::vector<const KeywordRow *>{&rows[0], &rows[1], &rows[2]}));
    KeywordRowRefs assigned;
    assigned.push_back(rows[2]);
    assigned = copy;
    EXPECT_EQ(addressesOf(assigned), addressesOf(copy));
}

} // namespace
} // namespace quorvel
