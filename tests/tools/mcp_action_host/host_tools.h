#pragma once
// The test catalogue of mcp_action_host: one tool of each kind an MCP session handles,
// run through a caller that works as the app's session caller does (the session's
// tokens, its cancel, the 250 ms progress pass) over the host's own task queue.
//   echo        its arguments back: an object, so structured content too
//   list        a list: text only
//   refuse      an OperationError: a result with "isError"
//   break       another failure: the protocol's error
//   spend       destroys, spends the AI, asks the sources: the notes and "_meta"
//   slow_task   {label, steps = 10, everyMs = 400}: queues a real task of that many steps,
//               passes its progress on (even steps with a text of their own) and answers
//               once it ends; a cancel ends the wait and the task runs on. With everyMs
//               0 each step waits for task_step
//   task_step   {label}: hands the next step to that slow task
//   host_log    what the host saw: the cancels, the tasks that ended, the open connections
#include "app/ai/server/action_server.h"
#include "app/ai/server/mcp_session.h"
#include "app/core/tasks/task_queue.h"

#include <nlohmann/json.hpp>

#include <QHash>

namespace quorvel::test {

// What the tools share while the host runs.
struct HostState
{
    TaskQueue queue;
    QHash<QString, QString> taskLabels; // task id to the label of its slow_task call
    nlohmann::ordered_json cancels = nlohmann::ordered_json::array();
    nlohmann::ordered_json endedTasks = nlohmann::ordered_json::array();
    ActionServer *server = nullptr;
    QHash<QString, int> stepsHandedOut;
    QHash<QPair<QString, int>, StopSignalPtr> stepSignals;

    HostState();
    // The signal that hands out that step of the label's task; made by whoever asks first.
    StopSignalPtr handedOutStep(const QString &label, int step);
};

const McpTools &hostTools();
McpOffer hostOffer(HostState &host);

} // namespace quorvel::test
