#pragma once
// The export button of the drafts page: the plan of the chosen variants of every listing
// language of the app, then the export dialog with it.
#include "app/keywords/drafts/chosen_export.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

class DraftsPageController;

// Shows the drafts export dialog over the page with the plan.
using ExportDialogOpener = std::function<void(QWidget *page, const ChosenExportPlan &plan)>;

// Works out the plan; opens the dialog only with a plan and while the page is still on
// screen. A plan that cannot be made (a stored draft that does not read) is an error
// notice and no dialog.
QCoro::Task<void> openExportDialog(QPointer<DraftsPageController> controller, QPointer<QWidget> page,
                                   ExportDialogOpener open);

} // namespace quorvel
