#include "app/core/util/shared_box.h"
#include "app/core/util/shared_optional.h"
#include "app/core/util/shared_vector.h"

#include <QString>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Counts the values alive, to see each freed once and only by its last box.
struct Tally
{
    explicit Tally(int *alive, int tag = 0) : alive(alive), tag(tag) { ++*alive; }
    Tally(const Tally &other) : alive(other.alive), tag(other.tag) { ++*alive; }
    ~Tally() { --*alive; }
    int *alive;
    int tag;
};

using Box = SharedBox<Tally>;

// Each way of letting a box go frees the value only with its last holder.
TEST(SharedBox, FreesTheValueWithItsLastHolder)
{
    const struct
    {
        const char *what;
        void (*drop)(Box &);
        int made; // values the drop makes for the box instead
    } cases[] = {
        {"reset", [](Box &b) { b.reset(); }, 0},
        {"assigned empty", [](Box &b) { b = Box(); }, 0},
        {"moved out", [](Box &b) { Box taken(std::move(b)); }, 0},
        {"move assigned",
         [](Box &b) {
             Box other;
             other = std::move(b);
         },
         0},
        {"assigned another", [](Box &b) { b = Box::make(b->alive, 2); }, 1},
    };
    for (const auto &c : cases) {
        int alive = 0;
        {
            Box first = Box::make(&alive, 1);
            Box second = first;
            Box third;
            third = second;
            EXPECT_EQ(first.useCount(), 3) << c.what;
            EXPECT_TRUE(first.sameValue(third)) << c.what;
            third = third; // NOLINT: a box assigned to itself keeps its value
            EXPECT_EQ(third->tag, 1) << c.what;
            c.drop(first);
            c.drop(second);
            EXPECT_EQ(third.useCount(), 1) << c.what;
            EXPECT_EQ(third->tag, 1) << c.what;
            EXPECT_EQ(alive, 1 + 2 * c.made) << c.what;
        }
        EXPECT_EQ(alive, 0) << c.what << ": every value freed";
    }
}

// Boxes copied and let go on several threads at once free their value exactly once.
TEST(SharedBox, CopiesLetGoOnThreadsFreeTheValueOnce)
{
    int alive = 0;
    {
        const Box shared = Box::make(&alive);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 20000; ++i) {
                    Box copy = shared;
                    Box again = copy;
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(shared.useCount(), 1);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

// A table's rows hold several of these each: one pointer apiece, empty or not.
TEST(SharedBox, SharedRecordsPartsAreOnePointer)
{
    EXPECT_EQ(sizeof(SharedBox<QString>), sizeof(void *));
    EXPECT_EQ(sizeof(SharedOptional<QString>), sizeof(void *));
    EXPECT_EQ(sizeof(SharedVector<QString>), sizeof(void *));
}

} // namespace
} // namespace quorvel
