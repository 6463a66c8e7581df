#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/keywords/directions/directions_report.h"
#include "app/keywords/drafts/chosen_export.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_evaluation_runner.h"
#include "app/keywords/drafts/draft_read_text.h"
#include "app/keywords/drafts/draft_records.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DraftStore;
class ListingsStore;
class NoticeService;
class SettingsController;
class TaskQueue;
class WorkspaceController;

// What one drafts page takes from the services. The directions reader may be empty: an
// idea then shows no directions report.
struct DraftsPageServices
{
    NoticeService *notices = nullptr;
    SettingsController *settings = nullptr;
    DraftStore *drafts = nullptr;
    ListingsStore *listings = nullptr;
    TaskQueue *tasks = nullptr;
    std::shared_ptr<DraftEvaluator> evaluate;
    std::function<QCoro::Task<std::optional<DirectionsReport>>(QString appId, QString marketCode)> readDirections;
};

// The drafts page of one open app or idea: the stored draft and listing of the
// workspace's listing language, the draft's evaluation, the draft task running for them
// and an idea's directions. Made for one opening of the page and disposed with it; it
// never writes drafts itself: the saved ones come back through the store's stream.
class DraftsPageController : public QObject
{
    Q_OBJECT
public:
    DraftsPageController(std::shared_ptr<WorkspaceController> workspace, DraftsPageServices services,
                         QObject *parent = nullptr);
    ~DraftsPageController() override;

    ReactiveValue<std::optional<ListingDraft>> draft;
    // Carries the workspace's market code, whichever market of the language it was saved for.
    ReactiveValue<std::optional<StoreListing>> savedListing;
    // Weighed off the GUI thread: it follows the draft, the edit and the listing once
    // ready, never replaced by a result of older inputs.
    ReactiveValue<std::optional<DraftEvaluation>> evaluation;
    // Whether the evaluation of the newest inputs is still to come (isEvaluating).
    ReactiveValue<bool> weighing;
    // The first queued or running draft task of the app for a market of this language.
    ReactiveValue<std::optional<TaskRecord>> activeDraftTask;
    ReactiveValue<std::optional<DraftVariant>> editedVariant;
    ReactiveValue<std::optional<DirectionsReport>> directions;
    ReactiveValue<std::optional<int>> pickedDirection;
    // Whether the read of the language shown has ended, published or failed: until then
    // the page does not know whether there is a draft to show, and its actions wait.
    ReactiveValue<bool> hasRead;
    // Set when the language's stored draft did not read: the page then holds no draft.
    ReactiveValue<std::optional<DraftReadFailure>> readFailure;

    // The user picked a direction since the listing language last changed.
    bool directionsPicked = false;
    // The listing key of the workspace's market when last seen.
    QString listingKey;
    // Counted up by each reload; an answer that a newer reload overtook is dropped.
    int reloadGeneration = 0;

    WorkspaceController &workspace() const { return *m_workspace; }
    const DraftsPageServices &services() const { return m_services; }
    // Whether the market's listing key is the page's.
    bool isSameListing(const QString &marketCode) const;
    // Whether the draft shown is the one read for the page's language: its changes may be
    // stored (none while a read is under way or after one failed).
    bool mayChangeDraft() const;
    void findActiveDraftTask();
    void pickDirection(std::optional<int> index);

    // The evaluation of the newest inputs is still to come.
    bool isEvaluating() const { return m_evaluations.isBusy(); }
    // Weighs on a worker; the newest job's result becomes the evaluation.
    void evaluateInBackground(DraftEvaluationRunner::Job job);
    // What the page's evaluations, one at a time, leave to the next.
    const std::shared_ptr<DraftAssessmentMemo> &assessmentMemo() const { return m_assessmentMemo; }
    // Drops any evaluation under way and shows the one given.
    void setEvaluationNow(std::optional<DraftEvaluation> value);
    // Evaluations given meanwhile wait (isEvaluating holds) until as many releases as
    // holds: the page that shows this controller holds them until its first frame is
    // painted, so weighing does not take a core from it. None starts in the turn the
    // controller is made, so a page made with it holds them before the first.
    void holdEvaluations();
    void releaseEvaluations();

    bool isDisposed() const { return m_disposed; }
    void dispose();

signals:
    // A reload published its draft and listing (a reload that a newer one overtook does not).
    void pageLoaded();
    // The evaluation of the newest inputs is shown: nothing is being weighed.
    void evaluationSettled();

private:
    void installReactions();
    void whenActive(const QString &operation, std::function<void()> step);
    void onDraftSaved(const ListingDraft &saved);
    void onListingSaved(const StoreListing &listing);

    std::shared_ptr<WorkspaceController> m_workspace;
    DraftsPageServices m_services;
    DisposablesRegistry m_registry;
    DraftEvaluationRunner m_evaluations;
    std::shared_ptr<DraftAssessmentMemo> m_assessmentMemo = std::make_shared<DraftAssessmentMemo>();
    std::optional<int> m_lastRenameMargin;
    bool m_disposed = false;
};

// A change of the stored draft from the page: given the draft shown, the stored result.
using DraftPageChange = std::function<QCoro::Task<ListingDraft>(ListingDraft shown)>;

// Reads the stored draft and listing of the open app for the workspace's market and
// publishes them unless a newer reload started meanwhile, then loads the directions. A
// failure of the latest reload leaves the page without a draft, sets readFailure and
// shows an error notice.
QCoro::Task<void> reloadDraftsPage(QPointer<DraftsPageController> page);
// Weighs the draft (with the variant being edited in place of its namesake) against the
// saved listing off the GUI thread; the page's evaluation follows once ready. None at once
// without a draft, an open app or calibrated numbers.
void refreshDraftEvaluation(DraftsPageController &page);
// Ends once the page shows the evaluation of its current inputs (at once when it does).
QCoro::Task<void> settledDraftEvaluation(QPointer<DraftsPageController> page);
// An idea's directions report for the page's listing market; none for an app.
QCoro::Task<void> loadDraftDirections(QPointer<DraftsPageController> page);
// Runs the change on the page's draft and shows the result; false without a draft, while
// the draft may not be changed (mayChangeDraft) or on failure. A state error shows as a long plain notice and reloads the page; any other
// as an error notice. The draft shown stays as it was after a failure.
QCoro::Task<bool> runDraftChange(QPointer<DraftsPageController> page, DraftPageChange change);
// Applies (apply true) or undoes one review fix of a variant of the page's draft; false
// without an open app.
QCoro::Task<bool> applyFixFromPage(QPointer<DraftsPageController> page, QString variantId, int fixIndex, bool apply);
// Stores the variant being edited; once stored, the page has no edited variant and weighs
// the stored draft. False when nothing is being edited or the save failed.
QCoro::Task<bool> saveEditFromPage(QPointer<DraftsPageController> page);
// Removes one of the user's own variants; an edit of that variant is dropped first.
QCoro::Task<bool> removeVariantFromPage(QPointer<DraftsPageController> page, QString variantId);
// Runs an action that queues a task: the queue's refusal (full) shows as a long plain
// notice, any other failure as an error notice. Gives whether the action ran through.
QCoro::Task<bool> runReportingErrors(QPointer<DraftsPageController> page, std::function<QCoro::Task<void>()> start);
// The export plan of the open app's chosen variants; none without an open app or when
// the preparation failed (its error shown).
QCoro::Task<std::optional<ChosenExportPlan>> planExportForPage(QPointer<DraftsPageController> page);
// The open app's markets that share the workspace market's listing language.
QStringList listingMarketsOfApp(const DraftsPageController &page);

} // namespace quorvel
