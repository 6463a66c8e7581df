#pragma once

#include "app/core/records/domain_records.h"
#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// The language a market's phrases are written in: the first part of its main locale in
// lower case ("en" for an unknown market), "iw" read as "he", Chinese split into
// "zh-hant" (Taiwan, Hong Kong, Macao, or a locale naming Hant) and "zh-hans".
QString normaliseLanguage(const QString &marketCode);
bool sameLanguage(const QString &a, const QString &b);
// The codes of the list, other than the market itself, that share its language.
QStringList marketsSharingLanguage(const QString &marketCode, const QStringList &marketCodes);
// The locale's part before the first "-", lower case.
QString primaryLanguageCode(const MarketLanguage &language);

// The keywords that need a meaning in the language, in their order: not those whose
// market is written in it, nor those whose meaning is in it already (even empty).
std::vector<TrackedKeyword> keywordsNeedingMeaning(const std::vector<TrackedKeyword> &keywords,
                                                   const QString &meaningLanguage);

} // namespace quorvel
