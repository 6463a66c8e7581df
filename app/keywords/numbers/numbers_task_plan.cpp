/*
 * Plans the requests of the numbers phase without sending any. Keywords are filtered down to the
 * phrase and market pairs still wanted, the markets are put in a fixed order, and the pairs are
 * cut into batches within the module's limits. With one market per request the batches go market
 * by market; otherwise phrases wanted in the same markets are grouped first.
 */
#include "app/keywords/numbers/numbers_task_plan.h"

#include "app/sources/routing/source_routing.h"

#include <algorithm>
#include <map>

namespace quorvel {

namespace {

QStringList cutInto(const QStringList &items, qsizetype from, int size)
{
    return items.mid(from, size);
}

// Covers each phrase and market pair once: 5 phrases and 3 markets, cut by 2 and 2, give 3 × 2 = 6
// batches, the last pieces being shorter. Both sizes must be at least 1, or the loops would never
// end.
void addRuns(std::vector<NumbersBatch> &batches, const QStringList &phrases, const QStringList &markets, int perRequest,
             int marketsPerRequest)
{
    for (qsizetype p = 0; p < phrases.size(); p += perRequest)
        for (qsizetype m = 0; m < markets.size(); m += marketsPerRequest)
            batches.push_back({cutInto(markets, m, marketsPerRequest), cutInto(phrases, p, perRequest)});
}

} // namespace

bool numbersTaskTakes(const NumbersTaskScope &scope, const TrackedKeyword &keyword)
{
    return scope.keywordIds.isEmpty() ? !keyword.muted : scope.keywordIds.contains(keyword.uid);
}

QStringList numbersMarketOrder(const QStringList &appMarkets, const QSet<QString> &markets)
{
    QStringList order(markets.cbegin(), markets.cend());
    std::sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
        const qsizetype placeA = appMarkets.indexOf(a);
        const qsizetype placeB = appMarkets.indexOf(b);
        // A market missing from the app's list ranks after all listed ones. The tie by code then
        // gives a fixed order, which the set itself does not have.
        const qsizetype rankA = placeA < 0 ? appMarkets.size() : placeA;
        const qsizetype rankB = placeB < 0 ? appMarkets.size() : placeB;
        if (rankA != rankB)
            return rankA < rankB;
        return a < b;
    });
    return order;
}

std::vector<NumbersBatch> numbersTaskBatches(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                             const NumbersSection &section, const NumbersTaskScope &scope,
                                             const QSet<QString> &fresh)
{
    // phrase -> markets it is wanted in
    std::map<QString, QSet<QString>> wanted;
    QSet<QString> allMarkets;
    for (const TrackedKeyword &keyword : keywords) {
        if (!numbersTaskTakes(scope, keyword) || !app.markets.contains(keyword.marketCode))
            continue;
        if (!moduleServesMarket(section.scope.stores, section.scope.markets, keyword.marketCode))
            continue;
        if (!scope.markets.isEmpty() && !scope.markets.contains(keyword.marketCode))
            continue;
        if (!scope.numbersAnew && fresh.contains(keyword.phrase + QLatin1Char('|') + keyword.marketCode))
            continue;
        // Sets drop repeats, so two keywords with the same phrase and market are asked once.
        wanted[keyword.phrase].insert(keyword.marketCode);
        allMarkets.insert(keyword.marketCode);
    }
    const QStringList marketOrder = numbersMarketOrder(app.markets, allMarkets);
    // A limit of 0 or less from the manifest becomes 1, as addRuns needs.
    const int perRequest = std::max(1, section.perRequest);
    const int marketsPerRequest = std::max(1, section.marketsPerRequest);
    std::vector<NumbersBatch> batches;
    if (marketsPerRequest == 1) {
        for (const QString &market : marketOrder) {
            QStringList phrases; // the map keeps them in code-unit order
            for (const auto &[phrase, markets] : wanted)
                if (markets.contains(market))
                    phrases << phrase;
            addRuns(batches, phrases, {market}, perRequest, 1);
        }
        return batches;
    }
    // Phrases wanted in the same markets go together; groups by their market lists.
    std::vector<std::pair<QStringList, QStringList>> grouped;
    // A request asks all its phrases in all its markets, so mixing different market lists would
    // ask unwanted pairs. If x and z are wanted in A and B, and y in A, the groups are x, z for
    // [A, B] and y for [A]. The lists follow marketOrder so that equal sets compare equal.
    for (const auto &[phrase, markets] : wanted) {
        QStringList ordered;
        for (const QString &market : marketOrder)
            if (markets.contains(market))
                ordered << market;
        auto found = std::find_if(grouped.begin(), grouped.end(), [&](const auto &g) { return g.first == ordered; });
        if (found == grouped.end())
            grouped.emplace_back(ordered, QStringList{phrase});
        else
            found->second << phrase;
    }
    auto placeOf = [&](const QString &market) { return marketOrder.indexOf(market); };
    // Lists compare by market place, a shorter one before its extension: [A], then [A, B], then
    // [B].
    std::stable_sort(grouped.begin(), grouped.end(), [&](const auto &a, const auto &b) {
        return std::lexicographical_compare(
            a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [&](const QString &x, const QString &y) { return placeOf(x) < placeOf(y); });
    });
    for (const auto &[markets, phrases] : grouped)
        addRuns(batches, phrases, markets, perRequest, marketsPerRequest);
    return batches;
}

} // namespace quorvel
