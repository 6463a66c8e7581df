/*
 * Turns a failed row action into a notice, so that no std::exception leaves the call, and copies
 * the tracked keywords out of table rows.
 */
#include "app/ui/keywords/keyword_row_services.h"

#include "app/core/tasks/task_lines.h"
#include "app/core/util/failures.h"

#include <exception>

namespace quorvel {

void reportActionError(NoticeService &notices, const std::function<void()> &action)
{
    try {
        action();
    } catch (const TaskQueueFullError &error) {
        // Must stay ahead of the std::exception handler, so that a full queue is told in its own
        // words.
        notices.showNotice(queueFullText(error), true);
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromUtf8(error.what()));
    }
}

std::vector<TrackedKeyword> keywordsOfRows(const std::vector<KeywordRow> &rows)
{
    std::vector<TrackedKeyword> keywords;
    keywords.reserve(rows.size());
    for (const KeywordRow &row : rows)
        keywords.push_back(trackedKeywordFromRow(row.keyword));
    return keywords;
}

} // namespace quorvel
