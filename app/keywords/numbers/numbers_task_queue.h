#pragma once

#include "app/keywords/numbers/numbers_task.h"

#include <optional>

namespace quorvel {

class NoticeService;

// How a numbers task is asked for, beside its app and source.
struct NumbersTaskRequest
{
    QStringList markets; // empty: every market of the app
    QStringList keywordIds; // empty: every keyword that is not hidden
    bool unlimited = false; // queued even when the queue is full
    bool numbersAnew = false;
    bool formulaAnew = false;
};

// Puts numbers tasks on the task queue, each named after its module.
class NumbersTaskQueue
{
public:
    NumbersTaskQueue(TaskQueue &queue, NumbersTaskServices services);

    // The new task, or the queued or running one that is the same. Asking anew first
    // stops the active numbers task of the same app and source. Throws
    // TaskQueueFullError when the queue is full and the task is not unlimited.
    TaskRecord queueNumbersTask(const TrackedApp &app, const QString &sourceId, NumbersTaskRequest request = {});
    // The module's name, its id when it is known without a manifest, else the source id.
    QString sourceDisplayName(const QString &sourceId) const;

private:
    TaskQueue &m_queue;
    NumbersTaskServices m_services;
};

// What the numbers menu of the workspace asks for the open app: a task for the module,
// in one market or all; a refusal or any failure is shown as an error notice.
std::optional<TaskRecord> runNumbersForOpenApp(NumbersTaskQueue &queue, NoticeService *notices,
                                               const std::optional<TrackedApp> &openApp, const QString &sourceId,
                                               bool formulaAnew, std::optional<QString> market = std::nullopt,
                                               bool numbersAnew = false);

} // namespace quorvel
