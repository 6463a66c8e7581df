#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// What the overview's "Needs attention" card lists, in the order it lists them.
QUORVEL_ENUM(EAttentionKind, overLimit, staleScan, neverScanned, noSubtitle, fieldRoom, repeatedWords, fieldUnknown,
             toSwap, dead)

// One thing to look at, with the markets it concerns (in the order of the markets in
// scope) and a number whose meaning depends on the kind (0 where it has none).
struct AttentionItem
{
    EAttentionKind kind = EAttentionKind::overLimit;
    QStringList markets;
    int number = 0;
    bool operator==(const AttentionItem &) const = default;
};

// A scan older than this many days is stale.
inline constexpr int staleScanDays = 3;
// An App Store keyword field with more free characters than this has room left.
inline constexpr int keywordFieldSlack = 11;

// The fields of a stored listing that are longer than its store allows, one English line
// each ("Title is 31 characters, the limit is 30"), lengths in code points.
QStringList listingLimitLines(const StoreListing &listing);

// Whole days from the first day key to the second (negative when the first is later);
// 0 when either is not a day.
int daysBetweenDayKeys(const QString &from, const QString &to);

// What needs attention in the markets in scope: the listing items of each market whose
// stored listing was read, and the scan and verdict counts of the rows in scope.
std::vector<AttentionItem> buildAttentionItems(const QHash<QString, StoreListing> &listingsByMarket,
                                               const std::vector<KeywordRow> &rows, const QStringList &markets,
                                               const QString &today);

} // namespace quorvel
