/*
 * Builds the table that pairs every tool of the catalogue with the function that runs it. The
 * catalogue decides which names appear and in what order, while the list of pairs here supplies
 * the functions. A catalogue name without a pair still gets an entry, one that throws when it is
 * awaited. The table is put together at the first request and then shared by reference for the
 * rest of the process.
 */
#include "app/ai/actions/run_action.h"

#include "app/ai/actions/handlers/app_actions.h"
#include "app/ai/actions/handlers/app_list_actions.h"
#include "app/ai/actions/handlers/chart_actions.h"
#include "app/ai/actions/handlers/app_overview_action.h"
#include "app/ai/actions/handlers/file_actions.h"
#include "app/ai/actions/handlers/folder_actions.h"
#include "app/ai/actions/handlers/idea_actions.h"
#include "app/ai/actions/handlers/keyword_add_actions.h"
#include "app/ai/actions/handlers/keyword_history_action.h"
#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/keyword_find_actions.h"
#include "app/ai/actions/handlers/keyword_check_action.h"
#include "app/ai/actions/handlers/direction_actions.h"
#include "app/ai/actions/handlers/keyword_mark_actions.h"
#include "app/ai/actions/handlers/listing_actions.h"
#include "app/ai/actions/handlers/rival_actions.h"
#include "app/ai/actions/handlers/scan_actions.h"
#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/ai/actions/handlers/source_actions.h"
#include "app/ai/actions/handlers/store_search_actions.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/actions/meanings_task.h"
#include "app/ai/actions/tool_catalog.h"
#include "app/core/util/operation_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

// Actions whose handlers another part of the app binds (those still to come): they name themselves and fail, never pretend to have run.
ActionHandler unboundAction(const QString &name)
{
    // The name is captured by value because the reference passed in need not outlive this
    // function, while the returned handler stays in the table.
    return [name](const ActionRegistry &, ToolArgs, ActionCallContext) -> QCoro::Task<ActionAnswer> {
        // Thrown inside a coroutine, so the error is kept in the task and reaches the caller at
        // co_await, like the failure of a real handler. The text is looked up at the call, so it
        // follows the language of that moment and not the one in use when the table was built.
        throw OperationError(EActionFailure::failed, texts::currentTranslations().agent().notBound({.action = name}));
        // Control never gets here, but this statement is what makes the lambda a coroutine.
        // Without it the throw would leave the call itself, before the caller has a task to await.
        co_return ActionAnswer();
    };
}

// Joins the pairs below with the catalogue by name. The result has one entry for each catalogue
// entry, in catalogue order, whatever the order of the pairs.
std::vector<std::pair<QString, ActionHandler>> boundHandlers()
{
    // Each name must match the catalogue's spelling exactly, case included. A misspelt one raises
    // no error here: its tool falls back to the throwing handler, and the pair itself is dropped
    // because nothing looks it up. To bind a new action, add its pair here and its entry in the
    // catalogue.
    const std::vector<std::pair<QString, ActionHandler>> bound = {
        {QStringLiteral("apps_list"), appsListAction},
        {QStringLiteral("tasks_list"), tasksListAction},
        {QStringLiteral("settings_read"), settingsReadAction},
        {QStringLiteral("app_add"), appAddAction},
        {QStringLiteral("app_update"), appUpdateAction},
        {QStringLiteral("app_remove"), appRemoveAction},
        {QStringLiteral("folder_add"), folderAddAction},
        {QStringLiteral("folder_rename"), folderRenameAction},
        {QStringLiteral("folder_remove"), folderRemoveAction},
        {QStringLiteral("keywords_add"), keywordsAddAction},
        {QStringLiteral("keywords_copy"), keywordsCopyAction},
        {QStringLiteral("keyword_rephrase"), keywordRephraseAction},
        {QStringLiteral("keywords_hide"), keywordsHideAction},
        {QStringLiteral("keywords_star"), keywordsStarAction},
        {QStringLiteral("keywords_remove"), keywordsRemoveAction},
        {QStringLiteral("tasks_wait"), tasksWaitAction},
        {QStringLiteral("task_stop"), taskStopAction},
        {QStringLiteral("charts_run"), chartsRunAction},
        {QStringLiteral("charts_read"), chartsReadAction},
        {QStringLiteral("chart_read"), chartReadAction},
        {QStringLiteral("keywords_list"), keywordsListAction},
        {QStringLiteral("keyword_history"), keywordHistoryAction},
        {QStringLiteral("app_overview"), appOverviewAction},
        {QStringLiteral("store_find_apps"), storeFindAppsAction},
        {QStringLiteral("store_cards"), storeCardsAction},
        {QStringLiteral("store_listing"), storeListingAction},
        {QStringLiteral("store_hints"), storeHintsAction},
        {QStringLiteral("rival_set"), rivalSetAction},
        {QStringLiteral("rivals_list"), rivalsListAction},
        {QStringLiteral("scan_run"), scanRunAction},
        {QStringLiteral("keywords_scan"), keywordsScanAction},
        {QStringLiteral("keywords_find"), keywordsFindAction},
        {QStringLiteral("keywords_bring"), keywordsBringAction},
        {QStringLiteral("meanings_run"), meaningsRunAction},
        {QStringLiteral("keywords_check"), keywordsCheckAction},
        {QStringLiteral("idea_create"), ideaCreateAction},
        {QStringLiteral("idea_link"), ideaLinkAction},
        {QStringLiteral("idea_merge"), ideaMergeAction},
        {QStringLiteral("source_info"), sourceInfoAction},
        {QStringLiteral("store_results"), storeResultsAction},
        {QStringLiteral("store_chart"), storeChartAction},
        {QStringLiteral("directions_run"), directionsRunAction},
        {QStringLiteral("directions_read"), directionsReadAction},
        {QStringLiteral("listing_read"), listingReadAction},
        {QStringLiteral("listing_check"), listingCheckAction},
        {QStringLiteral("listing_save"), listingSaveAction},
        {QStringLiteral("listing_fetch"), listingFetchAction},
        {QStringLiteral("keywords_export"), keywordsExportAction},
        {QStringLiteral("import_preview"), importPreviewAction},
        {QStringLiteral("keywords_import"), keywordsImportAction},
        {QStringLiteral("backup_save"), backupSaveAction},
        {QStringLiteral("backup_restore"), backupRestoreAction},
    };
    std::vector<std::pair<QString, ActionHandler>> handlers;
    // Walking the catalogue instead of the pairs is what keeps unbound tools in the table.
    for (const auto &entry : toolCatalog()) {
        // A linear search, so the first pair wins if a name is listed twice. For "app_add" it
        // stops at the fourth pair and gives appAddAction.
        const auto found = std::find_if(bound.begin(), bound.end(),
                                        [&](const auto &candidate) { return candidate.first == entry.name; });
        // The function is copied into the new table, since the list of pairs goes away when this
        // function returns.
        handlers.emplace_back(entry.name, found == bound.end() ? unboundAction(entry.name) : found->second);
    }
    return handlers;
}

} // namespace

// The reference stays valid until the process shuts down, so callers may keep it, and pointers to
// its entries, without a copy.
const std::vector<std::pair<QString, ActionHandler>> &actionHandlers()
{
    // A local static is initialised once, at the first call, even when several threads arrive
    // together. The catalogue is therefore read a single time, and later calls do not look at it
    // again.
    static const std::vector<std::pair<QString, ActionHandler>> handlers = boundHandlers();
    return handlers;
}

} // namespace quorvel
