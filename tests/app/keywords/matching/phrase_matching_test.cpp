#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/matching/phrase_text.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

std::string joined(const QStringList &list)
{
    return list.join('|').toStdString();
}

TEST(PhraseText, FoldingAndWordsMeetAcrossForms)
{
    // Each pair must give the same words; the expected words follow.
    struct Case
    {
        QString one;
        QString other;
        std::string words;
    };
    const Case cases[] = {
        {QStringLiteral("Café"), QStringLiteral("cafe"), "cafe"},
        {QStringLiteral("ёлка"), QStringLiteral("елка"), "елка"},
        {QStringLiteral("Café Ёлка"), QStringLiteral("cafe елка"), "cafe|елка"},
        // Decomposed input is composed before the fold table sees it.
        {QStringLiteral("Cafe\u0301"), QStringLiteral("café"), "cafe"},
        {QStringLiteral("İstanbul"), QStringLiteral("istanbul"), "istanbul"},
        {QStringLiteral("I\u0307stanbul"), QStringLiteral("istanbul"), "istanbul"},
        {QStringLiteral("ΟΔΟΣ"), QStringLiteral("οδος"), "οδοσ"},
        // Combining marks stay in their word.
        {QStringLiteral("हिन्दी ऐप"), QStringLiteral("हिन्दी-ऐप"), "हिन्दी|ऐप"},
        {QStringLiteral("Photo-Editor, PRO!"), QStringLiteral("photo editor pro"), "photo|editor|pro"},
        // Letters outside the basic plane are letters too.
        {QStringLiteral("\U0001D400bc x"), QStringLiteral("\U0001D400bc-x"), "\U0001D400bc|x"},
        // Full-width letters lower but are not width-folded.
        {QStringLiteral("ＡＰＰ"), QStringLiteral("ａｐｐ"), "ａｐｐ"},
        // Not in the table: ß and æ stay.
        {QStringLiteral("Straße Æble"), QStringLiteral("straße æble"), "straße|æble"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(joined(splitWords(c.one)), c.words) << c.one.toStdString();
        EXPECT_EQ(joined(splitWords(c.other)), c.words) << c.other.toStdString();
    }
    EXPECT_EQ(foldText(QStringLiteral("Café Ёлка")), QStringLiteral("cafe елка"));
    EXPECT_TRUE(splitWords(QStringLiteral(" -,!? ")).isEmpty());
}

// The words as a Unicode-aware pattern cuts the folded text: every run of characters
// that are neither letters, marks nor digits parts two words.
QStringList wordsByPattern(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return foldText(text).split(breaks, Qt::SkipEmptyParts);
}

TEST(PhraseText, WordsAreCutAsTheUnicodeWordPatternCutsThem)
{
    QString loneHigh = QStringLiteral("photo editor ");
    loneHigh.append(QChar(0xD83D));
    QString loneLow = QStringLiteral("  ");
    loneLow.append(QChar(0xDE00));
    loneLow.append(QStringLiteral(" x"));
    QString reversedPair = QStringLiteral("a");
    reversedPair.append(QChar(0xDE00));
    reversedPair.append(QChar(0xD83D));
    const QString texts[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral(" -,!?\t\n\u3000\u00a0 "),
        QStringLiteral("word"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("Photo-Editor, PRO!"),
        QStringLiteral("don't rock'n'roll l’été o'neil"),
        QStringLiteral("self-care — well‐being – x‑ray"),
        QStringLiteral("2048 3d v2.0 1,000,000 50% #1 $9.99 ½ ² ⅷ Ⅻ ٣٤ १२"),
        QStringLiteral("a_b a.b a/b a\\b a+b a&b a@b a:b"),
        QStringLiteral("写真編集アプリ 写真、編集・アプリ，ｘ"),
        QStringLiteral("ＡＰＰ ｐｒｏ １２３"),
        QStringLiteral("Фоторедактор: ЁЛКА-ёлка, «кавычки»"),
        QStringLiteral("ΟΔΟΣ οδός"),
        QStringLiteral("😀 photo😀editor 👍🏽ok 👨‍👩‍👧 🇯🇵jp"),
        QStringLiteral("Cafe\u0301 e\u0308 a\u20DD b\u0903 \u0301lead"),
        QStringLiteral("हिन्दी-ऐप ไทย ພາສາ ქართული العربية עברית"),
        QStringLiteral("\U0001D400bc-x \U00020000\U00020001 \U0001F600\U0001F601"),
        QStringLiteral("zero\u200Bwidth join\u200Der soft\u00ADhyphen bom\uFEFFmark"),
        QStringLiteral("İstanbul I\u0307stanbul Straße Æble ǅ ǈ"),
        QStringLiteral("tab\tnew\nline\rreturn\u2028sep\u2029para"),
        loneHigh,
        loneLow,
        reversedPair,
    };
    for (const QString &text : texts)
        EXPECT_EQ(joined(splitWords(text)), joined(wordsByPattern(text))) << text.toStdString();
}

TEST(PhraseText, EveryCodePointIsKeptOrCutAsThePatternDoes)
{
    // Each code point between two letters, and alone between spaces: a letter, mark or
    // digit joins its neighbours, anything else parts them. A block of code points a text.
    constexpr char32_t block = 1024;
    for (char32_t first = 1; first < 0x110000; first += block) {
        QString text;
        for (char32_t point = first; point < first + block && point < 0x110000; ++point) {
            if (QChar::isSurrogate(point))
                continue;
            const auto units = QChar::fromUcs4(point);
            const QStringView one = units;
            text += u'a';
            text += one;
            text += u"b ";
            text += one;
            text += u' ';
        }
        const QStringList ours = splitWords(text);
        const QStringList theirs = wordsByPattern(text);
        ASSERT_EQ(joined(ours), joined(theirs)) << "code points from U+" << std::hex << uint32_t(first);
    }
}

TEST(PhraseText, SqueezingTakesOutEverySpaceAndSeparator)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("写真 編集"), QStringLiteral("写真編集")},
        {QStringLiteral("写真\u3000編集"), QStringLiteral("写真編集")},
        {QStringLiteral("写真\u00a0編集"), QStringLiteral("写真編集")},
        {QStringLiteral("写真、編集・アプリ，x,y·z"), QStringLiteral("写真編集アプリxyz")},
        {QStringLiteral("Ｘ \t\nY"), QStringLiteral("ｘy")},
    };
    for (const auto &[text, squeezed] : cases)
        EXPECT_EQ(squeezeText(text), squeezed) << text.toStdString();
}

