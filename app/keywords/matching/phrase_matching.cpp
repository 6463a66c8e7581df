#include "app/keywords/matching/phrase_matching.h"

#include "app/keywords/matching/phrase_text.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

namespace {

bool squeezedContains(const QString &text, const QString &phrase, PhraseMatchCache &cache)
{
    return cache.squeezedTextOf(text).contains(cache.squeezedTextOf(phrase));
}

// The keyword field when the listing is of the App Store, else the description.
const QString &thirdField(const StoreListing &listing)
{
    return storeOfRecord(listing) == EStore::appStore ? listing.keywords : listing.description;
}

} // namespace

bool fieldHasPhrase(const QString &field, const QString &phrase, PhraseMatchCache &cache)
{
    if (field.isEmpty())
        return false;
    if (cache.isUnspacedScriptText(phrase))
        return squeezedContains(field, phrase, cache);
    const QStringList &phraseKeys = cache.matchKeysOf(phrase);
    const QStringList &fieldKeys = cache.matchKeysOf(field);
    if (phraseKeys.isEmpty())
        return false;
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
    const QStringList &phraseKeys = cache.matchKeysOf(phrase);
    if (phraseKeys.isEmpty())
        return false;
    const QSet<QString> &textKeys = cache.matchKeySetOf(text);
    for (const QString &key : phraseKeys)
        if (!textKeys.contains(key))
            return false;
    return true;
}

bool keysInOrder(const QStringList &titleKeys, const QStringList &phraseKeys)
{
    qsizetype next = 0;
    for (const QString &key : titleKeys)
        if (next < phraseKeys.size() && key == phraseKeys[next])
            ++next;
    return next == phraseKeys.size();
}

bool titleStartsWithPhrase(const QString &title, const QString &phrase, PhraseMatchCache &cache)
{
    const QStringList &phraseWords = cache.wordsOfText(phrase);
    const QStringList &titleWords = cache.wordsOfText(title);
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
    const QStringList &phraseWords = cache.wordsOfText(phrase);
    if (phraseWords.isEmpty())
        return 0;
    if (fieldHasPhrase(title, phrase, cache))
        return 1;
    const bool unspaced = cache.isUnspacedScriptText(phrase);
    const QStringList &phraseKeys = cache.matchKeysOf(phrase);
    if (!unspaced && phraseWords.size() >= 2 && keysInOrder(cache.matchKeysOf(title), phraseKeys))
        return 1;
    if (fieldHasPhrase(subtitle, phrase, cache))
        return store == EStore::appStore ? 0.8 : 0.45;
    if (!textHasAllWords(title + QLatin1Char(' ') + subtitle, phrase, cache))
        return 0;
    if (unspaced)
        return 0.4;
    const QSet<QString> &titleKeys = cache.matchKeySetOf(title);
    const QSet<QString> &stopWords = phraseStopWords();
    bool anyMeaningful = false;
    for (qsizetype i = 0; i < phraseKeys.size(); ++i) {
        if (stopWords.contains(phraseWords[i]))
            continue;
        anyMeaningful = true;
        if (titleKeys.contains(phraseKeys[i]))
            return 0.4;
    }
    if (anyMeaningful)
        return 0.15;
    for (const QString &key : phraseKeys)
        if (!titleKeys.contains(key))
            return 0.15;
    return 0.4;
}

QString listingSearchText(const StoreListing &listing)
{
    return listing.name + QLatin1Char(' ') + listing.subtitle + QLatin1Char(' ') + thirdField(listing);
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
    PhraseMatchCache fresh;
    PhraseMatchCache &use = cache ? *cache : fresh;
    if (fieldHasPhrase(listing->name, phrase, use))
        return EListingSpot::name;
    if (fieldHasPhrase(listing->subtitle, phrase, use))
        return EListingSpot::subtitle;
    if (textHasAllWords(thirdField(*listing), phrase, use))
        return EListingSpot::field;
    if (textHasAllWords(listingSearchText(*listing), phrase, use))
        return EListingSpot::spread;
    return EListingSpot::none;
}

} // namespace quorvel
