/*
 * Builds keyword rows in memory and hands them to the store in one call. Adding starts from
 * phrases and copying from existing keywords, but both cross the phrases with the markets and take
 * the common fields from newKeyword. The two coroutines pass on the count that the store gives
 * back.
 */
#include "app/keywords/ops/keyword_adding.h"

#include "app/core/util/clock.h"
#include "app/keywords/ops/keyword_phrase.h"

#include <QHash>
#include <QUuid>

namespace quorvel {

namespace {

// A typed keyword with nothing marked yet; the rest of the fields are the caller's.
TrackedKeyword newKeyword(const QString &appId, const QString &marketCode, const QString &phrase,
                          const QDateTime &since)
{
    TrackedKeyword keyword;
    // Each call makes a fresh uid, so rows built twice for the same phrase and market still differ
    // in it.
    keyword.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    keyword.appId = appId;
    keyword.marketCode = marketCode;
    keyword.phrase = phrase;
    keyword.origin = EKeywordOrigin::typed;
    keyword.proof = EKeywordProof::unchecked;
    keyword.since = since;
    return keyword;
}

} // namespace

std::vector<TrackedKeyword> phraseKeywordRows(const QString &appId, const QStringList &phrases,
                                              const QStringList &marketCodes, EKeywordProof proof, bool brand)
{
    const QStringList kept = addablePhrases(phrases);
    // The clock is read once, so all rows of the batch carry the same time.
    const QDateTime since = appClock().now();
    std::vector<TrackedKeyword> rows;
    rows.reserve(size_t(kept.size() * marketCodes.size()));
    // Phrases a and b with markets us and de give a and b for us, then a and b for de.
    for (const auto &market : marketCodes)
        for (const auto &phrase : kept)
            rows.push_back(newKeyword(appId, market, phrase, since));
    for (TrackedKeyword &row : rows) {
        row.proof = proof;
        row.brand = brand;
    }
    return rows;
}

// The texts and lists are taken by value because the coroutine may go on after the caller's
// arguments are gone. The store is a reference and must outlive the task.
QCoro::Task<int> addPhrasesToMarkets(KeywordsStore &keywords, QString appId, QStringList phrases,
                                     QStringList marketCodes, EKeywordProof proof, bool brand)
{
    auto adding = keywords.addKeywordRows(phraseKeywordRows(appId, phrases, marketCodes, proof, brand));
    co_return co_await adding;
}

std::vector<TrackedKeyword> copiedKeywordRows(const std::vector<TrackedKeyword> &copied, const QString &targetAppId,
                                              const QStringList &marketCodes)
{
    // Points into the caller's vector, which must not change while the rows are built.
    std::vector<const TrackedKeyword *> firstOfPhrase;
    QSet<QString> phrasesSeen;
    QHash<QString, EKeywordProof> proofOfPhraseMarket;
    for (const auto &keyword : copied) {
        if (!phrasesSeen.contains(keyword.phrase)) {
            phrasesSeen.insert(keyword.phrase);
            firstOfPhrase.push_back(&keyword);
        }
        // Runs for repeats of a phrase as well, so the proof of each market is kept. If the same
        // phrase and market come twice, the later proof replaces the earlier one.
        proofOfPhraseMarket.insert(phraseMarketKey(keyword.phrase, keyword.marketCode), keyword.proof);
    }
    const QDateTime since = appClock().now();
    std::vector<TrackedKeyword> rows;
    for (const auto &market : marketCodes) {
        for (const TrackedKeyword *first : firstOfPhrase) {
            TrackedKeyword row = newKeyword(targetAppId, market, first->phrase, since);
            row.brand = first->brand;
            row.meaning = first->meaning;
            row.meaningLang = first->meaningLang;
            // A phrase tracked only in us and copied to us and de keeps its proof in the us row
            // and starts unchecked in the de row.
            row.proof = proofOfPhraseMarket.value(phraseMarketKey(first->phrase, market), EKeywordProof::unchecked);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

QCoro::Task<int> copyKeywordsToApp(KeywordsStore &keywords, std::vector<TrackedKeyword> copied, QString targetAppId,
                                   QStringList marketCodes)
{
    auto adding = keywords.addKeywordRows(copiedKeywordRows(copied, targetAppId, marketCodes));
    co_return co_await adding;
}

} // namespace quorvel
