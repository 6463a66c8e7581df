#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/matching/listing_text_join.h"
#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/matching/word_slices.h"

#include <optional>

namespace quorvel {

// The tests of a phrase against store text. Each takes the pass's cache.

// A phrase looked up in the cache once, with its words, keys and script, for the many
// checks of one row: each leader's title and the listing's fields.
struct MatchPhrase
{
    PhraseMatchCache::Text text;
    WordSlices words;
    WordSlices keys;
    bool unspaced = false;
};
MatchPhrase matchPhraseOf(const QString &phrase, PhraseMatchCache &cache);
// The same for a phrase of one use, a keyword row's: not kept in the pass's tables, and
// valid until another phrase is matched so (`PhraseMatchCache::passingTextOf`).
MatchPhrase matchPassingPhraseOf(const QString &phrase, PhraseMatchCache &cache);

// Whether the field holds the phrase whole: its keys in a row (squeezed
// containment for scripts written without spaces).
bool fieldHasPhrase(const QString &field, const QString &phrase, PhraseMatchCache &cache);
// Whether the text holds every key of the phrase, in any order.
bool textHasAllWords(const QString &text, const QString &phrase, PhraseMatchCache &cache);
// Whether the phrase keys form a subsequence of the title keys.
bool keysInOrder(const QStringList &titleKeys, const QStringList &phraseKeys);
bool keysInOrder(WordSlices titleKeys, WordSlices phraseKeys);
// Whether the title's first folded words are the phrase's words.
bool titleStartsWithPhrase(const QString &title, const QString &phrase, PhraseMatchCache &cache);
bool titleStartsWithPhrase(const QString &title, const MatchPhrase &phrase, PhraseMatchCache &cache);
// How much a result's title (and subtitle) is about the phrase, in [0, 1].
double titleRelevance(PhraseMatchCache &cache, const QString &title, const QString &phrase, EStore store,
                      const QString &subtitle);
double titleRelevance(PhraseMatchCache &cache, const QString &title, const MatchPhrase &phrase, EStore store,
                      const QString &subtitle);

// The store of a listing's market.
EStore storeOfRecord(const StoreListing &listing);
// Where the phrase stands in the listing; none without a listing.
EListingSpot phraseSpotInListing(const std::optional<StoreListing> &listing, const QString &phrase,
                                 PhraseMatchCache *cache = nullptr);
EListingSpot phraseSpotInListing(const std::optional<StoreListing> &listing, const MatchPhrase &phrase,
                                 PhraseMatchCache &cache);
// The same for one of many phrases over one listing, its search text
// (`listingSearchText`) joined once by the caller.
EListingSpot phraseSpotInListingText(const StoreListing &listing, const QString &searchText, const QString &phrase,
                                     PhraseMatchCache &cache);

} // namespace quorvel
