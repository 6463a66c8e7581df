/*
 * Runs the requester and turns a standard exception into a notice, so the caller gets an empty
 * result instead of a throw.
 */
#include "app/keywords/scans/first_work.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/util/failures.h"

#include <exception>

namespace quorvel {

std::optional<ScanRequestOutcome> queueFirstWork(NoticeService &notices, const KeywordsAndScanRequester &requester,
                                                 KeywordsAndScanRequest request)
{
    try {
        // An empty outcome from the requester is passed on without a notice.
        return requester(std::move(request));
    } catch (const TaskQueueFullError &error) {
        notices.showNotice(queueFullText(error), true);
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

} // namespace quorvel
