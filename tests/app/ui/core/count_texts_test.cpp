/*
 * Checks the functions that turn counts, ratings, decimals and day keys into the short texts a
 * reader sees. Most tests walk a table of inputs and expected texts and hand the function the
 * label table of the row's language, so English and Russian rows run through the same code and
 * differ just in decimal sign, unit words and plural forms. The unit boundaries come first,
 * because the count, bound and card texts tested later show the same compact numbers from 1000 on.
 */
#include "app/ui/core/count_texts.h"

#include "tests/app/ui/core/label_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;
using texts::AppLocale;

namespace {

constexpr auto en = AppLocale::en;
constexpr auto ru = AppLocale::ru;

// One row for the compact and the short form alike: both tests use this type, since both functions
// take a number and a label table.
struct CompactCase
{
    AppLocale locale;
    qint64 number;
    // UTF-8 bytes, because units such as "тыс." are not Latin-1; the tests decode them with
    // fromUtf8 before comparing.
    const char *expected;
};

struct CountCase
{
    AppLocale locale;
    qint64 number;
    // Picks the noun: with true the number 1 reads "1 install", with false "1 rating".
    bool installs;
    const char *expected;
};

// Sets just the id and the three counts that decide the size text; the other fields keep what a
// new AppCard has. An empty optional means that the card does not give that count, which is
// different from a count of 0.
AppCard cardWith(qint64 ratings, std::optional<qint64> installs, std::optional<qint64> installsBelow)
{
    AppCard card;
    card.id = QStringLiteral("com.example.app");
    card.ratings = ratings;
    card.installs = installs;
    card.installsBelow = installsBelow;
    return card;
}

} // namespace

