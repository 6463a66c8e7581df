/*
 * Checks that an optional whose copies share one value still behaves like a separate
 * std::optional. A table runs each way of changing a copy and compares both sides afterwards; the
 * second test covers reading, the empty state and equality.
 */
#include "app/core/util/shared_optional.h"

#include <QString>

#include <utility>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Text = SharedOptional<QString>;

// Each way of changing a copy leaves the copy it came from as it was.
TEST(SharedOptional, ChangingACopyLeavesTheOriginal)
{
    // Each row names a change, applies it to a copy of "a" and gives what the copy must then hold,
    // with nullopt for an emptied one.
    const struct
    {
        const char *what;
        void (*change)(Text &);
        std::optional<QString> after;
    } cases[] = {
        {"deref", [](Text &t) { *t += "!"; }, "a!"},
        {"arrow", [](Text &t) { t->append("?"); }, "a?"},
        {"value", [](Text &t) { t = QStringLiteral("v"); }, "v"},
        {"optional", [](Text &t) { t = std::optional<QString>("o"); }, "o"},
        {"empty optional", [](Text &t) { t = std::optional<QString>(); }, std::nullopt},
        {"nullopt", [](Text &t) { t = std::nullopt; }, std::nullopt},
        {"reset", [](Text &t) { t.reset(); }, std::nullopt},
        {"emplace", [](Text &t) { t.emplace(3, QLatin1Char('e')); }, "eee"},
    };
    for (const auto &c : cases) {
        const Text original = QStringLiteral("a");
        Text copy = original;
        // as_const picks the const access. A plain dereference of the copy may be used for
        // writing, so it would give the copy its own value and the two addresses would differ.
        EXPECT_EQ(&*std::as_const(copy), &*original) << c.what << ": a copy shares the value";
        c.change(copy);
        EXPECT_EQ(original, QStringLiteral("a")) << c.what;
        EXPECT_EQ(copy.toOptional(), c.after) << c.what;
        EXPECT_EQ(copy.has_value(), c.after.has_value()) << c.what;
    }
}

TEST(SharedOptional, ReadsAsAnOptional)
{
    const Text none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(none.value_or("fallback"), "fallback");
    // An empty one throws the standard exception from value(), while value_or falls back without
    // throwing.
    EXPECT_THROW(none.value(), std::bad_optional_access);
    EXPECT_EQ(none, Text(std::optional<QString>()));

    const Text some = QStringLiteral("x");
    ASSERT_TRUE(some);
    EXPECT_EQ(some.value(), "x");
    EXPECT_EQ(some->size(), 1);
    EXPECT_EQ(some.value_or("fallback"), "x");
    EXPECT_FALSE(some == std::nullopt);
    EXPECT_FALSE(some == none);
    // Equal values are equal whether they share one or not.
    EXPECT_EQ(some, Text(QStringLiteral("x")));
    EXPECT_FALSE(some == Text(QStringLiteral("y")));
}

} // namespace
} // namespace quorvel