TEST(PhraseText, SingularKeys)
{
    const std::pair<QString, QString> cases[] = {
        {"bus", "bus"},
        {"gas", "gas"},
        {"yes", "yes"},
        {"news", "news"},
        {"lens", "lens"},
        {"plus", "plus"},
        {"this", "this"},
        {"always", "always"},
        {"macos", "macos"},
        {"games", "game"},
        {"boxes", "box"},
        {"classes", "class"},
        {"cities", "city"},
        {"movie", "movy"},
        {"movies", "movy"},
        {"ties", "tie"},
        {"class", "class"},
        {"watches", "watch"},
        {"glasses", "glass"},
        {"dishes", "dish"},
        {"notes", "note"},
        {"quizes", "quiz"},
        {"game", "game"},
        // Lengths are code points: four astral letters are a word of four.
        {QStringLiteral("\U0001D400\U0001D401\U0001D402s"), QStringLiteral("\U0001D400\U0001D401\U0001D402")},
        {QStringLiteral("\U0001D400\U0001D401s"), QStringLiteral("\U0001D400\U0001D401s")},
    };
    for (const auto &[word, key] : cases)
        EXPECT_EQ(singularizeWord(word), key) << word.toStdString();
}

TEST(PhraseText, UnspacedScriptsAndStopWords)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("写真"), true},       {QStringLiteral("かな"), true},    {QStringLiteral("한국어"), true},
        {QStringLiteral("ภาษาไทย"), true},    {QStringLiteral("ພາສາລາວ"), true}, {QStringLiteral("မြန်မာ"), true},
        {QStringLiteral("ខ្មែរ"), true},       {QStringLiteral("photo"), false},  {QStringLiteral("\U00020000"), false},
        {QStringLiteral("hello 世界"), true},
    };
    for (const auto &[text, unspaced] : cases)
        EXPECT_EQ(hasUnspacedScript(text), unspaced) << text.toStdString();
    EXPECT_EQ(phraseStopWords().size(), 54);
    EXPECT_TRUE(phraseStopWords().contains(QStringLiteral("для")));
}

