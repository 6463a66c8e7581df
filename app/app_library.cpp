// The app library's one export: the engine calls it once, on the app's event loop,
// and the start-up runs from there.
#include "app/ai/actions/action_service_rows.h"
#include "app/ai/actions/chart_rows.h"
#include "app/ai/actions/keyword_finder_rows.h"
#include "app/ai/actions/meanings_task.h"
#include "app/ai/chat/chat_service_rows.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/ai/console/console_action_server.h"
#include "app/ui/settings_agents/agents_rows.h"
#include "app/ai/server/action_server.h"
#include "app/app_start.h"
#include "app/sources/catalog/catalog_service_rows.h"
#include "app/sources/catalog/install/module_install_rows.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/ui/adding/add_app_rows.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/meanings/keyword_meanings_service.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_task_rows.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/prompts/keyword_scout_service.h"
#include "app/ui/exchange/exchange_service_rows.h"
#include "app/ui/root/root_view_factory.h"
#include "app/ui/settings/settings_screen_rows.h"
#include "app/ui/shell/shell_service_rows.h"
#include "app/keywords/notices/scan_notices_registration.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/drafts/draft_rows.h"
#include "app/keywords/drafts/draft_run_rows.h"
#include "app/ai/clients/ai_error.h"
#include "app/texts/translation_settings.h"
#include "app/ui/core/store_labels.h"
#include "app/keywords/directions/directions_rows.h"
#include "app/keywords/overview/overview_rows.h"
#include "app/keywords/listings/listing_page_rows.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/ui/onboarding/onboarding_service_rows.h"
#include "app/ui/rivals/rivals_tab_rows.h"
#include "platform/engine/engine_host.h"

#include <functional>

