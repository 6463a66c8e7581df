/*
 * Gathers what needs attention in an app's markets into one item per kind. buildAttentionItems
 * goes over the markets twice: first to check their stored listings, then, once the rows are
 * counted by market, to judge scan ages and verdict counts. Both passes feed one map, where an
 * item collects its markets and a single number. Rows and listings of markets outside the given
 * list add nothing.
 */
#include "app/keywords/overview/attention_items.h"

#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/sources/markets/market_tables.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace quorvel {

namespace {

QString limitLine(const QString &label, int length, int limit)
{
    return QStringLiteral("%1 is %2 characters, the limit is %3").arg(label).arg(length).arg(limit);
}

// The markets of Google Play and RuStore have no keyword field.
bool hasKeywordField(const QString &marketCode)
{
    // Trimming and lowering the code lets " GP-us" match too. A code with neither prefix counts as
    // having the field.
    const QString code = marketCode.trimmed().toLower();
    return !code.startsWith(QLatin1String("gp-")) && !code.startsWith(QLatin1String("rs-"));
}

// The tally of one market's rows. A row without a scan day counts in neverScanned alone, and
// lastScan stays empty until a scanned row is met.
struct MarketCounts
{
    int neverScanned = 0;
    int toSwap = 0;
    int dead = 0;
    QString lastScan;
};

} // namespace

QStringList listingLimitLines(const StoreListing &listing)
{
    const EStore store = storeOfMarketCode(listing.marketCode);
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    QStringList lines;
    // A limit of 0 or less switches the check off. A text exactly at its limit passes: with a
    // limit of 30, 30 characters give no line and 31 do.
    const auto check = [&lines](const QString &label, const QString &text, int limit) {
        const int length = codePointLength(text);
        if (limit > 0 && length > limit)
            lines << limitLine(label, length, limit);
    };
    check(store == EStore::googlePlay ? QStringLiteral("Title") : QStringLiteral("Name"), listing.name, limits.name);
    check(store == EStore::appStore ? QStringLiteral("Subtitle") : QStringLiteral("Short description"),
          listing.subtitle, limits.subtitle);
    // The App Store is checked for its keyword field, the other stores for the full description,
    // whose limit is set here and does not come from fieldLimitsOfStore.
    if (store == EStore::appStore)
        check(QStringLiteral("Keywords"), listing.keywords, limits.keywords);
    else
        check(QStringLiteral("Full description"), listing.description, 4000);
    return lines;
}

// Two equal days also give 0, so a caller cannot tell an unreadable day from no distance; for the
// stale scan check both mean "not stale".
int daysBetweenDayKeys(const QString &from, const QString &to)
{
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate second = QDate::fromString(to, Qt::ISODate);
    if (!first.isValid() || !second.isValid())
        return 0;
    return int(first.daysTo(second));
}

std::vector<AttentionItem> buildAttentionItems(const QHash<QString, StoreListing> &listingsByMarket,
                                               const std::vector<KeywordRow> &rows, const QStringList &markets,
                                               const QString &today)
{
    std::map<EAttentionKind, AttentionItem> items;
    // With `sum` the numbers of the markets add up: 3 and 4 keywords to swap give 7. Without it
    // the largest stays: 14 and 20 free characters give 20. A market is listed once per kind.
    const auto add = [&items](EAttentionKind kind, const QString &market, int number, bool sum) {
        AttentionItem &item = items[kind];
        item.kind = kind;
        if (!item.markets.contains(market))
            item.markets << market;
        item.number = sum ? item.number + number : std::max(item.number, number);
    };

    for (const QString &market : markets) {
        const auto found = listingsByMarket.constFind(market);
        if (found == listingsByMarket.constEnd() || found->name.trimmed().isEmpty())
            continue; // never read: nothing is known of its fields
        const StoreListing &listing = *found;
        if (!listingLimitLines(listing).isEmpty())
            add(EAttentionKind::overLimit, market, 0, false);
        if (listing.subtitle.trimmed().isEmpty())
            add(EAttentionKind::noSubtitle, market, 0, false);
        if (!hasKeywordField(market))
            continue;
        // An empty stored field is reported as unknown, and the market is left there: its free
        // room and repeated words would say nothing about the real field.
        if (listing.keywords.trimmed().isEmpty()) {
            add(EAttentionKind::fieldUnknown, market, 0, false);
            continue;
        }
        const int free = keywordFieldRoom(listing);
        // The slack itself is still accepted: 11 free characters add nothing, 12 do.
        if (free > keywordFieldSlack)
            add(EAttentionKind::fieldRoom, market, free, false);
        if (!keywordWordsInNameOrSubtitle(listing).isEmpty())
            add(EAttentionKind::repeatedWords, market, 0, false);
    }

    std::map<QString, MarketCounts> counts;
    for (const KeywordRow &row : rows) {
        MarketCounts &market = counts[row.keyword.marketCode];
        if (!row.day()) {
            ++market.neverScanned;
            continue;
        }
        // Day keys are compared as text, which works because year, month and day come in that
        // order. The empty starting value is smaller than any day.
        if (*row.day() > market.lastScan)
            market.lastScan = *row.day();
        if (row.verdict == EStance::swap)
            ++market.toSwap;
        else if (row.verdict == EStance::dead)
            ++market.dead;
    }
    // Going over the markets and not over `counts` keeps the markets of an item in the caller's
    // order, where the map would sort them by code.
    for (const QString &market : markets) {
        const auto found = counts.find(market);
        if (found == counts.end())
            continue;
        const MarketCounts &c = found->second;
        if (!c.lastScan.isEmpty()) {
            const int age = daysBetweenDayKeys(c.lastScan, today);
            // A scan 3 days old is still fresh, one 4 days old is stale.
            if (age > staleScanDays)
                add(EAttentionKind::staleScan, market, age, false);
        }
        if (c.neverScanned > 0)
            add(EAttentionKind::neverScanned, market, c.neverScanned, true);
        if (c.toSwap > 0)
            add(EAttentionKind::toSwap, market, c.toSwap, true);
        if (c.dead > 0)
            add(EAttentionKind::dead, market, c.dead, true);
    }

    // The map keeps the kinds in their declared order.
    std::vector<AttentionItem> list;
    for (auto &[kind, item] : items)
        list.push_back(std::move(item));
    return list;
}

} // namespace quorvel