TEST(PhraseMatching, WholePhrasesAndAllWords)
{
    struct Case
    {
        QString field;
        QString phrase;
        bool whole;
        bool allWords;
    };
    const Case cases[] = {
        {"Photo Editor & Collage", "photo editor", true, true},
        {"Editor for photo", "photo editor", false, true},
        {"Best Photos Editors", "photo editor", true, true},
        {QStringLiteral("写真編集アプリ"), QStringLiteral("写真 編集"), true, true},
        {"", "photo", false, false},
        {"photo", "-,-", false, false},
        {"photo", "photo", true, true},
        {"photo", "photo editor", false, false},
        // A lone surrogate (text no store sends, only broken UTF-16) parts words like a sign.
        {QStringLiteral("Photo ") + QChar(char16_t(0xD83D)) + QStringLiteral(" Editor"), "photo editor", true, true},
        {QStringLiteral("Photo") + QChar(char16_t(0xD83D)) + QStringLiteral("Editor"), "photo editor", true, true},
        {QStringLiteral("Photo Editor ") + QChar(char16_t(0xDE00)), "photo editor", true, true},
        {QStringLiteral("写真") + QChar(char16_t(0xD83D)) + QStringLiteral("編集"), QStringLiteral("写真 編集"), false,
         false},
        {QStringLiteral("写真編集") + QChar(char16_t(0xD83D)), QStringLiteral("写真 編集"), true, true},
    };
    for (const Case &c : cases) {
        PhraseMatchCache cache;
        EXPECT_EQ(fieldHasPhrase(c.field, c.phrase, cache), c.whole) << c.field.toStdString();
        EXPECT_EQ(textHasAllWords(c.field, c.phrase, cache), c.allWords) << c.field.toStdString();
    }
    EXPECT_TRUE(keysInOrder({"photo", "collage", "editor"}, {"photo", "editor"}));
    EXPECT_FALSE(keysInOrder({"editor", "photo"}, {"photo", "editor"}));
    PhraseMatchCache cache;
    EXPECT_TRUE(titleStartsWithPhrase("Chess Clock: timer", "chess clock", cache));
    EXPECT_FALSE(titleStartsWithPhrase("Chess", "chess clock", cache));
    EXPECT_FALSE(titleStartsWithPhrase("Chess", "", cache));
    // Starts compare words, not keys.
    EXPECT_FALSE(titleStartsWithPhrase("Games hub", "game", cache));
}

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Phrases past the app's own 100 characters come only from a foreign or damaged file;
// a 100,000-character title and a 50,000-character phrase still get the right answer.
TEST(PhraseMatching, LongPhrasesInLongTextsFindTheSameRuns)
{
    const QString ka = QStringLiteral("家");
    const QString kei = QStringLiteral("計");
    struct Case
    {
        const char *name;
        QString field;
        QString phrase;
        bool whole;
    };
    const Case cases[] = {
        {"words: the run at the very end", repeated("uhr ", 25000) + "x", repeated("uhr ", 12500) + "x", true},
        {"words: the last word missing", repeated("uhr ", 25000), repeated("uhr ", 12500) + "x", false},
        {"words: the run after a longer false start", repeated("uhr ", 200) + "x " + repeated("uhr ", 20000),
         repeated("uhr ", 150) + "x", true},
        {"words: a phrase longer than the field", repeated("uhr ", 150), repeated("uhr ", 151), false},
        {"unspaced: the odd sign first", repeated(ka, 100000), kei + repeated(ka, 49999), false},
        {"unspaced: the odd sign first, found", repeated(ka, 50000) + kei + repeated(ka, 50000),
         kei + repeated(ka, 49999), true},
        {"unspaced: the odd sign last", repeated(ka, 99999) + kei, repeated(ka, 49999) + kei, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PhraseMatchCache cache;
        EXPECT_EQ(fieldHasPhrase(c.field, c.phrase, cache), c.whole);
        EXPECT_EQ(titleRelevance(cache, c.field, c.phrase, EStore::appStore, QString()) == 1, c.whole);
    }

    // Seeded runs over two words, beside a plain search of every start.
    std::mt19937 random(7);
    int found = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        QStringList field;
        QStringList phrase;
        const int fieldWords = 101 + int(random() % 300);
        const int phraseWords = 101 + int(random() % 40);
        for (int i = 0; i < fieldWords; ++i)
            field << (random() % 8 ? "a" : "b");
        // Half the phrases are taken from the field, so both answers come up.
        const int from = int(random() % std::max(1, fieldWords - phraseWords));
        for (int i = 0; i < phraseWords; ++i)
            phrase << (round % 2 && from + i < fieldWords ? field[from + i] : (random() % 8 ? "a" : "b"));
        bool plain = false;
        for (int start = 0; !plain && start + phraseWords <= fieldWords; ++start)
            plain = field.mid(start, phraseWords) == phrase;
        PhraseMatchCache cache;
        EXPECT_EQ(fieldHasPhrase(field.join(' '), phrase.join(' '), cache), plain) << round;
        found += plain;
    }
    EXPECT_GT(found, 0);
    EXPECT_LT(found, rounds);
}

