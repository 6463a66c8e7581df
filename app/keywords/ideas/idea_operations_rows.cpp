#include "app/keywords/ideas/idea_operations_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "app/keywords/scans/phrase_search.h"
#include "app/sources/routing/source_use_cases.h"

namespace quorvel {

namespace {

using Container = ServiceContainer;

void stopTasksOfApp(TaskQueue &queue, const QString &appId)
{
    for (const TaskRecord &task : queue.currentTaskList())
        if (task.appId == appId && task.isActive())
            queue.stopTask(task.id);
}

// The card completed from the market's cards source; a store failure is the note. A
// market without a cards source keeps the card as found.
QCoro::Task<FullCard> readCardThroughSource(std::shared_ptr<SourceOfKindTest> routed,
                                            std::shared_ptr<CardsThroughSource> cards, AppCard card, QString marketCode)
{
    if (!routed->hasSource(marketCode, DataKind::cards))
        co_return FullCard{card, std::nullopt};
    QHash<QString, AppCard> fresh;
    try {
        auto reading = cards->readCardsByIds(QStringList{card.id}, marketCode);
        fresh = co_await reading;
    } catch (const SourceError &error) {
        co_return FullCard{card, cardUnreadNote(error.message())};
    }
    if (!fresh.contains(card.id))
        co_return FullCard{card, std::nullopt};
    co_return FullCard{mergeAppCards(fresh.value(card.id), card), std::nullopt};
}

// The linked app's listing in the market, read through its listing source.
QCoro::Task<void> fetchMarketListing(ListingsStore &listings, std::shared_ptr<SourceForMarket> sources, TrackedApp app,
                                     QString marketCode)
{
    ListingSourceOf listingSource = [sources](const QString &market) {
        return sources->resolve(market, DataKind::listing);
    };
    auto fetching = fetchStoreListing(listings, std::move(listingSource), std::move(app), std::move(marketCode));
    co_await fetching;
}

template <typename T>
std::shared_ptr<T> madeIfRegistered(Container &c)
{
    return c.kindOf<T>() ? c.make<T>() : nullptr;
}

IdeaLinkServices linkServicesOf(Container &c)
{
    IdeaLinkServices services{c.resolve<AppsRepository>(), {}, {}};
    auto routed = madeIfRegistered<SourceOfKindTest>(c);
    auto cards = madeIfRegistered<CardsThroughSource>(c);
    if (routed && cards)
        services.readFullCard = [routed, cards](AppCard card, QString market) {
            return readCardThroughSource(routed, cards, std::move(card), std::move(market));
        };
    if (auto sources = madeIfRegistered<SourceForMarket>(c))
        services.fetchListings = [&listings = c.resolve<ListingsStore>(), sources](TrackedApp app, QString market) {
            return fetchMarketListing(listings, sources, std::move(app), std::move(market));
        };
    return services;
}

} // namespace

QCoro::Task<TrackedApp> CreateIdeaUseCase::operator()(IdeaDraft draft) const
{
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
    std::function<void(const QString &)> stopTasks = [&queue = m_queue](const QString &appId) {
        stopTasksOfApp(queue, appId);
    };
    return mergeIdeaIntoApp(m_apps, m_keywords, std::move(idea), std::move(app), std::move(stopTasks));
}

std::optional<TaskRecord> StartShapeIdeaTaskUseCase::operator()(const TrackedApp &idea, IdeaShapeRequest request,
                                                                ShapeIdeaOptions options) const
{
    IdeaNamer namer{m_apps, [&gateway = m_gateway](AiJsonRequest asked, std::shared_ptr<CancelToken> cancel) {
                        return askAiJson(gateway, std::move(asked), std::move(cancel));
                    }};
    const bool ready = isAiReadyFor(m_gateway.settings(), AiPurpose::smart);
    return queueShapeIdea(m_queue, std::move(namer), ready, idea, std::move(request), std::move(options));
}

void addIdeaOperationRows(ServiceSeeds &seeds)
{
    seeds.areaRows[207] = [](Container &c) {
        c.registerFactory<MergeIdeaIntoAppUseCase>([](Container &c) {
            return std::make_shared<MergeIdeaIntoAppUseCase>(c.resolve<AppsRepository>(), c.resolve<KeywordsStore>(),
                                                             c.resolve<TaskQueue>());
        });
    };
    seeds.areaRows[255] = [](Container &c) {
        c.registerFactory<StartShapeIdeaTaskUseCase>([](Container &c) {
            return std::make_shared<StartShapeIdeaTaskUseCase>(c.resolve<TaskQueue>(), c.resolve<AppsRepository>(),
                                                               c.resolve<AiGateway>());
        });
    };
    seeds.areaRows[273] = [](Container &c) {
        c.registerFactory<CreateIdeaUseCase>([](Container &c) {
            IdeaStores stores{c.resolve<AppsRepository>(), c.resolve<KeywordsStore>(), c.resolve<RivalsStore>()};
            return std::make_shared<CreateIdeaUseCase>(stores, c.resolve<SettingsStore>());
        });
        c.registerFactory<LinkIdeaToStoreAppUseCase>(
            [](Container &c) { return std::make_shared<LinkIdeaToStoreAppUseCase>(linkServicesOf(c)); });
    };
}

} // namespace quorvel
