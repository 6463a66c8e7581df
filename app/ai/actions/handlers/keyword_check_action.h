#pragma once

#include "app/ai/actions/run_action.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/candidates/phrase_candidates.h"
#include "app/sources/calls/stop_signal.h"
#include "app/sources/routing/source_use_cases.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// What checking keywords with the store's search box works with.
struct KeywordCheckServices
{
    TaskQueue &queue;
    KeywordsStore &keywords;
    const SettingsStore &settings;
    const ModuleManager &modules;
    std::shared_ptr<SourceForMarket> sources;
};
KeywordCheckServices keywordCheckServicesOf(ServiceContainer &services);

// A phrase the pool heard is confirmed, one only asked unconfirmed, else unchecked.
EKeywordProof proofFromHints(const PhraseIdeaPool &pool, const QString &phrase);

// Asks the hints source of the keyword's market what it suggests for the phrase, stores
// the proof it gives (announced as a mark of the app's keywords) and gives it.
QCoro::Task<EKeywordProof> checkPhraseProof(KeywordCheckServices services, TrackedKeyword keyword,
                                            StopSignalPtr stop = nullptr);

// The body of a checkKeywords task: the app's keywords of those uids, one store question
// each, in order; a bad key, an unusable source, a stop or the twelfth rate-limited
// answer in a row end it early, any other failure only skips the keyword.
QCoro::Task<TaskOutcome> runKeywordCheck(KeywordCheckServices services, TrackedApp app, QStringList uids,
                                         TaskHandle handle);

// Queues the check in the lane of the source routed to serve the store's hints; no such
// source fails with the "unusable" source error before anything is queued.
TaskRecord queueKeywordCheck(KeywordCheckServices services, const TrackedApp &app,
                             const std::vector<TrackedKeyword> &keywords, std::optional<EActionOrigin> origin);

// keywords_check: the task answer, with "checked" once the task has ended.
QCoro::Task<ActionAnswer> keywordsCheckAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
