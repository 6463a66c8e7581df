/*
 * These tests pin down the parse helpers that answer with an optional: bad text gives an empty
 * result instead of an exception. The date and URI tests run tables of inputs through one helper
 * each, while the last test passes its own lambdas to the generic wrapper to see which exceptions
 * it absorbs.
 */
#include "app/core/util/parse_functions.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ParseFunctions, DateTimesFromIsoTextOrNothing)
{
    struct Case
    {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // QDateTime equality compares instants, so 12:00 at +02:00 matches this value: 12:00 minus two
    // hours is 10:00 UTC. Rows without an offset expect local time instead, which keeps them
    // independent of the machine's zone.
    const QDateTime tenUtc(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const std::vector<Case> cases{
        {"2024-05-01T10:00:00Z", tenUtc},
        {"2024-05-01T12:00:00+02:00", tenUtc},
        {"2024-05-01T10:00:00.250Z", tenUtc.addMSecs(250)},
        {"2024-05-01 10:00:00Z", tenUtc},
        {"2024-05-01T10:00:00", QDateTime(QDate(2024, 5, 1), QTime(10, 0))},
        {"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0))},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"2024-05-01T25:00:00Z", std::nullopt},
        {"2024-05-01T10:00:00Zjunk", std::nullopt},
        {"1714557600", std::nullopt},
        {"01/05/2024", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto parsed = parseDateTimeOrNull(QString::fromUtf8(c.text));
        // ASSERT ends the test at the first mismatch, because the comparison below dereferences
        // the expected value and needs both sides to be present.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed)
            EXPECT_EQ(*parsed, *c.expected) << c.text;
    }
}

TEST(ParseFunctions, UrisByTheStrictReadingOrNothing)
{
    struct Case
    {
        const char *text;
        bool valid;
    };
    // Relative references count as valid, but raw spaces, broken percent escapes and an unclosed
    // IPv6 bracket do not.
    const std::vector<Case> cases{
        {"https://github.com/someone/stores", true},
        {"http://127.0.0.1:11434/api", true},
        {"mailto:someone@example.test", true},
        {"relative/path", true},
        {"https://example.test/a%20b", true},
        {"", false},
        {"https://example.test/a b", false},
        {"https://example.test/%zz", false},
        {"http://[::1", false},
        {"https://exa mple.test", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseUriOrNull(QString::fromUtf8(c.text)).has_value(), c.valid) << c.text;
    // The table only checks presence, so this also checks the parsed content.
    EXPECT_EQ(parseUriOrNull(QStringLiteral("https://github.com/a/b"))->host(), QStringLiteral("github.com"));
}

TEST(ParseFunctions, OnlyFormatAndArgumentFailuresGiveNothing)
{
    auto format = [](const QString &) -> int { throw FormatError("bad form"); };
    auto argument = [](const QString &) -> int { throw ArgumentError("bad argument"); };
    // Any other exception has to reach the caller, so that a broken parser is not mistaken for bad
    // input.
    auto other = [](const QString &) -> int { throw std::runtime_error("the parser broke"); };
    EXPECT_FALSE(parseOrNull(format, QStringLiteral("x")));
    EXPECT_FALSE(parseOrNull(argument, QStringLiteral("x")));
    EXPECT_THROW(parseOrNull(other, QStringLiteral("x")), std::runtime_error);
    EXPECT_EQ(parseOrNull([](const QString &t) { return t.size(); }, QStringLiteral("abc")), 3);
}
