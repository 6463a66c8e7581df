#pragma once

#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/draft_run_context.h"
#include "app/keywords/prompts/scout_helpers.h"
#include "app/keywords/table/keyword_table.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AppsRepository;
class DraftStore;
class ListingsStore;

// What the draft runs read and write through. The measuring searches the phrases of a
// market not searched yet today and reports (done, total) as it goes.
struct DraftRunServices
{
    using Probe =
        std::function<QCoro::Task<void>(QString marketCode, QStringList phrases, std::shared_ptr<CancelToken> stop,
                                        std::function<void(int done, int total)> progress)>;
    using TableBuild =
        std::function<QCoro::Task<KeywordTable>(QString appId, QStringList markets, QStringList extraPhrases)>;
    AppsRepository *apps = nullptr;
    ListingsStore *listings = nullptr;
    DraftStore *drafts = nullptr;
    TableBuild buildTable;
    Probe probe;
    std::function<VerdictRules()> rules;
    std::function<int()> renameMargin; // whole percent
    CategoryLabels categories;
    const Clock *clock = nullptr;
    DraftAi ai;
};

// The step a run has reached, with done and total while measuring (0 otherwise).
using DraftProgress = std::function<void(EDraftStep step, int done, int total)>;

struct ListingDraftOptions
{
    std::optional<ChosenVariant> anchor;
    std::optional<DraftDirection> direction;
    QString instructions;
    std::shared_ptr<CancelToken> stop;
    DraftProgress progress;
};

// Writes and stores a new draft of the app for the market's listing language; none when
// stopped while measuring (nothing stored then). The user's own and edited variants of
// the draft it replaces follow the new ones.
QCoro::Task<std::optional<ListingDraft>> runListingDraft(DraftRunServices services, TrackedApp app, QString marketCode,
                                                         ListingDraftOptions options);

// The body of a draftListing task: one run per market. A failed market of several is
// counted and the next one tried; only when all fail does the task fail.
QCoro::Task<TaskOutcome> runDraftListingTask(DraftRunServices services, TrackedApp app, QStringList marketCodes,
                                             std::optional<ChosenVariant> anchor,
                                             std::optional<DraftDirection> direction, QString instructions,
                                             TaskHandle handle);

// The change of the stored draft a run stores with: the new draft, followed by the
// stored draft's own and edited variants; the stored choice kept while its variant is.
ListingDraft mergeNewDraft(const ListingDraft &fresh, const std::optional<ListingDraft> &stored);

// The measured phrase of a keyword row: the chosen sources' numbers, else the built-in
// ones; the size against the top's median when both are known.
PhrasePlanRow planPhraseOfRow(const KeywordRow &row, std::optional<double> ownSize);

} // namespace quorvel
