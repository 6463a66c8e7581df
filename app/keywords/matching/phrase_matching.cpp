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
        while (k > 0 && !(needle[i] == needle[k]))
            k = border[size_t(k - 1)];
        if (needle[i] == needle[k])
            ++k;
        border[size_t(i)] = k;
    }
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

// The keys of a text, asked whether they hold a key. A title's few keys are read in a row,
// which costs less than hashing the key; a description's many go through their set.
class TextKeys
{
public:
    TextKeys(const QString &text, PhraseMatchCache &cache)
        : m_keys(cache.matchKeysOf(text))
        , m_many(m_keys.size() > fewKeys)
        , m_set(m_many ? cache.matchKeySetOf(text) : WordSliceSet())
    {}
    bool contains(QStringView key) const { return m_many ? m_set.contains(key) : m_keys.contains(key); }

private:
    static constexpr qsizetype fewKeys = 8;
    WordSlices m_keys;
    bool m_many;
    WordSliceSet m_set;
};

bool squeezedContains(const QString &text, const QString &phrase, PhraseMatchCache &cache)
{
    const QStringView squeezedText = cache.squeezedTextOf(text);
    const QStringView squeezedPhrase = cache.squeezedTextOf(phrase);
    if (squeezedPhrase.size() <= plainSearchLimit)
        return squeezedText.contains(squeezedPhrase);
    return containsRun(squeezedText, squeezedPhrase);
}

} // namespace

bool fieldHasPhrase(const QString &field, const QString &phrase, PhraseMatchCache &cache)
{
    if (field.isEmpty())
        return false;
    if (cache.isUnspacedScriptText(phrase))
        return squeezedContains(field, phrase, cache);
    const WordSlices phraseKeys = cache.matchKeysOf(phrase);
    const WordSlices fieldKeys = cache.matchKeysOf(field);
    if (phraseKeys.isEmpty())
        return false;
    if (phraseKeys.size() > plainSearchLimit)
        return containsRun(fieldKeys, phraseKeys);
    for (qsizetype start = 0; start + phraseKeys.size() <= fieldKeys.size(); ++start) {
        qsizetype i = 0;
        while (i < phraseKeys.size() && fieldKeys[start + i] == phraseKeys[i])
            ++i;
        if (i == phraseKeys.size())
            return true;
    }
    return false;
}

bool textHasAllWords(const QString &text, const QString &phrase, PhraseMatchCache &cache)
{
    if (cache.isUnspacedScriptText(phrase))
        return squeezedContains(text, phrase, cache);
    const WordSlices phraseKeys = cache.matchKeysOf(phrase);
    if (phraseKeys.isEmpty())
        return false;
    const TextKeys textKeys(text, cache);
    for (const QStringView key : phraseKeys)
        if (!textKeys.contains(key))
            return false;
    return true;
}

bool keysInOrder(WordSlices titleKeys, WordSlices phraseKeys)
{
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

bool titleStartsWithPhrase(const QString &title, const QString &phrase, PhraseMatchCache &cache)
{
    const WordSlices phraseWords = cache.wordsOfText(phrase);
    const WordSlices titleWords = cache.wordsOfText(title);
    if (phraseWords.isEmpty() || titleWords.size() < phraseWords.size())
        return false;
    for (qsizetype i = 0; i < phraseWords.size(); ++i)
        if (titleWords[i] != phraseWords[i])
            return false;
    return true;
}

double titleRelevance(PhraseMatchCache &cache, const QString &title, const QString &phrase, EStore store,
                      const QString &subtitle)
{
    const WordSlices phraseWords = cache.wordsOfText(phrase);
    if (phraseWords.isEmpty())
        return 0;
    if (fieldHasPhrase(title, phrase, cache))
        return 1;
    const bool unspaced = cache.isUnspacedScriptText(phrase);
    const WordSlices phraseKeys = cache.matchKeysOf(phrase);
    if (!unspaced && phraseWords.size() >= 2 && keysInOrder(cache.matchKeysOf(title), phraseKeys))
        return 1;
    if (fieldHasPhrase(subtitle, phrase, cache))
        return store == EStore::appStore ? 0.8 : 0.45;
    if (!textHasAllWords(cache.joinedText(title, subtitle), phrase, cache))
        return 0;
    if (unspaced)
        return 0.4;
    const TextKeys titleKeys(title, cache);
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
    for (const QStringView key : phraseKeys)
        if (!titleKeys.contains(key))
            return 0.15;
    return 0.4;
}

EStore storeOfRecord(const StoreListing &listing)
{
    return storeOfMarketCode(listing.marketCode);
}

EListingSpot phraseSpotInListing(const std::optional<StoreListing> &listing, const QString &phrase,
                                 PhraseMatchCache *cache)
{
    if (!listing)
        return EListingSpot::none;
    if (cache)
        return phraseSpotInListingText(*listing, listingSearchText(*listing, *cache), phrase, *cache);
    PhraseMatchCache fresh;
    return phraseSpotInListingText(*listing, listingSearchText(*listing), phrase, fresh);
}

EListingSpot phraseSpotInListingText(const StoreListing &listing, const QString &searchText, const QString &phrase,
                                     PhraseMatchCache &cache)
{
    if (fieldHasPhrase(listing.name, phrase, cache))
        return EListingSpot::name;
    if (fieldHasPhrase(listing.subtitle, phrase, cache))
        return EListingSpot::subtitle;
    if (textHasAllWords(listingThirdField(listing), phrase, cache))
        return EListingSpot::field;
    if (textHasAllWords(searchText, phrase, cache))
        return EListingSpot::spread;
    return EListingSpot::none;
}

} // namespace quorvel
