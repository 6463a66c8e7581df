/*
 * Waits for the export plan, then passes it to the opener if the page widget still exists by that
 * time.
 */
#include "app/ui/drafts/drafts_export_action.h"

#include "app/keywords/drafts/drafts_page_controller.h"

namespace quorvel {

QCoro::Task<void> openExportDialog(QPointer<DraftsPageController> controller, QPointer<QWidget> page,
                                   ExportDialogOpener open)
{
    const std::optional<ChosenExportPlan> plan = co_await planExportForPage(controller);
    if (plan && page && open)
        open(page.data(), *plan);
}

} // namespace quorvel
