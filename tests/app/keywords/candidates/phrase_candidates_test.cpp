/*
 * Checks the pure text rules that turn listings, descriptions, rival apps and search hints into
 * keyword ideas, with no database or store involved. Phrases are compared in a normal form, lower
 * case with single spaces, so differently typed copies count as one. The first tests cover
 * splitting and word filters, the middle ones the order of phrases drawn from texts and rivals,
 * and the last one how a pool of ideas is weighed, scored and ranked.
 */
#include "app/keywords/candidates/phrase_candidates.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PhraseCandidates, KeywordFieldSeedWordsAndNgrams)
{
    // ASCII, full-width, ideographic and Arabic commas all separate, and empty pieces vanish. A
    // space does not separate, so "a b" stays one keyword.
    EXPECT_EQ(splitKeywordField("photo, editor，filter、,"), QStringList({"photo", "editor", "filter"}));
    EXPECT_EQ(splitKeywordField(""), QStringList());
    EXPECT_EQ(splitKeywordField(" a b ، c"), QStringList({"a b", "c"}));
    // The least length depends on the script: two Latin letters are too few, while two Chinese
    // characters are enough and one is not. Digits alone never seed.
    const std::pair<QString, bool> seeds[] = {{"hd", false},   {"2024", false}, {"app", true},
                                              {"将棋", true},  {"棋", false},   {"ёлка", true}};
    for (const auto &[word, seed] : seeds)
        EXPECT_EQ(isSeedWord(word), seed) << word.toStdString();
    // A stop word or a number at either end spoils the phrase, and a single word must be long
    // enough.
    const std::pair<QStringList, bool> ngrams[] = {
        {{"photo", "editor"}, true}, {{"the", "editor"}, false}, {{"photo", "for"}, false},
        {{"blitz"}, true},           {{"ab"}, false},             {{"photo", "2024"}, false},
    };
    for (const auto &[words, good] : ngrams)
        EXPECT_EQ(isGoodNgram(words), good) << words.join(" ").toStdString();
}

TEST(PhraseCandidates, ListingSeedsInTheirOrder)
{
    StoreListing listing;
    listing.marketCode = "us";
    listing.name = "Photo Editor: Collage Maker";
    listing.subtitle = "HD filters & effects";
    listing.keywords = "retouch, hd,Photo  Booth";
    // Name phrases come first, then single words of the name and subtitle, then the keyword field.
    // "hd" is dropped in both places, and "Photo  Booth" loses its capitals and extra space.
    EXPECT_EQ(listingPhrases(listing, 20),
              QStringList({"photo editor", "collage maker", "photo", "editor", "collage", "maker", "filters",
                           "effects", "retouch", "photo booth"}));
    // The limit cuts the ordered list from its end, so the strongest seeds remain.
    EXPECT_EQ(listingPhrases(listing, 3), QStringList({"photo editor", "collage maker", "photo"}));
    listing.marketCode = "gp-us"; // only the App Store has the keyword field
    EXPECT_FALSE(listingPhrases(listing, 20).contains("retouch"));
    // A dropped short word between two long ones does not break the pair.
    listing.name = "Chess of Kings";
    listing.subtitle.clear();
    EXPECT_EQ(listingPhrases(listing, 5), QStringList({"chess kings", "chess", "kings"}));
}

TEST(PhraseCandidates, DescriptionSeeds)
{
    // Pairs come before single words and do not cross a line or sentence end, so "club track" is
    // absent.
    EXPECT_EQ(aboutPhrases("A simple chess clock for the club.\nTrack blitz games"),
              QStringList({"simple chess", "chess clock", "track blitz", "blitz games", "simple", "chess", "clock",
                           "club", "track", "blitz", "games"}));
    QString many;
    for (int i = 0; i < 30; ++i)
        many += QString("word%1. ").arg(QChar('a' + i % 26)) + QString(i, 'x') + " ";
    // Only the cap is checked here, whatever phrases the filler yields.
    EXPECT_LE(aboutPhrases(many).size(), 12);
}

