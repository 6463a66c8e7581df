#pragma once

#include "app/keywords/drafts/draft_run_rows.h"
#include "app/keywords/drafts/drafts_page_controller.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

namespace quorvel {

// What the drafts page's requests queue their tasks with.
struct DraftRequestServices
{
    StartDraftListingTaskUseCase startListing;
    StartDraftVariantTaskUseCase startVariant;
    StartDraftDescriptionTaskUseCase startDescription;
};

// What the dialog for several listing languages is opened with.
struct DraftRequestDialogData
{
    TrackedApp app;
    std::map<QString, ListingDraft> drafts; // by listing key
    QString marketCode;
    QString lastRequest;
};

// A new draft for the market (the page's listing market when none), the request text
// remembered as the app's last one. Nothing without an open app or while a draft task
// of the page is active; false when nothing was queued.
QCoro::Task<bool> requestListingDraft(QPointer<DraftsPageController> page, DraftRequestServices services,
                                      std::optional<QString> marketCode, QString request);
// One more variant of the goal for the draft shown.
QCoro::Task<bool> requestDraftVariants(QPointer<DraftsPageController> page, DraftRequestServices services,
                                       EDraftGoal goal, QString request);
// The full description of a variant of the draft shown; instructions trimmed and kept.
QCoro::Task<bool> startDescription(QPointer<DraftsPageController> page, DraftRequestServices services,
                                   QString variantId, QString instructions);
// Drafts for one market of each chosen listing language, written from the anchor.
QCoro::Task<bool> queueDraftsForLanguages(QPointer<DraftsPageController> page, DraftRequestServices services,
                                          QStringList markets, std::optional<ChosenVariant> anchor, QString request);
// Stops the page's active draft task; nothing without one.
void stopDraftTask(DraftsPageController &page);
// The dialog's data over the app's stored drafts; none without an open app or when the
// drafts do not read (the error shown).
QCoro::Task<std::optional<DraftRequestDialogData>> draftRequestDialogData(QPointer<DraftsPageController> page);

} // namespace quorvel
