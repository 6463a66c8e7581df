/*
 * Fills numbered rows of the seeds with functions that register factories in the service
 * container: one for each use case over the chat store, one for their bundle and one for the table
 * of calls the chat's controller works with. The last two are put together from the single use
 * cases, so those must be registered by the time a bundle or a table is made. The calls keep plain
 * pointers to the container and its services, which have to outlive them.
 */
#include "app/ai/chat/chat_service_rows.h"

#include "app/ai/actions/handlers/app_list_actions.h"
#include "app/ai/chat/answer_services.h"
#include "app/ai/chat/chat_modes.h"
#include "app/ai/chat/chat_queries.h"
#include "app/ai/chat/chat_readiness.h"
#include "app/ai/chat/listing_preview.h"
#include "app/ai/chat/paid_stores.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ai/chat/proposal_apply.h"
#include "app/core/db/apps_repository.h"
#include "app/core/tasks/task_queue.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/settings_store.h"
#include "app/core/controllers/chat_calls.h"

namespace quorvel {

namespace {

// Places in areaRows. A row is assigned, not added to, so a number used twice would leave just the
// later registration.
constexpr int listChatsRow = 105;
constexpr int changeStreamRow = 106;
constexpr int chatWithMessagesRow = 107;
constexpr int addUserMessageRow = 108;
constexpr int rejectProposalRow = 109;
constexpr int deleteChatRow = 110;
constexpr int chatQueriesRow = 302;

// A use case made anew for each caller over the container's chat store.
template <typename UseCase>
AreaRegistration storeUseCaseRow()
{
    // Two steps: the row registers the factory, and the factory resolves the store when a use case
    // is asked for. Running the row therefore needs no store yet. UseCase{&store} relies on the
    // store pointer being the first member of the struct.
    return [](ServiceContainer &c) {
        c.registerFactory<UseCase>(
            [](ServiceContainer &c) { return std::make_shared<UseCase>(UseCase{&c.resolve<ChatStore>()}); });
    };
}

// A failed read keeps the apps of the last cost.
QCoro::Task<bool> loadAppsOfCost(AppsRepository *apps, std::shared_ptr<std::vector<TrackedApp>> into)
{
    // The list is replaced after the load has succeeded, so a std::exception on the way leaves the
    // old apps in place. The shared pointer is held by the coroutine, which keeps the list alive
    // until the load ends.
    try {
        *into = listStoreApps(co_await apps->loadAllApps());
    } catch (const std::exception &) {
        // False tells the caller that the cost is unchanged and need not be announced.
        co_return false;
    }
    co_return true;
}

} // namespace

void addChatRows(ServiceSeeds &seeds)
{
    seeds.areaRows[listChatsRow] = storeUseCaseRow<ListChatsUseCase>();
    seeds.areaRows[changeStreamRow] = storeUseCaseRow<ChatChangeStreamUseCase>();
    seeds.areaRows[chatWithMessagesRow] = storeUseCaseRow<ChatWithMessagesUseCase>();
    seeds.areaRows[addUserMessageRow] = storeUseCaseRow<AddUserMessageUseCase>();
    seeds.areaRows[rejectProposalRow] = storeUseCaseRow<RejectChatProposalUseCase>();
    seeds.areaRows[deleteChatRow] = storeUseCaseRow<DeleteChatUseCase>();
    seeds.areaRows[chatQueriesRow] = [](ServiceContainer &c) {
        c.registerFactory<ChatQueries>([](ServiceContainer &c) {
            // The use cases are copied in the order ChatQueries declares its members; a new member
            // there needs its place here too.
            return std::make_shared<ChatQueries>(ChatQueries{
                *c.make<ListChatsUseCase>(), *c.make<ChatChangeStreamUseCase>(), *c.make<ChatWithMessagesUseCase>(),
                *c.make<AddUserMessageUseCase>(), *c.make<RejectChatProposalUseCase>(), *c.make<DeleteChatUseCase>()});
        });
        // The chat's controller stores and answers through these. The answer's services
        // are looked up at each answer: the container outlives its answers.
        c.registerFactory<ChatCalls>([](ServiceContainer &c) {
            auto calls = std::make_shared<ChatCalls>();
            calls->addUserMessage = *c.make<AddUserMessageUseCase>();
            calls->deleteChat = *c.make<DeleteChatUseCase>();
            calls->listChats = *c.make<ListChatsUseCase>();
            ChatStore *store = &c.resolve<ChatStore>();
            // The stream is a child of the context and goes with it, which also ends the
            // connection. The ids are dropped: the listener learns that some chat changed, not
            // which one.
            calls->watchChanges = [store](QObject *context, std::function<void()> changed) {
                auto *stream = new ChatChangeStream(*store, context);
                QObject::connect(stream, &ChatChangeStream::chatsChanged, context, [changed] { changed(); });
            };
            calls->rejectProposal = *c.make<RejectChatProposalUseCase>();
            calls->answer = [container = &c](QString chatId, ChatMode mode, std::shared_ptr<CancelToken> cancel,
                                             std::function<void(AnswerProgress)> progress) {
                return answerChat(answerServicesOf(*container), std::move(chatId), mode, std::move(cancel),
                                  std::move(progress));
            };
            PreferencesAccess *preferences = &c.resolve<PreferencesAccess>();
            SettingsStore *settings = &c.resolve<SettingsStore>();
            // Settings and preferences are read at each call, so a new Smart choice or a stored
            // mode counts from the next call on. A stored text that cannot be read as modes raises
            // its error here.
            calls->currentMode = [preferences, settings] {
                return chatModeForSmartRole(settings->current(), readChatModes(*preferences));
            };
            // Modes are stored under the Smart role's connection and model; without a Smart choice
            // there is no key, and the switch is not kept.
            calls->storeMode = [preferences, settings](const ChatMode &mode) {
                if (const auto &smart = settings->current().aiSmart)
                    storeChatMode(*preferences, chatModesKey(*smart), mode);
            };
            calls->loadChat = *c.make<ChatWithMessagesUseCase>();
            // The use case lives in this frame for the whole apply: its call is a coroutine.
            calls->applyProposal = [container = &c, store](QString proposalId, ActionCallContext::Progress progress)
                -> QCoro::Task<std::optional<ChatProposal>> {
                const ApplyChatProposalUseCase apply{store, answerServicesOf(*container).runAction};
                co_return co_await apply(std::move(proposalId), std::move(progress));
            };
            calls->checkProposedListing = [container = &c](nlohmann::ordered_json arguments) {
                return previewOfListingProposal(answerServicesOf(*container).runAction, std::move(arguments));
            };
            // Looked up at each call: the module manager may come later than the chat.
            calls->paidSourceStores = [container = &c, settings] {
                // Without a module manager no source can be named, so the set is empty and resolve
                // is not reached.
                if (!container->kindOf<ModuleManager>())
                    return std::set<EStore>{};
                return paidSourceStoresOf(container->resolve<ModuleManager>(), settings->current());
            };
            calls->servedStores = [container = &c, settings] {
                if (!container->kindOf<ModuleManager>())
                    return std::set<EStore>{};
                // The routing gives a list; as a set it loses its order and any repeats.
                const QList<EStore> stores =
                    StoresWithRoutedSource(*settings, container->resolve<ModuleManager>()).stores();
                return std::set<EStore>(stores.begin(), stores.end());
            };
            calls->watchSources = [container = &c](QObject *context, std::function<void()> changed) {
                if (container->kindOf<ModuleManager>())
                    QObject::connect(&container->resolve<ModuleManager>(), &ModuleManager::changed, context,
                                     [changed] { changed(); });
            };
            // Worked out from the current settings at each call, with nothing kept between calls.
            calls->readiness = [settings] { return computeChatReadiness(settings->current()); };
            // The cost is worked out for the apps last loaded; a change of them counts as a
            // change of the settings, which recomputes it.
            AppsRepository *apps = &c.resolve<AppsRepository>();
            // Shared by modeCost, watchSettings and the loads under way. It is empty until the
            // first load ends, so a cost asked for before that is the cost for no apps.
            auto costApps = std::make_shared<std::vector<TrackedApp>>();
            calls->modeCost = [costApps] { return estimateModeCost(*costApps); };
            calls->watchSettings = [settings, apps, costApps](QObject *context, std::function<void()> changed) {
                QObject::connect(settings, &SettingsStore::settingsChanged, context, [changed] { changed(); });
                // The context guards the callback: when it is destroyed before the load ends,
                // changed is not called.
                const auto reload = [apps, costApps, context, changed] {
                    QCoro::connect(loadAppsOfCost(apps, costApps), context, [changed](bool loaded) {
                        // Announced after the new apps are in costApps, so a listener that asks
                        // for modeCost at once gets the new figure.
                        if (loaded)
                            changed();
                    });
                };
                QObject::connect(apps, &AppsRepository::changed, context, reload);
                // The first load starts here. Without it the cost would stay that of an empty list
                // until the apps next change.
                reload();
            };
            // Checked once, when the calls are made. Without a task queue the two task calls keep
            // what ChatCalls starts with.
            if (c.kindOf<TaskQueue>()) {
                TaskQueue *queue = &c.resolve<TaskQueue>();
                calls->currentTasks = [queue] { return queue->currentTaskList(); };
                calls->watchTasks = [queue](QObject *context, std::function<void(QList<TaskRecord>)> changed) {
                    QObject::connect(queue, &TaskQueue::taskListChanged, context,
                                     [changed](const QList<TaskRecord> &list) { changed(list); });
                };
            }
            // Hands on the whole list and any error of the load, unlike loadAppsOfCost, which
            // keeps listStoreApps' result and turns a std::exception into false.
            calls->listApps = [apps] { return apps->loadAllApps(); };
            calls->watchApps = [apps](QObject *context, std::function<void()> changed) {
                QObject::connect(apps, &AppsRepository::changed, context, [changed] { changed(); });
            };
            return calls;
        });
    };
}

} // namespace quorvel
