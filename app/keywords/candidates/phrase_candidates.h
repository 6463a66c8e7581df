#pragma once

#include "app/core/records/domain_records.h"
// normalisedPhrase, the key of a phrase in the pool, and splitKeywordField.
#include "app/core/records/keyword_work.h"
#include "app/keywords/matching/phrase_match_cache.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <set>

namespace quorvel {

// Where a candidate phrase came from.
QUORVEL_ENUM(IdeaOrigin, hints, ai, module, rivals)

// The candidates of one keyword search of one app and market, keyed by the
// normalised phrase (spaces collapsed, lower case).
struct PhraseIdeaPool
{
    QHash<QString, double> weights;
    QHash<QString, std::set<IdeaOrigin>> origins;
    QStringList order; // phrases in the order they entered the pool
    QSet<QString> asked;
    QSet<QString> seen;

    void addOrigin(const QString &phrase, IdeaOrigin origin);
};

// A phrase rivals share, by how many developers use it.
struct RivalPhrase
{
    int count = 0;
    QString phrase;
    bool operator==(const RivalPhrase &) const = default;
};

bool isSeedWord(const QString &word);
bool isGoodNgram(const QStringList &words);
// Seeds from the listing: name pairs and words, subtitle pairs and words, then the
// App Store keyword field; distinct, the first `limit`.
QStringList listingPhrases(const StoreListing &listing, int limit);
// Seeds from an idea's description: pairs, then single words, at most 12.
QStringList aboutPhrases(const QString &text);
// Phrases in the titles of rivals of at least two developers (three for one word), at most 20.
std::vector<RivalPhrase> rivalPhrases(const std::vector<AppCard> &cards, const QString &ownDeveloper,
                                      const std::optional<QString> &ownStoreId);

// The store's hints for a seed weigh their phrases by 1 / position.
void addHintPhrases(PhraseIdeaPool &pool, const QString &seed, const QStringList &hints);
double ideaScore(const PhraseIdeaPool &pool, const QString &phrase, PhraseMatchCache &cache,
                 const std::optional<StoreListing> &listing);
// The weighed phrases, best first, ties by text.
QStringList rankedIdeas(const PhraseIdeaPool &pool, const std::optional<StoreListing> &listing,
                        const QSet<QString> &leaveOut);
// Phrases with an origin that no hint showed yet, in pool order.
QStringList unconfirmedIdeas(const PhraseIdeaPool &pool, const QSet<QString> &leaveOut);

} // namespace quorvel
