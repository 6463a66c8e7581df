#include "app/keywords/ideas/idea_linking.h"

#include "app/core/db/sqlite_session.h"
#include "app/core/records/app_tree.h"
#include "app/sources/markets/store_links.h"

namespace quorvel {

namespace {

std::optional<TrackedApp> appWithStoreId(const std::vector<TrackedApp> &apps, EStore store, const QString &storeId,
                                         const QString &otherThan)
{
    for (const auto &app : apps)
        if (app.id != otherThan && app.store == store && app.storeId == storeId)
            return app;
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<LinkedIdea>> linkIdeaToStoreApp(IdeaLinkServices services, TrackedApp idea, AppCard card,
                                                          QString marketCode, EAppKind kind)
{
    auto loading = services.apps.loadAllApps();
    const auto before = co_await loading;
    if (appWithStoreId(before, idea.store, card.id, idea.id))
        co_return std::nullopt;

    FullCard full{card, std::nullopt};
    if (services.readFullCard) {
        auto reading = services.readFullCard(card, marketCode);
        full = co_await reading;
    }

    // The apps as they stand after the card read, folders left out: the idea goes to
    // the end of its new kind's group and the group it leaves closes up.
    auto reloading = services.apps.loadAllApps();
    const auto apps = co_await reloading;
    const AppTree tree = fillAppTree(apps, {});
    const auto current = tree.appsById.value(idea.id, idea);
    TrackedApp placed = current;
    std::vector<TrackedApp> reordered;
    for (const auto &moved : changeAppKind(tree, current, kind)) {
        if (moved.id == idea.id)
            placed = moved;
        else
            reordered.push_back(moved);
    }

    const QString storeLink = full.card.storeUrl.value_or(storePageLink(marketCode, card.id));
    TrackedApp app = linkedIdeaApp(placed, full.card, card.id, storeLink);
    app.categories = placed.categories; // the chart category the idea watches stays with it
    std::exception_ptr failure;
    try {
        auto storing = services.apps.storeLinkedIdea(app, reordered);
        co_await storing;
    } catch (const DatabaseError &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The apps' unique (store, store id) key refuses a card whose add raced ours.
        auto checking = services.apps.loadAllApps();
        const auto now = co_await checking;
        if (appWithStoreId(now, idea.store, card.id, idea.id))
            co_return std::nullopt;
        std::rethrow_exception(failure);
    }
    const TrackedApp stored = services.apps.cached(idea.id).value_or(app);

    if (services.fetchListings) {
        try {
            auto fetching = services.fetchListings(stored, marketCode);
            co_await fetching;
        } catch (...) {
            // The app is linked; its listings come with the next read.
        }
    }
    co_return LinkedIdea{stored, full.note};
}

} // namespace quorvel
