// Locale resolution and the cardinal plural rules of both languages.

#include "app/texts/app_locale.h"
#include "app/texts/plural_rules.h"
#include "app/texts/translation_settings.h"

#include <gtest/gtest.h>

using namespace quorvel::texts;

// Only a well-formed tag whose language is ru gives Russian; other languages and malformed tags
// fall back to English, never to an error. Both "-" and "_" separate the parts. Script and country
// do not change the answer: "ru-UA" is Russian, while "uk" is English.
TEST(LocaleFromTag, ResolvesTagsToAppLanguages)
{
    struct Case
    {
        // Kept as a plain C string so that a failing row can print its tag through the stream
        // below.
        const char *tag;
        AppLocale locale;
    };
    // The malformed rows guard against matching by prefix. "ru-", "russian" and " ru" all hold the
    // letters ru, yet none of them is a tag, so each must give en. The empty tag is a normal input
    // with the same answer.
    const Case cases[] = {
        {"ru", AppLocale::ru},
        {"ru-RU", AppLocale::ru},
        {"ru_RU", AppLocale::ru},
        {"ru-Cyrl-RU", AppLocale::ru},
        {"ru-Cyrl", AppLocale::ru},
        {"ru-UA", AppLocale::ru},
        {"en", AppLocale::en},
        {"en-US", AppLocale::en},
        {"en_GB", AppLocale::en},
        {"de-DE", AppLocale::en},
        {"uk", AppLocale::en},
        {"zh-Hant-TW", AppLocale::en},
        {"es-419", AppLocale::en},
        {"fil", AppLocale::en},
        // Not tags: upper-case language, lower-case country, three-letter country.
        {"RU", AppLocale::en},
        {"ru-ru", AppLocale::en},
        {"ru-RUS", AppLocale::en},
        {"", AppLocale::en},
        {"russian", AppLocale::en},
        {"ru-", AppLocale::en},
        {" ru", AppLocale::en},
    };
    for (const Case &c : cases)
        EXPECT_EQ(localeFromTag(QString::fromUtf8(c.tag)), c.locale) << c.tag;
}

TEST(LocaleFromTag, MatchesPartsByLanguageCode)
{
    // The script and country parts are optional and default to absent.
    EXPECT_EQ(matchLocaleParts(u"ru"), AppLocale::ru);
    // The country must not outvote the language: ru with KZ stays Russian, and en with RU below
    // stays English.
    EXPECT_EQ(matchLocaleParts(u"ru", QStringView(u"Cyrl"), QStringView(u"KZ")), AppLocale::ru);
    EXPECT_EQ(matchLocaleParts(u"en", std::nullopt, QStringView(u"RU")), AppLocale::en);
    EXPECT_EQ(matchLocaleParts(u"und"), AppLocale::en);
    EXPECT_EQ(matchLocaleParts(u"de", std::nullopt, QStringView(u"DE")), AppLocale::en);
    EXPECT_EQ(languageCode(AppLocale::en), QStringLiteral("en"));
    EXPECT_EQ(languageCode(AppLocale::ru), QStringLiteral("ru"));
}

TEST(LocaleFromTag, PlatformLocalesByTheirLanguage)
{
    EXPECT_EQ(localeFromPlatformLocale(QLocale(QLocale::Russian, QLocale::Russia)), AppLocale::ru);
    // Same rule as for tags: the language decides and the country Ukraine is ignored.
    EXPECT_EQ(localeFromPlatformLocale(QLocale(QLocale::Russian, QLocale::Ukraine)), AppLocale::ru);
    EXPECT_EQ(localeFromPlatformLocale(QLocale(QLocale::German, QLocale::Germany)), AppLocale::en);
    // The C locale has no Russian language, so it takes the English fallback.
    EXPECT_EQ(localeFromPlatformLocale(QLocale::c()), AppLocale::en);
    // The tag carries the script as well as language and country. Its form is one that the tag
    // table above resolves to ru, so a platform locale turned into a tag can be read back.
    EXPECT_EQ(localeTag(QLocale(QLocale::Russian, QLocale::CyrillicScript, QLocale::Russia)),
              QStringLiteral("ru-Cyrl-RU"));
}

TEST(PluralRules, Russian)
{
    struct Case
    {
        // A double, so that whole counts and fractions such as 1.5 share one table.
        double count;
        PluralCategory category;
    };
    // The last two digits decide before the last one: 21 and 101 end in 1 and are one, but 11 and
    // 111 are many; 22 is few, but 12 is many. Zero has a category of its own, and a fraction is
    // other. 1.0 equals 1, so it is one.
    const Case cases[] = {
        {1, PluralCategory::one},     {21, PluralCategory::one},   {101, PluralCategory::one},
        {2, PluralCategory::few},     {3, PluralCategory::few},    {4, PluralCategory::few},
        {22, PluralCategory::few},    {104, PluralCategory::few},  {5, PluralCategory::many},
        {25, PluralCategory::many},   {11, PluralCategory::many},  {12, PluralCategory::many},
        {14, PluralCategory::many},   {111, PluralCategory::many}, {112, PluralCategory::many},
        {10, PluralCategory::many},   {100, PluralCategory::many}, {0, PluralCategory::zero},
        {1.5, PluralCategory::other}, {1.0, PluralCategory::one},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pluralCategory(u"ru", c.count), c.category) << c.count;
}

TEST(PluralRules, English)
{
    struct Case
    {
        double count;
        PluralCategory category;
    };
    // Only the value 1 is one. 21 is other here although it is one in Russian, and -1 is other
    // because the sign is not dropped.
    const Case cases[] = {
        {1, PluralCategory::one},    {1.0, PluralCategory::one},  {0, PluralCategory::zero},
        {2, PluralCategory::other},  {21, PluralCategory::other}, {0.5, PluralCategory::other},
        {-1, PluralCategory::other}, {11, PluralCategory::other},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pluralCategory(u"en", c.count), c.category) << c.count;
}

TEST(PluralRules, MissingFormsFallBackToOther)
{
    // given: zero, one, two, few, many, other
    const bool oneOther[6] = {false, true, false, false, false, true};
    const bool withZero[6] = {true, true, false, false, false, true};
    // Has no zero form, which is what makes the Russian lookup of 0 below fall through to other.
    const bool russian[6] = {false, true, false, true, true, true};
    // 0 falls in the category zero. That form is not given here, so the choice moves to other;
    // with withZero the same count stays on zero.
    EXPECT_EQ(choosePluralForm(u"en", 0, oneOther), PluralCategory::other);
    EXPECT_EQ(choosePluralForm(u"en", 0, withZero), PluralCategory::zero);
    EXPECT_EQ(choosePluralForm(u"ru", 0, russian), PluralCategory::other); // not many
    EXPECT_EQ(choosePluralForm(u"ru", 0, withZero), PluralCategory::zero);
    // 22 is few in Russian, and a message with just one and other has no such form, so other is
    // used rather than the nearest plural.
    EXPECT_EQ(choosePluralForm(u"ru", 22, oneOther), PluralCategory::other);
    EXPECT_EQ(choosePluralForm(u"ru", 22, russian), PluralCategory::few);
    EXPECT_EQ(choosePluralForm(u"ru", 25, russian), PluralCategory::many);
    EXPECT_EQ(choosePluralForm(u"ru", 21, russian), PluralCategory::one);
}
