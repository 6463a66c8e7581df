/*
 * Turns texts into keyword candidates, then collects and ranks them. Names, subtitles and
 * descriptions are lower-cased, cut into segments at punctuation and split into words, and the
 * words are joined into short runs that never cross a segment. The pool is filled apart from that:
 * addOrigin records who proposed a phrase, addHintPhrases also gives it a weight, and both key it
 * by its normalised form. A phrase with a weight belongs to rankedIdeas and one with origins alone
 * to unconfirmedIdeas, so the first accepted hint for a phrase moves it from the second list to
 * the first.
 */
#include "app/keywords/candidates/phrase_candidates.h"

#include "app/core/records/keyword_work.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/matching/phrase_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace quorvel {

namespace {

constexpr int aboutLimit = 12;
constexpr int rivalLimit = 20;
constexpr int hintMaxCharacters = 100;
constexpr int hintMaxWords = 5;

const QRegularExpression &rivalSegments()
{
    // A hyphen cuts only with a space on both sides, so the two halves of "to-do" stay in one
    // segment and can form a run. The full stop cuts here but not in listingSegments.
    static const QRegularExpression pattern(QStringLiteral("[:;|,!?()\\[\\]/&+–—.]| - "));
    return pattern;
}

const QRegularExpression &listingSegments()
{
    static const QRegularExpression pattern(QStringLiteral("[:;|,!?()\\[\\]/&+–—]| - "));
    return pattern;
}

const QRegularExpression &aboutSegments()
{
    static const QRegularExpression pattern(QStringLiteral("[:;|,!?()\\[\\]/&+–—.\\n]| - "));
    return pattern;
}

const QRegularExpression &titleLikeHint()
{
    static const QRegularExpression pattern(QStringLiteral("[:–—|®™]| - "));
    return pattern;
}

const QRegularExpression &wordBreaks()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isDigitsOnly(const QString &word)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+$"));
    return pattern.match(word).hasMatch();
}

int codePoints(const QString &text)
{
    // QString::size counts UTF-16 units, so a character outside the basic plane would count as
    // two; UCS-4 counts it as one.
    return int(text.toUcs4().size());
}

QStringList wordsOf(const QString &segment, bool keepEmpty)
{
    return segment.split(wordBreaks(), keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
}

void appendDistinct(QStringList &out, QSet<QString> &seen, const QString &phrase)
{
    if (seen.contains(phrase))
        return;
    seen.insert(phrase);
    out << phrase;
}

// The pairs of neighbouring seed words, then the seed words, of one listing field.
void fieldSeeds(const QString &field, QStringList &out, QSet<QString> &seen)
{
    QStringList pairs;
    QStringList singles;
    for (const QString &segment : field.toLower().split(listingSegments())) {
        // Words that are no seed words are dropped before pairing, so the words around them become
        // neighbours: "plan my day" gives the pair "plan day", because "my" has only two letters.
        QStringList kept;
        for (const QString &word : wordsOf(segment, false))
            if (isSeedWord(word))
                kept << word;
        // Words of a script written without spaces are kept as single seeds only, since a pair is
        // joined with a space.
        if (!hasUnspacedScript(segment))
            for (qsizetype i = 1; i < kept.size(); ++i)
                pairs << kept[i - 1] + QLatin1Char(' ') + kept[i];
        singles << kept;
    }
    for (const QString &pair : std::as_const(pairs))
        appendDistinct(out, seen, pair);
    for (const QString &single : std::as_const(singles))
        appendDistinct(out, seen, single);
}

} // namespace

void PhraseIdeaPool::addOrigin(const QString &phrase, IdeaOrigin origin)
{
    const QString key = normalisedPhrase(phrase);
    if (key.isEmpty())
        return;
    // Both maps are checked because a phrase may have entered through either path; this keeps it
    // in the order list once.
    if (!origins.contains(key) && !weights.contains(key))
        order << key;
    origins[key].insert(origin);
}

bool isSeedWord(const QString &word)
{
    if (hasUnspacedScript(word))
        return codePoints(word) >= 2;
    return codePoints(word) >= 3 && !isDigitsOnly(word);
}