TEST(PhraseMatching, TitleRelevance)
{
    struct Case
    {
        QString title;
        QString subtitle;
        QString phrase;
        EStore store;
        double relevance;
    };
    const Case cases[] = {
        {"Photo Editor & Collage", "", "photo editor", EStore::appStore, 1},
        {"Photo Collage Editor", "", "photo editor", EStore::appStore, 1},
        {"Collage", "Photo editor for all", "photo editor", EStore::appStore, 0.8},
        {"Collage", "Photo editor for all", "photo editor", EStore::googlePlay, 0.45},
        {"Editor for photo", "", "photo editor", EStore::appStore, 0.4},
        {"Collage", "", "photo editor", EStore::appStore, 0},
        {"App the best", "", "the best app", EStore::appStore, 0.4},
        {"The app", "best of all", "the best app", EStore::appStore, 0.15},
        {"Editor", "photo in the subtitle", "photo editor", EStore::appStore, 0.4},
        {"Collage", "photo and an editor", "photo editor", EStore::appStore, 0.15},
        {QStringLiteral("編集アプリ"), QStringLiteral("写真"), QStringLiteral("写真 編集"), EStore::appStore, 0},
        {QStringLiteral("写真編集"), "", QStringLiteral("写真 編集"), EStore::appStore, 1},
        {"Photo", "", " - ", EStore::appStore, 0},
        {"", "", "photo", EStore::appStore, 0},
    };
    for (const Case &c : cases) {
        PhraseMatchCache cache;
        EXPECT_DOUBLE_EQ(titleRelevance(cache, c.title, c.phrase, c.store, c.subtitle), c.relevance)
            << c.title.toStdString() << " / " << c.subtitle.toStdString();
    }
    // A pass weighs every title against a phrase looked up once, in one cache for all the
    // phrases and titles, each case twice (the second time from what the cache learnt).
    PhraseMatchCache pass;
    for (int round = 0; round < 2; ++round)
        for (const Case &c : cases) {
            const MatchPhrase phrase = matchPhraseOf(c.phrase, pass);
            EXPECT_DOUBLE_EQ(titleRelevance(pass, c.title, phrase, c.store, c.subtitle), c.relevance)
                << c.title.toStdString() << " / " << c.subtitle.toStdString() << " / round " << round;
            EXPECT_EQ(titleStartsWithPhrase(c.title, phrase, pass), titleStartsWithPhrase(c.title, c.phrase, pass))
                << c.title.toStdString();
        }
}

