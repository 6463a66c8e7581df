#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/table/keyword_table.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace quorvel {

class ModuleManager;

// What a numbers task reads and writes. The keyword table comes from the table
// builder; the history rows of a keyword (one per past scan day) only matter when
// formula results are asked anew, and the row itself stands in without them.
struct NumbersTaskServices
{
    const ModuleManager *modules = nullptr;
    AppsRepository *apps = nullptr;
    KeywordsStore *keywords = nullptr;
    NumbersStore *numbers = nullptr;
    std::function<AppSettings()> settings;
    std::function<QCoro::Task<KeywordTable>(QString appId)> keywordTable;
    std::function<QCoro::Task<std::vector<KeywordRow>>(KeywordTable table, KeywordRow row)> historyRows;
};

struct NumbersTaskArguments
{
    TrackedApp app;
    QString sourceId; // the module's id
    bool numbersAnew = false;
    QSet<QString> keywordIds; // empty: every keyword that is not hidden
    QSet<QString> markets; // empty: every market of the app
    bool formulaAnew = false;
};

// Waits on the wait clock while the task shows when it goes on: true when the wait
// ran out, false when the task was stopped first.
QCoro::Task<bool> waitBeforeRetry(TaskHandle handle, std::chrono::seconds wait);

// Asks one number module for the numbers of the app's phrases and the formula results
// of its keyword rows, and stores every answer: one write per batch of numbers and per
// 50 formula results. Rate limits are waited out, at most 11 times in a row; a wrong
// key or an unusable module ends the task.
QCoro::Task<TaskOutcome> runNumbersTask(NumbersTaskServices services, NumbersTaskArguments arguments,
                                        TaskHandle handle);

} // namespace quorvel