bool isGoodNgram(const QStringList &words)
{
    if (words.isEmpty())
        return false;
    for (const QString &word : words)
        if (isDigitsOnly(word))
            return false;
    // Only the ends of the run are checked, so a stop word in the middle of three words is
    // accepted.
    const QSet<QString> &stops = phraseStopWords();
    if (stops.contains(words.first().toLower()) || stops.contains(words.last().toLower()))
        return false;
    return words.size() >= 2 || codePoints(words.first()) >= 3;
}

QStringList listingPhrases(const StoreListing &listing, int limit)
{
    QStringList out;
    QSet<QString> seen;
    fieldSeeds(listing.name, out, seen);
    fieldSeeds(listing.subtitle, out, seen);
    if (storeOfRecord(listing) == EStore::appStore)
        for (const QString &piece : splitKeywordField(listing.keywords)) {
            // A piece of the keyword field is kept whole and tested as one phrase: "to do" passes
            // with five characters, although neither word would pass alone.
            const QString phrase = normalisedPhrase(piece);
            if (isSeedWord(phrase))
                appendDistinct(out, seen, phrase);
        }
    // Name seeds come before subtitle and keyword seeds, so the cut drops the later fields first.
    // A negative limit gives an empty list.
    if (out.size() > limit)
        out.resize(std::max(limit, 0));
    return out;
}

QStringList aboutPhrases(const QString &text)
{
    QStringList pairs;
    QStringList singles;
    const QSet<QString> &stops = phraseStopWords();
    for (const QString &segment : text.toLower().split(aboutSegments())) {
        const bool unspaced = hasUnspacedScript(segment);
        QString previous;
        for (const QString &word : wordsOf(segment, true)) {
            // Unlike in fieldSeeds, a rejected word breaks the chain: "track my spending" gives
            // the singles "track" and "spending" but no pair.
            if (!isSeedWord(word) || stops.contains(word)) {
                previous.clear();
                continue;
            }
            singles << word;
            if (!previous.isEmpty() && !unspaced)
                pairs << previous + QLatin1Char(' ') + word;
            previous = word;
        }
    }
    QStringList out;
    QSet<QString> seen;
    for (const QString &phrase : pairs + singles)
        appendDistinct(out, seen, phrase);
    // Pairs stand first, so twelve distinct pairs leave no room for single words.
    if (out.size() > aboutLimit)
        out.resize(aboutLimit);
    return out;
}

std::vector<RivalPhrase> rivalPhrases(const std::vector<AppCard> &cards, const QString &ownDeveloper,
                                      const std::optional<QString> &ownStoreId)
{
    const QString ownKey = ownDeveloper.trimmed().toLower();
    struct Counted
    {
        QString shown;
        int words = 0;
        QSet<QString> developers;
    };
    std::map<QString, Counted> byKey;
    QSet<QString> seenIds;
    for (const AppCard &card : cards) {
        if ((ownStoreId && card.id == *ownStoreId) || seenIds.contains(card.id))
            continue;
        seenIds.insert(card.id);
        QString developer = card.developer.trimmed().toLower();
        if (!ownKey.isEmpty() && developer == ownKey)
            continue;
        // A card without a developer counts as a developer of its own, keyed by its id; under a
        // shared empty name, all such cards would count as one.
        if (developer.isEmpty())
            developer = QLatin1Char('#') + card.id;
        for (const QString &field : {card.name, card.subtitle}) {
            for (const QString &segment : field.toLower().split(rivalSegments())) {
                if (hasUnspacedScript(segment))
                    continue;
                const QStringList words = wordsOf(segment, false);
                for (qsizetype start = 0; start < words.size(); ++start)
                    for (qsizetype length = 1; length <= 3 && start + length <= words.size(); ++length) {
                        const QStringList run = words.mid(start, length);
                        if (!isGoodNgram(run))
                            continue;
                        // Runs are counted under folded, singular words, so variants of a phrase
                        // add up, while the spelling met first is the one shown. The set of
                        // developers counts a developer once, however many of its apps use the
                        // phrase.
                        QStringList keyWords;
                        for (const QString &word : run)
                            keyWords << singularizeWord(foldText(word));
                        Counted &counted = byKey[keyWords.join(QLatin1Char(' '))];
                        if (counted.shown.isEmpty()) {
                            counted.shown = run.join(QLatin1Char(' '));
                            counted.words = int(run.size());
                        }
                        counted.developers.insert(developer);
                    }
            }
        }
    }
    std::vector<std::pair<RivalPhrase, int>> found;
    for (const auto &[key, counted] : byKey) {
        const int count = int(counted.developers.size());
        if (count >= (counted.words >= 2 ? 2 : 3))
            found.push_back({RivalPhrase{count, counted.shown}, counted.words});
    }
    // At equal counts the longer phrase wins, so with four developers each "habit tracker" comes
    // before "habit". The text decides last, which keeps the order the same on every run.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        if (a.first.count != b.first.count)
            return a.first.count > b.first.count;
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.phrase < b.first.phrase;
    });
    std::vector<RivalPhrase> out;
    for (const auto &[phrase, words] : found) {
        if (int(out.size()) == rivalLimit)
            break;
        out.push_back(phrase);
    }
    return out;
}