TEST(PhraseMatching, SpotInTheListing)
{
    StoreListing apple;
    apple.marketCode = "us";
    apple.name = "Chess Master";
    apple.subtitle = "Play with friends";
    apple.keywords = "puzzle,clock,openings";
    apple.description = "Learn tactics and endgames";
    StoreListing play = apple;
    play.marketCode = "gp-us";
    struct Case
    {
        StoreListing listing;
        QString phrase;
        EListingSpot spot;
    };
    const Case cases[] = {
        {apple, "chess", EListingSpot::name},          {apple, "play with friend", EListingSpot::subtitle},
        {apple, "clock puzzles", EListingSpot::field}, {apple, "chess clock", EListingSpot::spread},
        {apple, "tactics", EListingSpot::none},        {play, "tactics", EListingSpot::field},
        {play, "clock", EListingSpot::none},
    };
    // The pass's cache joins each listing's fields once and finds the same spots.
    PhraseMatchCache pass;
    for (const Case &c : cases) {
        EXPECT_EQ(phraseSpotInListing(c.listing, c.phrase), c.spot) << c.phrase.toStdString();
        EXPECT_EQ(phraseSpotInListing(c.listing, c.phrase, &pass), c.spot) << c.phrase.toStdString();
        EXPECT_EQ(phraseSpotInListing(c.listing, matchPhraseOf(c.phrase, pass), pass), c.spot)
            << c.phrase.toStdString();
    }
    EXPECT_EQ(phraseSpotInListing(std::nullopt, "chess"), EListingSpot::none);
    EXPECT_EQ(storeOfRecord(play), EStore::googlePlay);
    EXPECT_EQ(listingSearchText(apple), "Chess Master Play with friends puzzle,clock,openings");
}

// The joined texts the presence checks read: the two lines, and all a store searches, its
// third field being the App Store's keyword field and the description elsewhere.
TEST(ListingTextJoin, JoinsTheFieldsEachStoreSearches)
{
    struct Case
    {
        QString market;
        const char *lines;
        const char *search;
    };
    const Case cases[] = {
        {"us", "Chess Master Play with friends", "Chess Master Play with friends puzzle,clock,openings"},
        {"gp-us", "Chess Master Play with friends", "Chess Master Play with friends Learn tactics"},
        {"rs-ru", "Chess Master Play with friends", "Chess Master Play with friends Learn tactics"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.market.toStdString());
        StoreListing listing;
        listing.marketCode = c.market;
        listing.name = "Chess Master";
        listing.subtitle = "Play with friends";
        listing.keywords = "puzzle,clock,openings";
        listing.description = "Learn tactics";
        const ListingTextJoiner joiner;
        EXPECT_EQ(joiner.lines(listing), QString::fromUtf8(c.lines));
        EXPECT_EQ(joiner.search(listing), QString::fromUtf8(c.search));
    }
}

TEST(PhraseMatchCache, OneFieldIsSplitOnceForManyPhrases)
{
    PhraseMatchCache cache = initPhraseMatchCache();
    EXPECT_EQ(cache.wordEntries(), 0u);
    const QString field = "Photo Editor & Collage Maker";
    // References handed out earlier survive the texts that go in later.
    const WordSlices fieldWords = cache.wordsOfText(field);
    for (const char *phrase : {"photo editor", "collage maker", "maker", "editor photo", "x"})
        fieldHasPhrase(field, phrase, cache);
    EXPECT_EQ(joined(fieldWords.toStringList()), "photo|editor|collage|maker");
    // The field and the five phrases, each once.
    EXPECT_EQ(cache.wordEntries(), 6u);
}