// Each unit starts right after the last number the one below it covers, and the thousand
// unit runs up to 999 999 even where rounding shows 1000.0.
TEST(CountTexts, CompactCountSwitchesUnitsAtEachBoundary)
{
    // The unit is chosen from the whole number before rounding: 999'950 is still below a million,
    // so it is divided by 1000 and 999.95 shows as "1000.0K", while 1'000'000 becomes "1.0M".
    const CompactCase cases[] = {
        {en, 0, "0"},
        {en, 999, "999"},
        {en, 1000, "1.0K"},
        {en, 1049, "1.0K"},
        {en, 12'345, "12.3K"},
        {en, 999'950, "1000.0K"},
        {en, 999'999, "1000.0K"},
        {en, 1'000'000, "1.0M"},
        {en, 2'500'000, "2.5M"},
        {en, 999'999'999, "1000.0M"},
        {en, 1'000'000'000, "1.0B"},
        {en, 12'345'678'901, "12.3B"},
        {ru, 999, "999"},
        {ru, 1000, "1,0 тыс."},
        {ru, 2'500'000, "2,5 млн"},
        {ru, 1'000'000'000, "1,0 млрд"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compactCount(c.number, test::labelTable(c.locale)), QString::fromUtf8(c.expected))
            << c.number << " in " << int(c.locale);
}

// The short form drops the fraction digit from 9.95 of a unit on.
TEST(CountTexts, ShortCountKeepsOneFractionDigitBelowTen)
{
    // 9949 is 9.949 thousands and shows "9.9K". 9950 would round to 10.0 with a fraction digit, so
    // it already shows "10K". At 1'000'000 the next unit starts at 1.0 and the digit returns.
    const CompactCase cases[] = {
        {en, 999, "999"},        {en, 1000, "1.0K"},          {en, 1234, "1.2K"},     {en, 9949, "9.9K"},
        {en, 9950, "10K"},       {en, 12'345, "12K"},         {en, 999'999, "1000K"}, {en, 1'000'000, "1.0M"},
        {en, 25'000'000, "25M"}, {en, 1'000'000'000, "1.0B"}, {ru, 1234, "1,2 тыс."}, {ru, 12'345, "12 тыс."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortCount(c.number, test::labelTable(c.locale)), QString::fromUtf8(c.expected))
            << c.number << " in " << int(c.locale);
}

TEST(CountTexts, RatingTextIsAStarAndOneFractionDigit)
{
    EXPECT_EQ(ratingText(4.5, test::labelTable(en)), QStringLiteral("★ 4.5"));
    EXPECT_EQ(ratingText(4.0, test::labelTable(en)), QStringLiteral("★ 4.0"));
    // 3.96 rounds up to a whole star value, yet the zero after the comma stays, as it does for 4.0
    // above.
    EXPECT_EQ(ratingText(3.96, test::labelTable(ru)), QStringLiteral("★ 4,0"));
}

TEST(CountTexts, FormatDecimalUsesTheLanguagesDecimalSign)
{
    EXPECT_EQ(formatDecimal(2, 3.14159, test::labelTable(en)), QStringLiteral("3.14"));
    EXPECT_EQ(formatDecimal(2, 3.14159, test::labelTable(ru)), QStringLiteral("3,14"));
    // The comma is the Russian decimal sign, not a thousands mark: the first argument asks for
    // three digits, and trailing zeros are kept.
    EXPECT_EQ(formatDecimal(3, 1.0, test::labelTable(ru)), QStringLiteral("1,000"));
    // With no fraction digits the sign goes too, and 41.7 is rounded, not cut to 41.
    EXPECT_EQ(formatDecimal(0, 41.7, test::labelTable(en)), QStringLiteral("42"));
    // 0.615 is stored a little below itself, so it rounds down, where scaling by 100
    // first would give exactly 61.5 and round up.
    EXPECT_EQ(formatDecimal(2, 0.615, test::labelTable(en)), QStringLiteral("0.61"));
    // A change of visibility shows at one decimal: 0.04 is none, 0.06 is a tenth.
    EXPECT_EQ(formatDecimal(1, 0.04, test::labelTable(en)), QStringLiteral("0.0"));
    EXPECT_EQ(formatDecimal(1, 0.06, test::labelTable(en)), QStringLiteral("0.1"));
    EXPECT_EQ(formatDecimal(1, 0.06, test::labelTable(ru)), QStringLiteral("0,1"));
}

TEST(CountTexts, DayAndMonthOfADayKey)
{
    // The year and the day's leading zero are dropped. A key with month 00 or 13, or one that is
    // no date, comes back unchanged, and an empty key stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"2026-12-31", "31 Dec"},     {"2026-01-05", "5 Jan"}, {"2026-13-05", "2026-13-05"},
        {"2026-00-05", "2026-00-05"}, {"bad", "bad"},          {"", ""},
    };
    for (const auto &[day, text] : cases)
        EXPECT_EQ(dayAndMonthText(QString::fromLatin1(day)), QString::fromLatin1(text)) << day;
}

// Below 1000 the count picks the language's plural form; from 1000 the compact number.
TEST(CountTexts, FormatCountPicksPluralFormsAndTheCompactMessage)
{
    // Russian goes by the last digits: 1 and 21 take "установка", 2 and 24 "установки", but 11, 14
    // and 112 take the same form as 5 although they end in 1, 4 and 2. From 1000 on the last
    // digits no longer matter, and the noun stays in the form used for many.
    const CountCase cases[] = {
        {en, 0, true, "0 installs"},       {en, 1, true, "1 install"},
        {en, 21, true, "21 installs"},     {en, 999, true, "999 installs"},
        {en, 1000, true, "1.0K installs"}, {en, 1, false, "1 rating"},
        {en, 2, false, "2 ratings"},       {en, 1500, false, "1.5K ratings"},
        {ru, 0, true, "0 установок"},      {ru, 1, true, "1 установка"},
        {ru, 21, true, "21 установка"},    {ru, 2, true, "2 установки"},
        {ru, 24, true, "24 установки"},    {ru, 5, true, "5 установок"},
        {ru, 11, true, "11 установок"},    {ru, 112, true, "112 установок"},
        {ru, 999, true, "999 установок"},  {ru, 1000, true, "1,0 тыс. установок"},
        {ru, 1, false, "1 оценка"},        {ru, 22, false, "22 оценки"},
        {ru, 14, false, "14 оценок"},      {ru, 3'400'000, false, "3,4 млн оценок"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCount(c.number, c.installs, test::labelTable(c.locale)), QString::fromUtf8(c.expected))
            << c.number << (c.installs ? " installs" : " ratings") << " in " << int(c.locale);
}

TEST(CountTexts, InstallsBelowTextNamesTheCompactBound)
{
    // The bound follows the compact rule: 10'000 gets a unit and a fraction digit, and 500 below
    // stays a whole number.
    EXPECT_EQ(installsBelowText(10'000, test::labelTable(en)), QStringLiteral("under 10.0K installs"));
    EXPECT_EQ(installsBelowText(500, test::labelTable(en)), QStringLiteral("under 500 installs"));
    EXPECT_EQ(installsBelowText(1'000'000, test::labelTable(ru)), QString::fromUtf8("до 1,0 млн установок"));
}

// The bound wins over installs, installs over ratings; a card that gives neither bound
// nor installs shows its ratings, even none.
TEST(CountTexts, AppSizeTextTakesTheFirstCountTheCardHas)
{
    struct Case
    {
        AppLocale locale;
        AppCard card;
        const char *expected;
    };
    // Ratings are 7 in the rows that must not show them, so a wrong choice is visible. The fourth
    // row has installs of 0 and still reads "0 installs": what counts is that the value is
    // present, not that it is above zero.
    const Case cases[] = {
        {en, cardWith(7, 5000, 10'000), "under 10.0K installs"},
        {en, cardWith(7, std::nullopt, 100), "under 100 installs"},
        {en, cardWith(7, 5000, std::nullopt), "5.0K installs"},
        {en, cardWith(7, 0, std::nullopt), "0 installs"},
        {en, cardWith(1, std::nullopt, std::nullopt), "1 rating"},
        {en, cardWith(0, std::nullopt, std::nullopt), "0 ratings"},
        {en, cardWith(2'500'000, std::nullopt, std::nullopt), "2.5M ratings"},
        {ru, cardWith(7, 5000, 10'000), "до 10,0 тыс. установок"},
        {ru, cardWith(7, 3, std::nullopt), "3 установки"},
        {ru, cardWith(21, std::nullopt, std::nullopt), "21 оценка"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(appSizeText(c.card, test::labelTable(c.locale)), QString::fromUtf8(c.expected)) << c.expected;
}