namespace {

// The ideas' way to the AI: the gateway's ask of the request's role.
quorvel::AskAiJson askAiOver(quorvel::ServiceContainer &services)
{
    // std::ref makes the callable refer to the container's gateway; bind_front would otherwise try
    // to store a copy. The gateway is resolved once, here, and must outlive the callable. The
    // caller supplies the remaining arguments with each ask.
    return std::bind_front(&quorvel::askAiJson, std::ref(services.resolve<quorvel::AiGateway>()));
}

// The directions' way to the AI: the same ask, its reply used only in the shape asked for.
quorvel::AskAiJson askShapedAiOver(quorvel::ServiceContainer &services)
{
    quorvel::AiGateway *gateway = &services.resolve<quorvel::AiGateway>();
    // The lambda is itself a coroutine. Its request and token are taken by value and so live in
    // the coroutine's frame, while the captured gateway is read only before the await.
    return [gateway](quorvel::AiJsonRequest request,
                     std::shared_ptr<quorvel::CancelToken> cancel) -> QCoro::Task<nlohmann::ordered_json> {
        // Copied before the request is moved away, because the reply is compared with the schema
        // after the await.
        const quorvel::AiJson schema = request.schema;
        auto asking = quorvel::askAiJson(*gateway, std::move(request), std::move(cancel));
        quorvel::AiJson answer = co_await asking;
        // The outcome of this call is not read, so a reply can be held back here only by an
        // exception, which then reaches whoever awaits the task.
        quorvel::requireReplyShape(answer, schema);
        co_return answer;
    };
}

// The draft runs' way to the AI: the gateway's ask with the stop signal, and the AI
// failures they raise and read.
quorvel::DraftAi draftAiOver(quorvel::ServiceContainer &services)
{
    quorvel::DraftAi ai;
    ai.ask = askAiOver(services);
    // Builds the failure without throwing it. Given back to troubleOf, it yields the same message,
    // since its kind is failed and not stopped.
    ai.failed = [](const QString &message) {
        return std::make_exception_ptr(quorvel::AiError(quorvel::AiErrorKind::failed, message));
    };
    // An exception_ptr can be read only by rethrowing it, and it must not be null. No value means
    // either that the ask was stopped or that the failure is not an AiError, so callers cannot
    // tell these two apart from the result.
    ai.troubleOf = [](std::exception_ptr failure) -> std::optional<QString> {
        try {
            std::rethrow_exception(failure);
        } catch (const quorvel::AiError &error) {
            // A stop is no trouble to report, so it gives no text even though the error carries a
            // message.
            if (error.kind() == quorvel::AiErrorKind::stopped)
                return std::nullopt;
            return error.message();
        } catch (...) {
            return std::nullopt;
        }
    };
    return ai;
}

// Only builds callables and passes a function's address, so it can run during start-up, before
// there is a service container.
quorvel::DraftRunHooks draftRunHooks()
{
    quorvel::CategoryLabels labels;
    // The translations are fetched inside the lambda on each call, not captured once, so a label
    // follows the translations current at that moment.
    labels.storeCategoryLabel = [](quorvel::EStore store, const QString &id) {
        return quorvel::storeCategoryLabel(store, id, quorvel::texts::currentTranslations());
    };
    // The store is fixed here, so callers pass the genre alone.
    labels.ruStoreCategoryLabel = [](const QString &genre) {
        return quorvel::ruStoreCategoryLabel(quorvel::EStore::ruStore, genre, quorvel::texts::currentTranslations());
    };
    // draftAiOver is handed over by address and not called, as it needs a container to resolve the
    // gateway from.
    return {&draftAiOver, labels};
}

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up as plain text, and the
// default visibility keeps it exported even when the library is built with hidden symbols.
// Renaming it breaks the engine's call.
extern "C" __attribute__((visibility("default"))) void quorvelAppMain(quorvel::engine::EngineHost *host)
{
    quorvel::StartupOptions options = quorvel::productStartupOptions();
    // Takes the whole options record, unlike the calls below, which add to its seeds only.
    quorvel::addScreenSteps(options);
    // The areas above the core bring their rows of the services.
    quorvel::addSourceSeeds(options.seeds);
    quorvel::addCatalogRows(options.seeds);
    quorvel::addModuleInstallRows(options.seeds, quorvel::catalogInstallHooks());
    quorvel::addCatalogScreenRows(options.seeds);
    quorvel::addKeywordNumberRows(options.seeds);
    quorvel::addNumberTaskRows(options.seeds);
    quorvel::addKeywordTableRows(options.seeds);
    quorvel::addKeywordHistoryRows(options.seeds);
    quorvel::addKeywordServiceRows(options.seeds);
    quorvel::addKeywordMeaningsRow(options.seeds);
    quorvel::addKeywordTaskRows(options.seeds);
    quorvel::addMeaningsTaskRow(options.seeds);
    // The ideas get the plain ask, whose reply is passed on without a shape check on this side;
    // the directions further down get the checked one. Both are given as functions that take the
    // container, so no gateway is resolved here.
    quorvel::addIdeaOperationRows(options.seeds, &askAiOver);
    quorvel::addTrackedAppRows(options.seeds);
    quorvel::addKeywordScoutRow(options.seeds);
    quorvel::addAiRows(options.seeds);
    quorvel::addActionRows(options.seeds);
    quorvel::addChatRows(options.seeds);
    quorvel::addKeywordFinderRows(options.seeds);
    // The action server and the root view are single fields that are assigned, not rows that are
    // added, so a second assignment would replace the first.
    options.seeds.actionServer = quorvel::makeConsoleActionServer();
    options.seeds.rootView = quorvel::makeRootViewFactory();
    quorvel::addScanNoticeRows(options.seeds);
    quorvel::addScanRows(options.seeds);
    quorvel::addScanRequestRows(options.seeds);
    quorvel::addShellRows(options.seeds);
    quorvel::addAddAppRows(options.seeds);
    quorvel::addChartRows(options.seeds);
    quorvel::addWorkspaceRows(options.seeds);
    quorvel::addOverviewRows(options.seeds);
    quorvel::addDirectionsRows(options.seeds, &askShapedAiOver);
    quorvel::addDraftRows(options.seeds);
    quorvel::addDraftRunRows(options.seeds, draftRunHooks());
    quorvel::addListingPageRows(options.seeds);
    quorvel::addChartsTabRows(options.seeds);
    quorvel::addRivalsTabRows(options.seeds);
    quorvel::addSettingsScreenRows(options.seeds);
    quorvel::addAgentSetupRows(options.seeds);
    quorvel::addExchangeRows(options.seeds);
    quorvel::addOnboardingRows(options.seeds);
    // The options are moved into the start-up, so every row has to be added above this line;
    // anything put into the local record afterwards would not reach the app.
    quorvel::startApp(host, std::move(options));
}
