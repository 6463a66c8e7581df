/*
 * Fills AnswerServices with functions bound to the container's objects. What is resolved here is
 * captured as a raw pointer and is not owned by the functions, so they work just as long as those
 * objects live.
 */
#include "app/ai/chat/answer_services.h"

#include "app/ai/actions/action_use_cases.h"
#include "app/ai/actions/module_lookups.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/apps_repository.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

AnswerServices answerServicesOf(ServiceContainer &c)
{
    AnswerServices services;
    services.store = &c.resolve<ChatStore>();
    AppsRepository *apps = &c.resolve<AppsRepository>();
    services.listApps = [apps] { return apps->loadAllApps(); };
    AiGateway *gateway = &c.resolve<AiGateway>();
    services.ask = [gateway](AiRequest request, std::shared_ptr<CancelToken> cancel) {
        return askAi(*gateway, std::move(request), std::move(cancel));
    };
    // The functions share ownership of this object, so it lives as long as any copy of runAction.
    std::shared_ptr<AgentActionUseCase> actions = c.make<AgentActionUseCase>();
    services.runAction = [actions](QString name, nlohmann::ordered_json arguments, ActionCallContext context) {
        return (*actions)(std::move(name), std::move(arguments), std::move(context));
    };
    ModuleManager *modules = &c.resolve<ModuleManager>();
    SettingsStore *settings = &c.resolve<SettingsStore>();
    // The settings are read at each call, so a change made during an answer counts from the next
    // lookup.
    services.paidModules = [modules, settings](QString action, nlohmann::ordered_json arguments) {
        return paidSourcesOfCall(*modules, settings->current(), action, arguments);
    };
    return services;
}

} // namespace quorvel