// A cache kept across passes, as the listing page keeps one across keystrokes: a long
// text is known again by its buffer, a text of the same length typed over is not taken
// for it, and a sweep lets go of the texts no pass asked for since the last one.
TEST(PhraseMatchCache, AKeptCacheFollowsTextsTypedOverAndLetsTheOldOnesGo)
{
    PhraseMatchCache cache = initPhraseMatchCache();
    QString description = QStringLiteral("Track every bill and expense of the family budget in one place");
    EXPECT_EQ(joined(cache.wordsOfText(description).toStringList()),
              "track|every|bill|and|expense|of|the|family|budget|in|one|place");
    EXPECT_TRUE(fieldHasPhrase(description, "family budget", cache));
    // The same length, another last word: typed over in place, as an editor's text is.
    description.replace(description.size() - 5, 5, QStringLiteral("house"));
    EXPECT_EQ(cache.wordsOfText(description).last().toString(), "house");
    EXPECT_FALSE(fieldHasPhrase(description, "one place", cache));
    EXPECT_TRUE(fieldHasPhrase(description, "one house", cache));
    // A copy of the text shares its buffer and is the same text.
    const QString copy = description;
    EXPECT_EQ(cache.matchKeysOf(copy).data(), cache.matchKeysOf(description).data());

    cache.sweep();
    const size_t kept = cache.textEntries();
    // The next pass asks for the phrases and the new text only.
    description += QStringLiteral(" today");
    EXPECT_TRUE(fieldHasPhrase(description, "family budget", cache));
    EXPECT_TRUE(fieldHasPhrase(description, "one house", cache));
    cache.sweep();
    EXPECT_EQ(cache.textEntries(), 3u) << "of " << kept << " texts only the new one and the two phrases stay";
    EXPECT_EQ(joined(cache.wordsOfText(description).toStringList()),
              "track|every|bill|and|expense|of|the|family|budget|in|one|house|today");
}

// A join is made once for the texts it joins: asked again through a copy of a text it comes
// back as it was; a text typed over in place gets a join of its own; a sweep lets go of the
// joins no pass asked for since the last one.
TEST(PhraseMatchCache, AJoinIsMadeOnceAndFollowsTheTextsItJoins)
{
    PhraseMatchCache cache;
    QString title = QStringLiteral("Chess Clock");
    const QString subtitle = QStringLiteral("Timer for games");
    const QString &joinedOnce = cache.joinedText(title, subtitle);
    EXPECT_EQ(joinedOnce, "Chess Clock Timer for games");
    const QString copy = title;
    EXPECT_EQ(&cache.joinedText(copy, subtitle), &joinedOnce);
    EXPECT_EQ(cache.joinedText(title, QString()), "Chess Clock ");
    // Joined from a text already looked up: the same join, and its words are those of the join.
    const PhraseMatchCache::Text joinedFromTitle = cache.joinedTextOf(cache.textOf(copy), subtitle);
    EXPECT_EQ(cache.stringOf(joinedFromTitle).constData(), joinedOnce.constData());
    EXPECT_EQ(cache.wordsOf(joinedFromTitle).data(), cache.wordsOfText(joinedOnce).data());
    EXPECT_EQ(joined(cache.wordsOf(joinedFromTitle).toStringList()), "chess|clock|timer|for|games");

    title.replace(0, 5, QStringLiteral("Shogi"));
    EXPECT_EQ(cache.joinedText(title, subtitle), "Shogi Clock Timer for games");
    EXPECT_TRUE(textHasAllWords(cache.joinedText(title, subtitle), "shogi timer", cache));
    EXPECT_FALSE(textHasAllWords(cache.joinedText(title, subtitle), "chess timer", cache));
    EXPECT_EQ(cache.joinedEntries(), 3u);

    cache.sweep();
    cache.joinedText(title, subtitle);
    cache.sweep();
    EXPECT_EQ(cache.joinedEntries(), 1u) << "only the join asked for since the first sweep stays";
    EXPECT_EQ(cache.joinedText(title, subtitle), "Shogi Clock Timer for games");
}

