/*
 * Turns a request for numbers into a task on the shared queue. The request fills both the
 * parameters the queue keeps with the task and the arguments the work runs with. For the open app,
 * a thin wrapper adds the choice of market and turns exceptions into notices.
 */
#include "app/keywords/numbers/numbers_task_queue.h"

#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_lines.h"
#include "app/core/util/failures.h"
#include "app/sources/runtime/module_manager.h"

namespace quorvel {

NumbersTaskQueue::NumbersTaskQueue(TaskQueue &queue, NumbersTaskServices services)
    : m_queue(queue)
    , m_services(std::move(services))
{}

QString NumbersTaskQueue::sourceDisplayName(const QString &sourceId) const
{
    const LoadedModule *loaded = m_services.modules ? m_services.modules->module(sourceId) : nullptr;
    if (!loaded)
        return sourceId;
    if (loaded->manifest)
        return loaded->manifest->name;
    return loaded->installed.id;
}

TaskRecord NumbersTaskQueue::queueNumbersTask(const TrackedApp &app, const QString &sourceId,
                                              NumbersTaskRequest request)
{
    // An active task of the same kind, app and source would otherwise be taken as the same one,
    // and nothing would be asked anew. The loop walks its own copy of the list, so stopping tasks
    // cannot disturb it.
    if (request.numbersAnew || request.formulaAnew) {
        const QList<TaskRecord> tasks = m_queue.currentTaskList();
        for (const TaskRecord &task : tasks)
            if (task.isActive() && task.kind == ETaskKind::numbers && task.appId == app.id && task.sourceId == sourceId)
                m_queue.stopTask(task.id);
    }
    TaskParams params;
    params.sourceId = sourceId;
    params.sourceName = sourceDisplayName(sourceId);
    params.markets = request.markets;
    params.keywordIds = request.keywordIds;
    params.automatic = request.unlimited;
    NumbersTaskArguments arguments;
    arguments.app = app;
    arguments.sourceId = sourceId;
    arguments.numbersAnew = request.numbersAnew;
    arguments.keywordIds = QSet<QString>(request.keywordIds.cbegin(), request.keywordIds.cend());
    arguments.markets = QSet<QString>(request.markets.cbegin(), request.markets.cend());
    arguments.formulaAnew = request.formulaAnew;
    // The work holds copies and not this object, so it can start after the call has returned. What
    // the service pointers refer to must outlive the task.
    NumbersTaskServices services = m_services;
    TaskWork work = [services, arguments](TaskHandle handle) {
        return runNumbersTask(services, arguments, std::move(handle));
    };
    return m_queue.enqueueTask(ETaskKind::numbers, app, std::move(work), std::move(params));
}

std::optional<TaskRecord> runNumbersForOpenApp(NumbersTaskQueue &queue, NoticeService *notices,
                                               const std::optional<TrackedApp> &openApp, const QString &sourceId,
                                               bool formulaAnew, std::optional<QString> market, bool numbersAnew)
{
    if (!openApp)
        return std::nullopt;
    NumbersTaskRequest request;
    if (market)
        request.markets = {*market};
    request.numbersAnew = numbersAnew;
    request.formulaAnew = formulaAnew;
    // The handler for a full queue stands first because it has its own text. The caller gets no
    // record in either case, just as without an open app.
    try {
        return queue.queueNumbersTask(*openApp, sourceId, request);
    } catch (const TaskQueueFullError &full) {
        if (notices)
            notices->showErrorNotice(queueFullText(full));
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

} // namespace quorvel
