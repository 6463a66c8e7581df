#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QStringList>

#include <vector>

namespace quorvel {

// Adds the phrases (normalised, see `addablePhrases`) as typed keywords of the app in
// each market, markets outer, phrases inner. A phrase a market tracks already is
// skipped. Gives the number of rows written; the store announces the app when any was.
// Every new row gets the proof, unchecked unless given (the store's suggestions are
// confirmed), and the brand mark when asked (a brand phrase added to one more market).
QCoro::Task<int> addPhrasesToMarkets(KeywordsStore &keywords, QString appId, QStringList phrases,
                                     QStringList marketCodes, EKeywordProof proof = EKeywordProof::unchecked,
                                     bool brand = false);

// Copies the keywords' distinct phrases into each market of the target app: brand
// mark and meaning from the first keyword given with the phrase, the proof of the
// keyword that had the phrase in that same market code (else unchecked). Gives the
// number of rows written.
QCoro::Task<int> copyKeywordsToApp(KeywordsStore &keywords, std::vector<TrackedKeyword> copied, QString targetAppId,
                                   QStringList marketCodes);

// The rows the two services above would write, for a caller that writes them in a
// transaction of its own (rows a market tracks already are then left to INSERT OR IGNORE).
std::vector<TrackedKeyword> phraseKeywordRows(const QString &appId, const QStringList &phrases,
                                              const QStringList &marketCodes,
                                              EKeywordProof proof = EKeywordProof::unchecked, bool brand = false);
std::vector<TrackedKeyword> copiedKeywordRows(const std::vector<TrackedKeyword> &copied, const QString &targetAppId,
                                              const QStringList &marketCodes);

} // namespace quorvel
