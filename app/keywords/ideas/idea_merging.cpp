/*
 * Moves the shown keywords of one app record into another, then deletes the first record. The
 * stored keywords are read first, grouped by market and copied one market at a time. The deletion
 * comes last, so an exception from any earlier step leaves the source record and its tasks alone.
 */
#include "app/keywords/ideas/idea_merging.h"

#include "app/core/util/enum_names.h"
#include "app/keywords/ops/keyword_adding.h"

namespace quorvel {

namespace {

struct MarketGroup
{
    QString marketCode;
    std::vector<TrackedKeyword> keywords;
};

// The shown keywords grouped by market, markets in the order they first occur.
std::vector<MarketGroup> shownKeywordsByMarket(const std::vector<TrackedKeyword> &keywords)
{
    std::vector<MarketGroup> groups;
    for (const auto &keyword : keywords) {
        if (keyword.muted)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const MarketGroup &g) { return g.marketCode == keyword.marketCode; });
        // A market met for the first time opens its group at the end: rows in the order us, de, us
        // give the group us with two keywords, then de with one.
        if (group == groups.end())
            group = groups.insert(groups.end(), MarketGroup{keyword.marketCode, {}});
        group->keywords.push_back(keyword);
    }
    return groups;
}

} // namespace

QCoro::Task<IdeaMerge> mergeIdeaIntoApp(AppsRepository &apps, KeywordsStore &keywords, TrackedApp idea, TrackedApp app,
                                        std::function<void(const QString &)> stopTasks)
{
    if (idea.id == app.id)
        throw ArgumentError("An idea is not merged into itself");
    auto loading = keywords.loadAppKeywords(idea.id);
    const auto ideaKeywords = co_await loading;
    IdeaMerge merge;
    for (const auto &group : shownKeywordsByMarket(ideaKeywords)) {
        if (!app.markets.contains(group.marketCode)) {
            // Counts markets, not keywords: three shown keywords in one untracked market add 1,
            // and a market whose keywords are all muted has no group and adds nothing.
            ++merge.skippedMarkets;
            continue;
        }
        auto copying = copyKeywordsToApp(keywords, group.keywords, app.id, {group.marketCode});
        merge.added += co_await copying;
    }
    auto deleting = apps.deleteApp(idea, std::move(stopTasks));
    co_await deleting;
    co_return merge;
}

} // namespace quorvel
