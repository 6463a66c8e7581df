/*
 * Checks how a market code leads to the language its phrases are written in, and what follows from
 * that: which markets share a language, and which keywords need a meaning for a reader of a given
 * language. A keyword needs none when its market already uses that language or when a meaning in
 * it was already asked for.
 */
#include "app/keywords/meanings/phrase_languages.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(PhraseLanguages, MarketsByTheLanguageTheirPhrasesAreWrittenIn)
{
    // A "gp-" code gives the same language as the plain one. Chinese is split by script, and an
    // unknown code falls back to "en" with or without the prefix.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"us", "en"},      {"gb", "en"},      {"gp-us", "en"}, {"de", "de"}, {"tw", "zh-hant"}, {"hk", "zh-hant"},
        {"mo", "zh-hant"}, {"cn", "zh-hans"}, {"il", "he"},    {"zz", "en"}, {"gp-zz", "en"},   {"rs-ru", "ru"}};
    for (const auto &[market, key] : cases)
        EXPECT_EQ(normaliseLanguage(market), key) << market;
    EXPECT_TRUE(sameLanguage("us", "gb"));
    EXPECT_TRUE(sameLanguage("us", "gp-us"));
    EXPECT_FALSE(sameLanguage("tw", "cn"));
    // The market asked about is left out of its own result, and the others keep the order they
    // were given in.
    EXPECT_EQ(marketsSharingLanguage("us", {"de", "us", "gb", "gp-us", "jp"}), QStringList({"gb", "gp-us"}));
    EXPECT_EQ(marketsSharingLanguage("us", {"us"}), QStringList());
    // The part before the first dash, in lowercase: the script is lost here, unlike in the
    // "zh-hant" key above.
    EXPECT_EQ(primaryLanguageCode({QStringLiteral("zh-Hant-TW"), QStringLiteral("Chinese"), 0}), "zh");
    EXPECT_EQ(primaryLanguageCode({QStringLiteral("EN"), QStringLiteral("English"), 0}), "en");
}

TEST(PhraseLanguages, KeywordsNeedAMeaningOnlyOutsideTheLanguage)
{
    const auto keyword = [](const char *uid, const char *market, std::optional<QString> meaningLang,
                            std::optional<QString> meaning) {
        TrackedKeyword k;
        k.uid = uid;
        k.marketCode = market;
        k.phrase = QStringLiteral("p");
        k.meaningLang = meaningLang;
        k.meaning = meaning;
        return k;
    };
    const std::vector<TrackedKeyword> keywords = {
        keyword("us", "us", std::nullopt, std::nullopt), // written in English
        keyword("jp", "jp", std::nullopt, std::nullopt), // needs one
        keyword("de-done", "de", QStringLiteral("en"), QString()), // asked before, empty: not again
        keyword("de-ru", "de", QStringLiteral("ru"), QStringLiteral("бюджет")), // in another language
        keyword("unknown", "zz", std::nullopt, std::nullopt), // an unknown market counts as English
        keyword("gp-jp", "gp-jp", std::nullopt, std::nullopt),
    };
    QStringList uids;
    for (const auto &k : keywordsNeedingMeaning(keywords, "en"))
        uids << k.uid;
    // "de-done" is skipped because it was asked for in "en", even though the meaning came back
    // empty. "de-ru" is listed because its meaning is in "ru".
    EXPECT_EQ(uids, QStringList({"jp", "de-ru", "gp-jp"}));
    uids.clear();
    for (const auto &k : keywordsNeedingMeaning(keywords, "ru"))
        uids << k.uid;
    // For "ru" the two German keywords change places, and the English ones now need a meaning too.
    EXPECT_EQ(uids, QStringList({"us", "jp", "de-done", "unknown", "gp-jp"}));
}