// A title's few keys are read in a row, a long text's through their set: either way every
// key of the phrase must be there, and a key that only starts one of the text's is not.
TEST(PhraseMatching, AllWordsOfShortAndLongTexts)
{
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    struct Case
    {
        QString text;
        QString phrase;
        bool allWords;
    };
    const Case cases[] = {
        {"Chess clocks for two", "clock chess", true},
        {"Chess clocks for two", "clock three", false},
        {"Chessboard", "chess", false},
        {longText + "chess clocks", "clock chess", true},
        {longText + "chessboard", "chess word3", false},
        {longText, "word39 word0", true},
    };
    for (const Case &c : cases) {
        PhraseMatchCache cache;
        EXPECT_EQ(textHasAllWords(c.text, c.phrase, cache), c.allWords) << c.phrase.toStdString();
        EXPECT_EQ(titleRelevance(cache, c.text, c.phrase, EStore::appStore, QString()) > 0, c.allWords)
            << c.phrase.toStdString();
    }
}

// The cache keeps a text's words as slices of its one folded copy and its changed keys in
// a text of their own: for texts that fold, split or singularise awkwardly they must be the
// words and keys the plain string steps give, and stay so in a copy of the cache and after
// a sweep has moved them to new blocks.
TEST(PhraseMatchCache, KeptSlicesAreThePlainWordsAndKeys)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("   ,;  "),
        QStringLiteral("Игры для детей: ЁЛКА и ёжики"),
        QStringLiteral("将棋 アプリ 対局ゲーム"),
        QStringLiteral("Don't stop—l'amour's well-being categories"),
        QStringLiteral("Chess 🎉 clocks 👍🏽 boxes"),
        QStringLiteral("Cafe\u0301s na\u0308ive ıstanbul İstanbul"),
        QStringLiteral("ΟΔΟΣ stories lenses news"),
        QStringLiteral("brushes foxes quizzes churches dishes buses"),
        QString(QChar(0xD83D)) + QStringLiteral(" lone half"),
    };
    PhraseMatchCache cache;
    const auto expectPlain = [](PhraseMatchCache &in, const QString &text) {
        SCOPED_TRACE(text.toStdString());
        const QStringList words = splitWords(text);
        QStringList keys;
        for (const QString &word : words)
            keys.append(singularizeWord(word));
        EXPECT_EQ(in.wordsOfText(text).toStringList(), words);
        EXPECT_EQ(in.matchKeysOf(text).toStringList(), keys);
        const WordSliceSet keySet = in.matchKeySetOf(text);
        for (const QString &key : keys)
            EXPECT_TRUE(keySet.contains(key)) << key.toStdString();
        EXPECT_FALSE(keySet.contains(QStringLiteral("zz-not-a-key")));
        EXPECT_EQ(in.squeezedTextOf(text).toString(), squeezeText(text));
    };
    for (const QString &text : texts)
        expectPlain(cache, text);
    PhraseMatchCache copy = cache;
    cache.sweep();
    for (const QString &text : texts) {
        expectPlain(copy, text);
        expectPlain(cache, text);
    }
    EXPECT_EQ(copy.textEntries(), cache.textEntries());

    // A passing text is learnt in blocks of its own, used again by the next one: each
    // gives the plain words and keys while it is the last, and none is held.
    PhraseMatchCache passing;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const PhraseMatchCache::Text once = passing.passingTextOf(text);
        const QStringList words = splitWords(text);
        QStringList keys;
        for (const QString &word : words)
            keys.append(singularizeWord(word));
        EXPECT_EQ(passing.wordsOf(once).toStringList(), words);
        EXPECT_EQ(passing.matchKeysOf(once).toStringList(), keys);
        const WordSliceSet keySet = passing.matchKeySetOf(once);
        for (const QString &key : keys)
            EXPECT_TRUE(keySet.contains(key)) << key.toStdString();
        EXPECT_EQ(passing.squeezedOf(once).toString(), squeezeText(text));
        // Asked again, by a copy of another buffer too, it is the same.
        const QString again(text.constData(), text.size());
        EXPECT_EQ(passing.wordsOf(passing.passingTextOf(again)).data(), passing.wordsOf(once).data());
    }
    EXPECT_EQ(passing.textEntries(), 0u);
}

} // namespace
} // namespace quorvel
