/*
 * Tests phrases against store texts and turns the answers into a relevance score or a spot in a
 * listing. A phrase is first resolved through the cache into its words, singular keys and script
 * flag; the string overloads do this and hand on to the code that takes a resolved phrase. Scores
 * and spots rest mainly on two tests: the keys standing in a row, and the keys all present in
 * whatever order. Phrases in unspaced scripts go through a substring search over squeezed text
 * instead. The slices passed around belong to the cache, so it must outlive them and not be swept
 * meanwhile.
 */
#include "app/keywords/matching/phrase_matching.h"

#include "app/keywords/matching/phrase_text.h"
#include "app/sources/markets/market_tables.h"

#include <vector>

namespace quorvel {

namespace {

// Every phrase the app adds is shorter than this. A longer one (only from a foreign or
// damaged file) searched plainly could cost the product of its length and the text's.
constexpr qsizetype plainSearchLimit = 100;

// Whether `needle` stands unbroken in `haystack`, by Knuth-Morris-Pratt: the work is the
// sum of the two lengths whatever they hold.
template <typename Sequence>
bool containsRun(const Sequence &haystack, const Sequence &needle)
{
    const qsizetype length = needle.size();
    if (length == 0)
        return true;
    // border[i]: the longest proper prefix of needle[0..i] that also ends it.
    std::vector<qsizetype> border(size_t(length), 0);
    for (qsizetype i = 1, k = 0; i < length; ++i) {
        // On a mismatch the next shorter border is tried, not zero at once. For a b a b c the
        // borders come out as 0 0 1 2 0.
        while (k > 0 && !(needle[i] == needle[k]))
            k = border[size_t(k - 1)];
        if (needle[i] == needle[k])
            ++k;
        border[size_t(i)] = k;
    }
    // `i` never steps back. Seeking a b a b c in a b a b a b c, the fifth element fails at k = 4,
    // k drops to border[3] = 2, and the run is completed at the seventh. `k` stays below `length`
    // here because a full match returns at once, so `needle[k]` is in range.
    for (qsizetype i = 0, k = 0; i < haystack.size(); ++i) {
        while (k > 0 && !(haystack[i] == needle[k]))
            k = border[size_t(k - 1)];
        if (haystack[i] == needle[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

using Text = PhraseMatchCache::Text;

// The keys of a text, asked whether they hold a key. A title's few keys are read in a row,
// which costs less than hashing the key; a description's many go through their set.
class TextKeys
{
public:
    TextKeys(Text text, PhraseMatchCache &cache)
        : m_keys(cache.matchKeysOf(text))
        , m_many(m_keys.size() > fewKeys)
        , m_set(m_many ? cache.matchKeySetOf(text) : WordSliceSet())
    {}
    bool contains(QStringView key) const { return m_many ? m_set.contains(key) : m_keys.contains(key); }

private:
    static constexpr qsizetype fewKeys = 8;
    // Members are initialised in the order they are declared: `m_many` reads `m_keys`, and `m_set`
    // reads `m_many`. Keep this order. With eight keys or fewer the set is never asked of the
    // cache.
    WordSlices m_keys;
    bool m_many;
    WordSliceSet m_set;
};

bool squeezedContains(Text text, Text phrase, PhraseMatchCache &cache)
{
    const QStringView squeezedText = cache.squeezedOf(text);
    const QStringView squeezedPhrase = cache.squeezedOf(phrase);
    if (squeezedPhrase.size() <= plainSearchLimit)
        return squeezedText.contains(squeezedPhrase);
    return containsRun(squeezedText, squeezedPhrase);
}

// The field, not empty, holds the phrase's keys in a row.
bool fieldHas(Text field, const MatchPhrase &phrase, PhraseMatchCache &cache)
{
    if (phrase.unspaced)
        return squeezedContains(field, phrase.text, cache);
    // A phrase without words, such as one of punctuation alone, has no keys. Without this check
    // the loop below would count it as found at the first position.
    const WordSlices phraseKeys = phrase.keys;
    if (phraseKeys.isEmpty())
        return false;
    const WordSlices fieldKeys = cache.matchKeysOf(field);
    // The limit counts keys here, while in `squeezedContains` it counts UTF-16 units.
    if (phraseKeys.size() > plainSearchLimit)
        return containsRun(fieldKeys, phraseKeys);
    // A phrase with more keys than the field gives no turn of the loop. With field keys photo,
    // editor, pro and phrase keys editor, pro, start 0 fails on its first key and start 1 matches
    // both.
    for (qsizetype start = 0; start + phraseKeys.size() <= fieldKeys.size(); ++start) {
        qsizetype i = 0;
        while (i < phraseKeys.size() && fieldKeys[start + i] == phraseKeys[i])
            ++i;
        if (i == phraseKeys.size())
            return true;
    }
    return false;
}

// An empty field is answered before the cache is asked, so it adds no entry there.
bool fieldHas(const QString &field, const MatchPhrase &phrase, PhraseMatchCache &cache)
{
    return !field.isEmpty() && fieldHas(cache.textOf(field), phrase, cache);
}

// Presence is tested, not number: a phrase that repeats a word is satisfied by one occurrence in
// the text. An unspaced phrase must still stand as one run, since it is not compared by keys.
bool hasAllWords(Text text, const MatchPhrase &phrase, PhraseMatchCache &cache)
{
    if (phrase.unspaced)
        return squeezedContains(text, phrase.text, cache);
    if (phrase.keys.isEmpty())
        return false;
    const TextKeys textKeys(text, cache);
    for (const QStringView key : phrase.keys)
        if (!textKeys.contains(key))
            return false;
    return true;
}

} // namespace

namespace {

// `words` and `keys` run in parallel, one key a word; `titleRelevance` relies on this when it
// pairs them by index.
MatchPhrase matchPhraseIn(PhraseMatchCache::Text text, PhraseMatchCache &cache)
{
    MatchPhrase matched;
    matched.text = text;
    matched.words = cache.wordsOf(matched.text);
    matched.keys = cache.matchKeysOf(matched.text);
    matched.unspaced = cache.isUnspacedScript(matched.text);
    return matched;
}

} // namespace

MatchPhrase matchPhraseOf(const QString &phrase, PhraseMatchCache &cache)
{
    return matchPhraseIn(cache.textOf(phrase), cache);
}

MatchPhrase matchPassingPhraseOf(const QString &phrase, PhraseMatchCache &cache)
{
    return matchPhraseIn(cache.passingTextOf(phrase), cache);
}

bool fieldHasPhrase(const QString &field, const QString &phrase, PhraseMatchCache &cache)
{
    return fieldHas(field, matchPhraseOf(phrase, cache), cache);
}

bool textHasAllWords(const QString &text, const QString &phrase, PhraseMatchCache &cache)
{
    return hasAllWords(cache.textOf(text), matchPhraseOf(phrase, cache), cache);
}

bool keysInOrder(WordSlices titleKeys, WordSlices phraseKeys)
{
    // Taking the earliest match for each phrase key is enough, as it leaves the longest rest of
    // the title. Title keys photo, and, video, editor hold photo, editor: `next` goes to 1, then
    // 2. An empty phrase gives true, so a caller that minds must check first.
    qsizetype next = 0;
    for (const QStringView key : titleKeys)
        if (next < phraseKeys.size() && key == phraseKeys[next])
            ++next;
    return next == phraseKeys.size();
}

bool keysInOrder(const QStringList &titleKeys, const QStringList &phraseKeys)
{
    const auto viewsOf = [](const QStringList &keys) {
        std::vector<QStringView> views(keys.begin(), keys.end());
        return views;
    };
    const std::vector<QStringView> title = viewsOf(titleKeys);
    const std::vector<QStringView> phrase = viewsOf(phraseKeys);
    return keysInOrder(WordSlices(title.data(), qsizetype(title.size())),
                       WordSlices(phrase.data(), qsizetype(phrase.size())));
}

// Compares folded words, not singular keys, so a title starting with "Photos" does not start with
// the phrase "photo".
bool titleStartsWithPhrase(const QString &title, const MatchPhrase &phrase, PhraseMatchCache &cache)
{
    const WordSlices phraseWords = phrase.words;
    const WordSlices titleWords = cache.wordsOfText(title);
    if (phraseWords.isEmpty() || titleWords.size() < phraseWords.size())
        return false;
    for (qsizetype i = 0; i < phraseWords.size(); ++i)
        if (titleWords[i] != phraseWords[i])
            return false;
    return true;
}

bool titleStartsWithPhrase(const QString &title, const QString &phrase, PhraseMatchCache &cache)
{
    return titleStartsWithPhrase(title, matchPhraseOf(phrase, cache), cache);
}

// The checks run from the highest score down, so the first that holds decides.
double titleRelevance(PhraseMatchCache &cache, const QString &title, const MatchPhrase &phrase, EStore store,
                      const QString &subtitle)
{
    const WordSlices phraseWords = phrase.words;
    if (phraseWords.isEmpty())
        return 0;
    const Text titleText = cache.textOf(title);
    if (!title.isEmpty() && fieldHas(titleText, phrase, cache))
        return 1;
    const WordSlices phraseKeys = phrase.keys;
    // Lets other words stand between the phrase's. A single word is left out because `fieldHas`
    // has already settled it.
    if (!phrase.unspaced && phraseWords.size() >= 2 && keysInOrder(cache.matchKeysOf(titleText), phraseKeys))
        return 1;
    if (fieldHas(subtitle, phrase, cache))
        return store == EStore::appStore ? 0.8 : 0.45;
    // The words may be shared between the two fields. With title "Photo Studio", subtitle "Video
    // Editor" and phrase "photo editor", neither field holds the phrase, the join has both words,
    // and "photo" in the title gives 0.4 below.
    if (!hasAllWords(cache.joinedTextOf(titleText, subtitle), phrase, cache))
        return 0;
    // Neither field held the run alone, so here it starts in the title and ends in the subtitle.
    if (phrase.unspaced)
        return 0.4;
    const TextKeys titleKeys(titleText, cache);
    bool anyMeaningful = false;
    for (qsizetype i = 0; i < phraseKeys.size(); ++i) {
        if (isPhraseStopWord(phraseWords[i]))
            continue;
        anyMeaningful = true;
        if (titleKeys.contains(phraseKeys[i]))
            return 0.4;
    }
    if (anyMeaningful)
        return 0.15;
    // Reached when the phrase is stop words throughout: then the title must hold every one of them
    // for 0.4, where otherwise one meaningful word is enough.
    for (const QStringView key : phraseKeys)
        if (!titleKeys.contains(key))
            return 0.15;
    return 0.4;
}

double titleRelevance(PhraseMatchCache &cache, const QString &title, const QString &phrase, EStore store,
                      const QString &subtitle)
{
    return titleRelevance(cache, title, matchPhraseOf(phrase, cache), store, subtitle);
}

EStore storeOfRecord(const StoreListing &listing)
{
    return storeOfMarketCode(listing.marketCode);
}

namespace {

// Tried from the most telling place to the least, and the first hit wins. Name and subtitle need
// the phrase whole; the third field and the search text need only its words.
EListingSpot spotInListingText(const StoreListing &listing, Text searchText, const MatchPhrase &phrase,
                               PhraseMatchCache &cache)
{
    if (fieldHas(listing.name, phrase, cache))
        return EListingSpot::name;
    if (fieldHas(listing.subtitle, phrase, cache))
        return EListingSpot::subtitle;
    if (hasAllWords(cache.textOf(listingThirdField(listing)), phrase, cache))
        return EListingSpot::field;
    if (hasAllWords(searchText, phrase, cache))
        return EListingSpot::spread;
    return EListingSpot::none;
}

} // namespace

EListingSpot phraseSpotInListing(const std::optional<StoreListing> &listing, const QString &phrase,
                                 PhraseMatchCache *cache)
{
    if (!listing)
        return EListingSpot::none;
    if (cache)
        return phraseSpotInListing(listing, matchPhraseOf(phrase, *cache), *cache);
    // This cache lives for the one call; that is enough because the result is an enum and holds no
    // slices.
    PhraseMatchCache fresh;
    return phraseSpotInListingText(*listing, listingSearchText(*listing), phrase, fresh);
}

EListingSpot phraseSpotInListing(const std::optional<StoreListing> &listing, const MatchPhrase &phrase,
                                 PhraseMatchCache &cache)
{
    if (!listing)
        return EListingSpot::none;
    // Both joins are kept by the cache, so further phrases over the same listing find them ready.
    const Text lines = cache.joinedTextOf(cache.textOf(listing->name), listing->subtitle);
    const Text searchText = cache.joinedTextOf(lines, listingThirdField(*listing));
    return spotInListingText(*listing, searchText, phrase, cache);
}

// `searchText` must be that of this same listing, or `spread` would be reported from another text.
EListingSpot phraseSpotInListingText(const StoreListing &listing, const QString &searchText, const QString &phrase,
                                     PhraseMatchCache &cache)
{
    return spotInListingText(listing, cache.textOf(searchText), matchPhraseOf(phrase, cache), cache);
}

} // namespace quorvel