AppCard cardOf(const QString &id, const QString &name, const QString &developer)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.developer = developer;
    return card;
}

TEST(PhraseCandidates, RivalPhrasesCountDevelopers)
{
    // Three spellings of one developer, differing in case and a trailing space, count once, and a
    // phrase needs at least two developers.
    const std::vector<AppCard> oneDeveloper{cardOf("1", "Chess Clock Pro", "Acme"), cardOf("2", "Chess Clock Free", "acme "),
                                            cardOf("3", "Chess Clocks", "ACME")};
    EXPECT_TRUE(rivalPhrases(oneDeveloper, "", std::nullopt).empty());

    // The own app and the second card with id 1 must not count. If both did, "chess clock" would
    // have four developers instead of two.
    const std::vector<AppCard> two{cardOf("1", "Chess Clock Pro", "Acme"), cardOf("2", "Chess Clocks", "Beta"),
                                   cardOf("own", "Chess Clock", "Beta2"), cardOf("1", "Chess Clock", "Dup")};
    const auto found = rivalPhrases(two, "", QString("own"));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], (RivalPhrase{2, "chess clock"})); // "clocks" is the same key, the first shown stays
    for (const RivalPhrase &phrase : found)
        EXPECT_NE(phrase.phrase, "chess"); // one word needs three developers

    // Without a developer each app counts as its own; the own developer's apps are skipped.
    const std::vector<AppCard> nameless{cardOf("1", "Blitz", ""), cardOf("2", "Blitz", ""), cardOf("3", "Blitz", ""),
                                        cardOf("4", "Blitz", "Me")};
    // The fourth card is skipped because " me" and "Me" match once trimmed and lower-cased, which
    // leaves three.
    EXPECT_EQ(rivalPhrases(nameless, " me", std::nullopt), (std::vector<RivalPhrase>{{3, "blitz"}}));
}

TEST(PhraseCandidates, HintsWeighThePoolAndRankIt)
{
    PhraseIdeaPool pool;
    pool.addOrigin("Chess  Timer", IdeaOrigin::ai);
    pool.addOrigin("chess timer", IdeaOrigin::module);
    pool.addOrigin("blitz clock", IdeaOrigin::ai);
    // A hint weighs one divided by its place: "blitz clock" is fourth and gets 0.25, "chess" is
    // fifth and gets 0.2. Refused hints still take up their place.
    addHintPhrases(pool, " Chess ", {"chess clock", "Photo Editor - Pro", "chess game™", "blitz clock", "chess"});
    EXPECT_TRUE(pool.asked.contains("chess"));
    EXPECT_TRUE(pool.seen.contains("photo editor - pro"));
    EXPECT_DOUBLE_EQ(pool.weights.value("chess clock"), 1);
    EXPECT_FALSE(pool.weights.contains("photo editor - pro"));
    EXPECT_FALSE(pool.weights.contains("chess game™"));
    EXPECT_DOUBLE_EQ(pool.weights.value("blitz clock"), 0.25);
    EXPECT_DOUBLE_EQ(pool.weights.value("chess"), 0.2);
    // Found by the model and a module, never in hints: unconfirmed, not ranked.
    EXPECT_EQ(unconfirmedIdeas(pool, {}), QStringList{"chess timer"});
    EXPECT_EQ(rankedIdeas(pool, std::nullopt, {}), QStringList({"chess clock", "blitz clock", "chess"}));

    StoreListing listing;
    listing.marketCode = "us";
    listing.name = "Chess";
    PhraseMatchCache cache;
    EXPECT_DOUBLE_EQ(ideaScore(pool, "blitz clock", cache, listing), 0.25 + 0.5); // two origins
    EXPECT_DOUBLE_EQ(ideaScore(pool, "chess", cache, listing), 0.2 + 0.5); // in the listing
    // The phrase passed in the last argument is left out. The others rank by score, 0.75 against
    // 0.7.
    EXPECT_EQ(rankedIdeas(pool, listing, {"chess clock"}), QStringList({"blitz clock", "chess"}));
}

} // namespace
} // namespace quorvel