void addHintPhrases(PhraseIdeaPool &pool, const QString &seed, const QStringList &hints)
{
    pool.asked.insert(normalisedPhrase(seed));
    int position = 0;
    for (const QString &hint : hints) {
        // The position advances and the key is marked as seen before the filter, so a skipped hint
        // still takes its place: if the first two are skipped, the third still weighs 1/3.
        ++position;
        const QString key = normalisedPhrase(hint);
        pool.seen.insert(key);
        if (titleLikeHint().match(hint).hasMatch() || key.isEmpty() || key.size() > hintMaxCharacters ||
            key.split(QLatin1Char(' ')).size() > hintMaxWords)
            continue;
        if (!pool.origins.contains(key) && !pool.weights.contains(key))
            pool.order << key;
        // Weights add up over calls: a phrase hinted first for one seed and second for another has
        // 1 + 0.5 = 1.5.
        pool.weights[key] += 1.0 / position;
        pool.origins[key].insert(IdeaOrigin::hints);
    }
}

double ideaScore(const PhraseIdeaPool &pool, const QString &phrase, PhraseMatchCache &cache,
                 const std::optional<StoreListing> &listing)
{
    const QString key = normalisedPhrase(phrase);
    const double weight = pool.weights.value(key, 0);
    const auto origins = pool.origins.constFind(key);
    // A phrase without origins counts as having one, so the origin bonus never goes below zero.
    // With weight 1.5, two origins and a spot in the listing, the score is 1.5 + 0.5 + 0.5 = 2.5.
    const int n = origins == pool.origins.constEnd() || origins->empty() ? 1 : int(origins->size());
    const bool inListing = listing && phraseSpotInListing(listing, key, &cache) != EListingSpot::none;
    return weight + (n - 1) * 0.5 + (inListing ? 0.5 : 0);
}

QStringList rankedIdeas(const PhraseIdeaPool &pool, const std::optional<StoreListing> &listing,
                        const QSet<QString> &leaveOut)
{
    PhraseMatchCache cache;
    std::vector<std::pair<double, QString>> scored;
    // The keys are compared with leaveOut as they stand, so that set must hold normalised phrases.
    // The hash has no fixed order, hence the full sort below.
    for (auto it = pool.weights.constBegin(); it != pool.weights.constEnd(); ++it)
        if (!leaveOut.contains(it.key()))
            scored.push_back({ideaScore(pool, it.key(), cache, listing), it.key()});
    std::sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
    QStringList out;
    for (const auto &[score, phrase] : scored)
        out << phrase;
    return out;
}

QStringList unconfirmedIdeas(const PhraseIdeaPool &pool, const QSet<QString> &leaveOut)
{
    QStringList out;
    for (const QString &phrase : pool.order)
        if (pool.origins.contains(phrase) && !pool.weights.contains(phrase) && !leaveOut.contains(phrase))
            out << phrase;
    return out;
}

} // namespace quorvel
