/*
 * Wires the catalog's screens to the service container: it registers the factory of the actions
 * bundle, hands the bundle out when the catalog is present, and builds the hooks through which the
 * installer reaches the AI and the formula save. The bundle holds references to container
 * services, so it must not be used after the container lets them go.
 */
#include "app/ui/catalog/module_catalog_actions.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_settings_use_cases.h"

namespace quorvel {

namespace {

// The slot this area's registration takes in ServiceSeeds::areaRows. Another assignment to the
// same slot would replace the registration, so the value has to stay unique.
enum Row {
    catalogActionsRow = 254,
};

} // namespace

// Asks whether the kind is registered before making it, so a build without the catalog gets null
// instead of a failed make. Callers must handle the null, as showModuleCatalogDialog does.
std::shared_ptr<ModuleCatalogActions> moduleCatalogActionsOf(ServiceContainer &services)
{
    if (services.isDisposed() || !services.kindOf<ModuleCatalogActions>())
        return nullptr;
    return services.make<ModuleCatalogActions>();
}

void addCatalogScreenRows(ServiceSeeds &seeds)
{
    seeds.areaRows[catalogActionsRow] = [](ServiceContainer &c) {
        c.registerFactory<ModuleCatalogActions>([](ServiceContainer &c) {
            // The first five members are bound as references, while the use cases are copied out
            // of the pointers make returns and so belong to the bundle.
            return std::shared_ptr<ModuleCatalogActions>(new ModuleCatalogActions{
                .client = c.resolve<ModuleCatalog>(),
                .store = c.resolve<ModuleCatalogStore>(),
                .settingsStore = c.resolve<SettingsStore>(),
                .settings = c.resolve<SettingsController>(),
                .notices = c.resolve<NoticeService>(),
                .search = *c.make<CatalogSearchUseCase>(),
                .card = *c.make<CatalogCardUseCase>(),
                .identity = *c.make<CatalogIdentityUseCase>(),
                .install = *c.make<ModuleInstallUseCase>(),
                .trust = *c.make<TrustRepositoryUseCase>(),
            });
        });
    };
}

ModuleInstallHooks catalogInstallHooks()
{
    ModuleInstallHooks hooks;
    // The gateway is looked up with find and may be null. ready reports that as false, and ask
    // dereferences the gateway, so ask must be called only after ready said yes. ready and
    // lacksModel read the current settings at each call, so a model chosen later counts without
    // new hooks.
    hooks.ai = [](ServiceContainer &c) {
        SettingsStore *settings = &c.resolve<SettingsStore>();
        AiGateway *gateway = c.find<AiGateway>();
        ModuleReviewAi ai;
        ai.ready = [settings, gateway] { return gateway && isAiReadyFor(settings->current(), AiPurpose::smart); };
        ai.lacksModel = [settings] { return lacksNeededModel(settings->current(), AiPurpose::smart); };
        ai.ask = [gateway](AiJsonRequest request,
                           std::shared_ptr<CancelToken> cancel) -> QCoro::Task<nlohmann::ordered_json> {
            // Copied before the request is moved away, because the reply is checked against the
            // same schema after the wait.
            const AiJson schema = request.schema;
            auto asking = askAiJson(*gateway, std::move(request), std::move(cancel));
            AiJson answer = co_await asking;
            requireReplyShape(answer, schema);
            co_return answer;
        };
        return ai;
    };
    hooks.saveFormula = [](ServiceContainer &c) -> CatalogFormulaSave {
        // The returned function shares ownership of the use case, so it stays alive as long as the
        // installer keeps the function.
        std::shared_ptr<SaveFormulaUseCase> save = c.make<SaveFormulaUseCase>();
        return [save](Formula formula) { return (*save)(std::move(formula)); };
    };
    return hooks;
}

} // namespace quorvel
