/*
 * Connects the idea operations to the service container and runs them with the services it holds.
 * Each use case object is a thin call: it adds what the caller does not know, such as the starter
 * markets, the task queue or the source readers, and passes the rest on to the free functions that
 * do the work. addIdeaOperationRows stores lambdas in the seeds; these register factories, and the
 * factories resolve the stores when they run. The stores and the queue are held by reference, so
 * they have to outlive the use cases and any work still running.
 */
#include "app/keywords/ideas/idea_operations_rows.h"

#include "app/keywords/notices/keyword_store_ops.h"
#include "app/keywords/apps/found_card_reading.h"
#include "app/keywords/apps/stored_listings.h"
#include "app/sources/routing/source_use_cases.h"

namespace quorvel {

namespace {

using Container = ServiceContainer;

// Finished tasks and the tasks of other apps are passed over; stopping goes by task id.
void stopTasksOfApp(TaskQueue &queue, const QString &appId)
{
    for (const TaskRecord &task : queue.currentTaskList())
        if (task.appId == appId && task.isActive())
            queue.stopTask(task.id);
}

// The card completed from the market's cards source (a fresh stored card, else one read
// now); a store failure gives the card as found and the store's message.
QCoro::Task<FullCard> readFullCardOf(FoundCardSources sources, AppCard card, QString marketCode)
{
    auto reading = enrichFoundCardOrNote(std::move(sources), std::move(card), std::move(marketCode));
    EnrichedCard enriched = co_await reading;
    co_return FullCard{std::move(enriched.card), std::move(enriched.note)};
}

// The linked app's listing in the market, then those missing in its other markets.
QCoro::Task<void> fetchLinkedListings(ListingsStore &listings, ListingSourceOf listingSource,
                                      std::shared_ptr<FetchMissingListingsUseCase> missing, TrackedApp app,
                                      QString marketCode)
{
    // The app is passed on without a move here because the step for the missing listings below
    // still needs it.
    try {
        auto fetching = fetchStoreListing(listings, listingSource, app, marketCode);
        co_await fetching;
    } catch (...) {
        // The other markets may still answer; this one is read again when it lacks a listing.
    }
    // Null when no such use case is registered; then the one market above is all that is read.
    if (missing) {
        auto fetchingMissing = (*missing)(std::move(app));
        co_await fetchingMissing;
    }
}

// Turns a service that may be absent into a null pointer, so callers can leave a feature out where
// kindOf reports nothing for the type.
template <typename T>
std::shared_ptr<T> madeIfRegistered(Container &c)
{
    return c.kindOf<T>() ? c.make<T>() : nullptr;
}

IdeaLinkServices linkServicesOf(Container &c)
{
    // Without a source registry the card and listing readers stay empty and only the apps
    // repository is set.
    IdeaLinkServices services{c.resolve<AppsRepository>(), {}, {}};
    auto sources = madeIfRegistered<SourceForMarket>(c);
    if (!sources)
        return services;
    // Fixes the kind of data now and the market later: the route is resolved on each call of the
    // inner function, not while the services are put together. Both lambdas share ownership of the
    // registry, which keeps it alive as long as a reader exists.
    const auto sourceOf = [sources](DataKind kind) {
        return [sources, kind](const QString &market) { return sources->resolve(market, kind); };
    };
    FoundCardSources cards{c.resolve<AppCardsRepository>(), c.resolve<SettingsStore>(), sourceOf(DataKind::cards)};
    services.readFullCard = [cards](AppCard card, QString market) {
        return readFullCardOf(cards, std::move(card), std::move(market));
    };
    // The listings store is captured by reference and must outlive the returned services, while
    // the use case for missing listings is shared and made once for all calls of this reader.
    services.fetchListings = [&listings = c.resolve<ListingsStore>(), listingSource = sourceOf(DataKind::listing),
                              missing = madeIfRegistered<FetchMissingListingsUseCase>(c)](TrackedApp app,
                                                                                          QString market) {
        return fetchLinkedListings(listings, listingSource, missing, std::move(app), std::move(market));
    };
    return services;
}

} // namespace

QCoro::Task<TrackedApp> CreateIdeaUseCase::operator()(IdeaDraft draft) const
{
    // Read anew on each call, so a change of the starter markets counts from the next idea on.
    const QStringList starters = m_settings.current().starterMarkets;
    auto creating = createIdea(m_stores, std::move(draft), starters);
    co_return co_await creating;
}

QCoro::Task<std::optional<LinkedIdea>> LinkIdeaToStoreAppUseCase::operator()(TrackedApp idea, AppCard card,
                                                                             QString marketCode, EAppKind kind) const
{
    return linkIdeaToStoreApp(m_services, std::move(idea), std::move(card), std::move(marketCode), kind);
}

QCoro::Task<IdeaMerge> MergeIdeaIntoAppUseCase::operator()(TrackedApp idea, TrackedApp app) const
{
    // Captures the queue itself and not this object, so the callback does not depend on the use
    // case still existing when the merge gets to the deletion.
    std::function<void(const QString &)> stopTasks = [&queue = m_queue](const QString &appId) {
        stopTasksOfApp(queue, appId);
    };
    return mergeIdeaIntoApp(m_apps, m_keywords, std::move(idea), std::move(app), std::move(stopTasks));
}

std::optional<TaskRecord> StartShapeIdeaTaskUseCase::operator()(const TrackedApp &idea, IdeaShapeRequest request,
                                                                bool aiReady, ShapeIdeaOptions options) const
{
    IdeaNamer namer{m_apps, m_askAi};
    return queueShapeIdea(m_queue, std::move(namer), aiReady, idea, std::move(request), std::move(options));
}

void addIdeaOperationRows(ServiceSeeds &seeds, AskAiJsonOver askAi)
{
    seeds.areaRows[207] = [](Container &c) {
        c.registerFactory<MergeIdeaIntoAppUseCase>([](Container &c) {
            return std::make_shared<MergeIdeaIntoAppUseCase>(c.resolve<AppsRepository>(), c.resolve<KeywordsStore>(),
                                                             c.resolve<TaskQueue>());
        });
    };
    // askAi is copied into both lambdas, since they can run after this function has returned and
    // its parameter is gone.
    if (askAi)
        seeds.areaRows[255] = [askAi](Container &c) {
            c.registerFactory<StartShapeIdeaTaskUseCase>([askAi](Container &c) {
                return std::make_shared<StartShapeIdeaTaskUseCase>(c.resolve<TaskQueue>(), c.resolve<AppsRepository>(),
                                                                   askAi(c));
            });
        };
    seeds.areaRows[273] = [](Container &c) {
        c.registerFactory<CreateIdeaUseCase>([](Container &c) {
            IdeaStores stores{c.resolve<AppsRepository>(), c.resolve<KeywordsStore>(), c.resolve<RivalsStore>()};
            return std::make_shared<CreateIdeaUseCase>(stores, c.resolve<SettingsStore>());
        });
        // The link services are put together inside the factory, so they reflect what the
        // container has registered at the moment the use case is made.
        c.registerFactory<LinkIdeaToStoreAppUseCase>(
            [](Container &c) { return std::make_shared<LinkIdeaToStoreAppUseCase>(linkServicesOf(c)); });
    };
}

} // namespace quorvel
