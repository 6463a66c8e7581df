/*
 * Registers what asks modules for phrase numbers and what queues that work. The factories look
 * their services up only when an object is made, and some of those may be absent. The starter
 * joins the other parts: it is given the phrases-added feed, the list of number modules and a
 * function that queues a task, and the hook added to areasReady gets it made without anyone else
 * asking for it.
 */
#include "app/keywords/numbers/number_task_rows.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/history/keyword_row_history.h"
#include "app/keywords/numbers/new_phrase_numbers_starter.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/phrases_added_feed.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

namespace {

// Keys into the seeds' area rows. Each must stay distinct, since assigning to a key already in use
// replaces the row that was there.
constexpr int phraseNumberRequestRow = 37;
constexpr int phrasesAddedFeedRow = 227;
constexpr int startNumbersTaskRow = 253;
constexpr int newPhraseNumbersStarterRow = 276;

// Gathers what a numbers task works with. The lookups happen once, here, while settings, verdict
// rules and tables are read through functions when the task asks for them.
NumbersTaskServices numbersTaskServices(ServiceContainer &c)
{
    NumbersTaskServices services;
    services.modules = c.find<ModuleManager>();
    services.apps = c.find<AppsRepository>();
    services.keywords = c.find<KeywordsStore>();
    services.numbers = c.find<NumbersStore>();
    const SettingsStore *settings = c.find<SettingsStore>();
    // Gives the settings of the moment of the call, so a change made after queueing is seen;
    // without a store it gives defaults.
    services.settings = [settings] { return settings ? settings->current() : AppSettings(); };
    // Asking formula results anew asks them for every past day of a keyword too.
    LocalDatabase *database = c.find<LocalDatabase>();
    NumbersStore *numbers = services.numbers;
    // The kind is checked before it is made, so a container without verdict rules leaves this null
    // and the history below uses default rules.
    const std::shared_ptr<CurrentVerdictRules> rules =
        c.kindOf<CurrentVerdictRules>() ? c.make<CurrentVerdictRules>() : nullptr;
    services.historyRows = [database, numbers, rules](KeywordTable table, KeywordRow row) {
        return keywordRowsOfPastDays(database, numbers, rules ? (*rules)() : VerdictRules(), std::move(table),
                                     std::move(row));
    };
    // Without the table use case, keywordTable stays as it was constructed.
    if (const std::shared_ptr<KeywordTableBuildUseCase> tables = c.make<KeywordTableBuildUseCase>()) {
        // The function holds the builder itself, which keeps it alive after the use case is gone.
        std::shared_ptr<KeywordTableBuilder> builder = tables->builder;
        services.keywordTable = [builder](QString appId) { return builder->buildKeywordTable(std::move(appId)); };
    }
    return services;
}

} // namespace

// The parameters are taken by value because the coroutine can outlive the expressions passed by
// its caller.
QCoro::Task<std::vector<MarketPhraseNumbers>> PhraseNumberRequest::operator()(QString moduleId, QStringList phrases,
                                                                              QStringList marketCodes,
                                                                              StopSignalPtr stop) const
{
    const LoadedModule *loaded = m_modules ? m_modules->module(moduleId) : nullptr;
    // An unknown id, a missing manifest, a load error and a module without sources all end in the
    // same error. The last test also makes front() below valid.
    if (!loaded || !loaded->manifest || loaded->error || loaded->sourceOrder.isEmpty())
        throw SourceError(StoreFailure::unusable, moduleText("errors.modules.notAdded"));
    // Held by the coroutine: a reload may drop the module while it asks.
    const std::shared_ptr<ModuleSource> source = loaded->sources.at(loaded->sourceOrder.front());
    co_return co_await askModuleNumbers(*source, std::move(phrases), std::move(marketCodes), std::move(stop));
}

void addNumberTaskRows(ServiceSeeds &seeds)
{
    using Container = ServiceContainer;
    seeds.areaRows[phraseNumberRequestRow] = [](Container &c) {
        c.registerFactory<PhraseNumberRequest>(
            [](Container &c) { return std::make_shared<PhraseNumberRequest>(c.find<ModuleManager>()); });
    };
    seeds.areaRows[phrasesAddedFeedRow] = [](Container &c) {
        c.registerFactory<PhrasesAddedFeed>([](Container &c) {
            auto feed = std::make_shared<PhrasesAddedFeed>();
            ScanEngine *engine = c.find<ScanEngine>();
            KeywordsStore *keywords = c.find<KeywordsStore>();
            SnapshotsStore *snapshots = c.find<SnapshotsStore>();
            // Scans are followed only when all three services are there. Otherwise the feed is
            // still handed out, just not connected to scans, so those who make one need no null
            // check.
            if (engine && keywords && snapshots)
                feed->followScans(*engine, *keywords, *snapshots);
            return feed;
        });
    };
    seeds.areaRows[startNumbersTaskRow] = [](Container &c) {
        c.registerFactory<NumbersTaskQueue>([](Container &c) {
            return std::make_shared<NumbersTaskQueue>(c.resolve<TaskQueue>(), numbersTaskServices(c));
        });
    };
    seeds.areaRows[newPhraseNumbersStarterRow] = [](Container &c) {
        c.registerLazySingleton<NewPhraseNumbersStarter>(
            [](Container &c) {
                // The starter gets the feed directly, while the two functions below hold the
                // module list and the queue, so all of them live as long as the starter keeps what
                // it was given.
                std::shared_ptr<PhrasesAddedFeed> feed = c.make<PhrasesAddedFeed>();
                std::shared_ptr<NumberModulesUseCase> modules = c.make<NumberModulesUseCase>();
                std::shared_ptr<NumbersTaskQueue> queue = c.make<NumbersTaskQueue>();
                // The module list is passed as a function, not as a result, so modules loaded
                // later are found when the starter asks.
                auto starter = std::make_shared<NewPhraseNumbersStarter>(
                    feed, [modules] { return (*modules)(); },
                    [queue](const TrackedApp &app, const QString &sourceId, NumbersTaskRequest request) {
                        return queue->queueNumbersTask(app, sourceId, std::move(request));
                    },
                    c.find<NoticeService>());
                return starter;
            },
            [](NewPhraseNumbersStarter &starter) -> QCoro::Task<void> {
                // The clean-up is a coroutine to fit the container's signature; the work itself is
                // done at once, without waiting.
                starter.dispose();
                co_return;
            });
    };
    // The result is not needed. The lookup is there for its effect: a lazy singleton does not
    // exist until it is first asked for, and phrases added before that would go unheard.
    seeds.areasReady.push_back([](Container &c) { c.find<NewPhraseNumbersStarter>(); });
}

} // namespace quorvel
