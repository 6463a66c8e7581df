#pragma once

#include "app/ai/actions/run_action.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace quorvel {

// Phrases asked of the AI in one meanings request.
inline constexpr int meaningsChunkSize = 40;
// A failed meanings task is not tried again within this time unless the AI settings change.
inline constexpr std::chrono::seconds meaningsRetryPause{600};

// What the meanings work reads and writes.
struct MeaningsTaskServices
{
    TaskQueue &queue;
    KeywordsStore &keywords;
    const SettingsStore &settings;
    AiGateway &gateway;
};

// The AI writes what the app's foreign phrases mean in the settings' meaning language,
// 40 phrases a request; gives the number of keywords that got a meaning. An AI failure
// is thrown; the chunks stored before it stay.
QCoro::Task<int> runMeaningsTask(MeaningsTaskServices services, QString appId, TaskHandle handle);

// The app's meanings task: the one queued or running, else a new one; none when the AI
// is not ready for translation, nothing needs a meaning, or one failed less than ten
// minutes ago with the AI settings unchanged since. Without an origin (the app asks for
// itself) the task is queued even when the queue is full.
class StartMeaningsTaskUseCase
{
public:
    explicit StartMeaningsTaskUseCase(MeaningsTaskServices services) : m_services(services) {}

    QCoro::Task<std::optional<TaskRecord>> operator()(TrackedApp app, std::optional<EActionOrigin> origin) const;

private:
    MeaningsTaskServices m_services;
};

// The "invalid" refusal of AI work while no AI serves the main purpose.
OperationError aiOffError();

// meanings_run: {"tasks": [...], "hint"?}, or {"tasks": [], "note"} when none started.
QCoro::Task<ActionAnswer> meaningsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

// Fills the row of the meanings task starter in the seeds.
void addMeaningsTaskRow(ServiceSeeds &seeds);

} // namespace quorvel
