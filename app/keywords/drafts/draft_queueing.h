#pragma once

#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/listing_draft_run.h"

#include <optional>

namespace quorvel {

// Queues a draftListing task for the given markets whose listing language no active
// draft task of the app is writing; none when every one is. The queue's refusal at its
// limit is raised.
std::optional<TaskRecord> enqueueDraftListing(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                                              const QStringList &markets, std::optional<DraftDirection> direction,
                                              std::optional<ChosenVariant> anchor, QString request);
// Queues one more variant of the goal for the draft; the task's market is the draft's.
TaskRecord enqueueDraftVariant(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                               const ListingDraft &draft, EDraftGoal goal, QString instructions);
// Queues the full description of the draft's variant.
TaskRecord enqueueDescription(TaskQueue &queue, DraftRunServices services, const TrackedApp &app,
                              const ListingDraft &draft, QString variantId, QString instructions);

} // namespace quorvel
