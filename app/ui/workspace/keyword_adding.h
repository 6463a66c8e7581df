#pragma once
// The ways keywords come in besides typing them: a find queued for markets of the open
// app (after the find dialog), and a bring of one market's keywords into others. The
// queue skips what an active task covers already; its refusal ends in a notice.
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/ui/adding/find_keywords_dialog.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class NoticeService;
class WorkspaceController;

// What the ways to add reach of the app's services; a call left empty does nothing.
struct KeywordAddingServices
{
    NoticeService *notices = nullptr;
    // Queues a find for the markets no active find of the app covers; none when all are.
    // May throw the queue's refusal.
    std::function<std::optional<TaskRecord>(const TrackedApp &, const QStringList &markets, FindKeywordsOptions)>
        queueFind;
    // Queues a bring of the source market's keywords into the targets no active bring from
    // it covers. May throw the queue's refusal.
    std::function<std::optional<TaskRecord>(const TrackedApp &, const QString &source, const QStringList &targets)>
        queueBring;
    // Whether the settings give the smart AI role a connection (phrases can change language).
    std::function<bool()> hasSmartAi;
    // The modules that may propose phrases for a store.
    std::function<std::vector<ModuleSourceChoice>(EStore)> moduleSources;
    std::function<void(const QString &taskId)> stopTask;
};

// Which markets a find offers and preselects: the current one; several (those without
// keywords); or all of them.
enum class FindKeywordsScope { current, several, all };

// Some find of the tasks covers the market.
bool hasFindTaskFor(const QList<TaskRecord> &tasks, const QString &market);
// Some bring of the tasks goes from the source into the target.
bool hasBringTaskFor(const QList<TaskRecord> &tasks, const QString &source, const QString &target);

struct FindKeywordsOffer
{
    QStringList offered; // the app's markets no find covers, in its order
    QStringList preselected;
};
// `counts`: the visible keywords per market (a market without an entry has none).
FindKeywordsOffer findKeywordsOffer(FindKeywordsScope scope, const TrackedApp &app, const QString &current,
                                    const QList<TaskRecord> &tasks, const std::map<QString, int> &counts);

// The app's markets other than the current one, with keywords (at least one visible) or
// without, in the app's order.
QStringList marketsWithKeywords(const TrackedApp &app, const QString &current, const std::map<QString, int> &counts);
QStringList marketsWithoutKeywords(const TrackedApp &app, const QString &current, const std::map<QString, int> &counts);

// Queues a bring of the source's keywords into the targets it can fill: all but the source
// with a smart AI, else only those searched in the source's language; none left: a notice
// that an AI is needed, and nothing is queued.
void bringKeywordsToMarkets(const KeywordAddingServices &services, const std::optional<TrackedApp> &app,
                            const QString &source, const QStringList &targets);

// Queues the find the dialog set up; nothing without an app or markets.
void applyFindKeywordsResult(const KeywordAddingServices &services, const std::optional<TrackedApp> &app,
                             const FindKeywordsChoice &choice);

// Opens the find dialog over the context for the open app's markets no find covers
// (nothing opens when every one is covered) and queues what it sets up.
QCoro::Task<void> startFindKeywords(QWidget *context, WorkspaceController *controller, KeywordAddingServices services,
                                    FindKeywordsScope scope);

// Stops the first find or bring of the app, queued (it becomes stopped) or running.
void stopKeywordSearch(const WorkspaceController &controller, const KeywordAddingServices &services);

} // namespace quorvel
