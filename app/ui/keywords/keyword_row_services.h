#pragma once
// What the keyword row actions and the keyword dialogs reach of the workspace and of the
// app's services. The workspace fills it; tests give real stores and doubles for the rest.
#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/ops/keyword_table_text.h"

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <QUrl>

class QWidget;

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

struct KeywordRowServices
{
    KeywordsStore *keywords = nullptr;
    NoticeService *notices = nullptr;
    // The open app or idea; none while nothing is open.
    std::function<std::optional<TrackedApp>()> openApp;
    // The keyword uid of the selected row, and dropping the selection (the detail panel
    // closes with it).
    std::function<std::optional<QString>()> selectedKey;
    std::function<void()> clearSelection;
    // The open app's keyword rows, every market.
    std::function<std::vector<KeywordRow>()> rows;
    std::function<ECopySeparator()> copySeparator;
    std::function<KeywordTableContext()> tableContext;
    // Queues a scan of the keywords; none when every one is in a scan already. May throw
    // the queue's refusal.
    std::function<std::optional<TaskRecord>(const TrackedApp &, const std::vector<TrackedKeyword> &)> queueScan;
    // Queues a bring of the keywords into the markets. May throw the queue's refusal.
    std::function<std::optional<TaskRecord>(const TrackedApp &, const std::vector<TrackedKeyword> &,
                                            const QStringList &)>
        queueBring;
    std::function<bool()> hasSmartConnection;
    // Every tracked app and idea.
    std::function<QCoro::Task<std::vector<TrackedApp>>()> loadApps;
    // The store's search hints for a text in a market.
    std::function<QCoro::Task<QStringList>(QString query, QString marketCode)> fetchHints;
    std::function<void(const QUrl &)> openUrl;
    // Opens the export dialog for the rows over the context; none: export does nothing.
    std::function<QCoro::Task<void>(QWidget *context, std::vector<KeywordRow> rows)> exportRows;
};

// Runs the action at once; the queue's refusal of a full queue becomes a long plain
// notice with its text, any other failure a short error notice.
void reportActionError(NoticeService &notices, const std::function<void()> &action);

// The keywords of the rows, in their order.
std::vector<TrackedKeyword> keywordsOfRows(const std::vector<KeywordRow> &rows);

} // namespace quorvel
