#include "app/keywords/table/market_row_refs.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quorvel {
namespace {

std::map<QString, const KeywordRow *> readBack(const MarketRowRefs &refs)
{
    std::map<QString, const KeywordRow *> out;
    QString last;
    for (const auto &[market, row] : refs) {
        EXPECT_EQ(market, row->keyword.marketCode);
        EXPECT_TRUE(out.empty() || last < market) << "not in ascending market order: " << market.toStdString();
        last = market;
        out.emplace(market, row);
    }
    return out;
}

// Rows added in any order, a market's later row in place of its earlier one, read back as
// a map of the same adds would hold them: once each, by market, in the list and in a copy;
// cleared, it starts over.
TEST(MarketRowRefs, ReadsAsAMapOfTheRowsByTheirMarkets)
{
    const char *const markets[] = {"us", "de", "us", "fr", "de", "at", "us"};
    std::vector<KeywordRow> rows(std::size(markets));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].keyword.marketCode = QString::fromLatin1(markets[i]);
    const std::vector<std::vector<size_t>> orders = {
        {}, {0}, {0, 2}, {0, 1}, {1, 0}, {0, 2, 6}, {0, 1, 2}, {1, 0, 2, 3, 4, 5, 6}, {5, 4, 3, 2, 1, 0}, {3, 0, 1, 5},
    };
    for (const std::vector<size_t> &order : orders) {
        MarketRowRefs refs;
        std::map<QString, const KeywordRow *> wanted;
        for (size_t at : order) {
            refs.assign(&rows[at]);
            wanted.insert_or_assign(rows[at].keyword.marketCode, &rows[at]);
        }
        const MarketRowRefs copy = refs;
        const MarketRowRefs *const lists[] = {&refs, &copy};
        for (const MarketRowRefs *list : lists) {
            EXPECT_EQ(list->size(), wanted.size());
            EXPECT_EQ(list->empty(), wanted.empty());
            EXPECT_EQ(readBack(*list), wanted);
        }
        refs.clear();
        EXPECT_TRUE(refs.empty());
        EXPECT_EQ(refs.begin(), refs.end());
        refs.assign(&rows[1]);
        EXPECT_EQ(readBack(refs), (std::map<QString, const KeywordRow *>{{"de", &rows[1]}}));
    }
}

} // namespace
} // namespace quorvel
