/*
 * Checks that a vector whose copies share their items splits off its own items when changed, and
 * hands out the shared ones when read. Comparing the address of the held std::vector shows whether
 * two holders share, since equal contents alone would not tell.
 */
#include "app/core/util/shared_vector.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Texts = SharedVector<QString>;

// Each way of changing a copy leaves the copy it came from as it was.
TEST(SharedVector, ChangingACopyLeavesTheOriginal)
{
    const struct
    {
        const char *what;
        void (*change)(Texts &);
        std::vector<QString> after;
    } cases[] = {
        {"push_back", [](Texts &t) { t.push_back("c"); }, {"a", "b", "c"}},
        {"emplace_back", [](Texts &t) { t.emplace_back("c"); }, {"a", "b", "c"}},
        {"index", [](Texts &t) { t[1] = "x"; }, {"a", "x"}},
        {"iterate",
         [](Texts &t) {
             // The loop takes the non-const begin of t, so the items have to be split from the
             // original before the first iterator is handed out.
             for (QString &text : t)
                 text += "!";
         },
         {"a!", "b!"}},
        {"edit", [](Texts &t) { t.edit().erase(t.edit().begin()); }, {"b"}},
        {"assign",
         [](Texts &t) {
             const QString one[] = {"z"};
             t.assign(std::begin(one), std::end(one));
         },
         {"z"}},
        {"vector", [](Texts &t) { t = std::vector<QString>{"v"}; }, {"v"}},
        {"list",
         [](Texts &t) {
             t = {"l", "m"};
         },
         {"l", "m"}},
        {"clear", [](Texts &t) { t.clear(); }, {}},
    };
    for (const auto &c : cases) {
        const Texts original{"a", "b"};
        Texts copy = original;
        // items() gives the held vector itself, so equal addresses mean the copy made no new one;
        // without this the checks below would also pass for a plain deep copy.
        EXPECT_EQ(&copy.items(), &original.items()) << c.what << ": a copy shares the items";
        c.change(copy);
        EXPECT_EQ(original, (std::vector<QString>{"a", "b"})) << c.what;
        EXPECT_EQ(copy, c.after) << c.what;
        EXPECT_EQ(copy.size(), c.after.size()) << c.what;
    }
}

TEST(SharedVector, ReadsAsAVectorWithoutCopying)
{
    Texts texts{"a", "b", "c"};
    const Texts &reader = texts;
    const std::vector<QString> *items = &reader.items();
    // Binding to a reference shows that the conversion yields the held vector; a temporary copy
    // would have another address.
    const std::vector<QString> &asVector = reader;
    EXPECT_EQ(&asVector, items);
    EXPECT_EQ(reader.front(), "a");
    EXPECT_EQ(reader.back(), "c");
    EXPECT_EQ(reader.at(1), "b");
    EXPECT_EQ(std::distance(reader.begin(), reader.end()), 3);
    // The only holder changes the items in place.
    texts.push_back("d");
    // This is the address of the vector object and not of its elements, which may move in memory
    // when push_back needs more room.
    EXPECT_EQ(&reader.items(), items);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Texts(), Texts(std::vector<QString>{}));
    EXPECT_NE(Texts{"a"}, Texts{"b"});
}

} // namespace
} // namespace quorvel
