#pragma once
// What the workspace's scan control does: scan the open app, all of it again, one market
// again, stop its scan, and the entries of its menu with the market they work on.
#include "app/core/records/domain_records.h"
#include "app/core/tasks/task_record.h"
#include "app/keywords/workspace/workspace_tabs.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

class WorkspaceController;

// A loaded module that gives numbers (asked of it) or works them out from stored answers
// (a formula), for a store.
struct ScanNumberModule
{
    QString id;
    QString name;
    bool formula = false; // only a formula part: it works the answers out again
    bool operator==(const ScanNumberModule &) const = default;
};

struct WorkspaceScanServices
{
    // Queues a whole-app scan of the markets (none: all of them); `anew` stops a running
    // one first and searches everything again. May throw the queue's refusal.
    std::function<TaskRecord(const TrackedApp &app, std::optional<QStringList> markets, bool anew)> scanApp;
    // What a whole-app scan of the markets (none: all of them) would search now. Empty:
    // "Scan now" queues its scan without asking.
    std::function<QCoro::Task<EScanNeed>(const TrackedApp &app, std::optional<QStringList> markets)> scanNeed;
    std::function<void(const QString &taskId)> stopTask;
    // The number modules serving the store, in the modules' order.
    std::function<std::vector<ScanNumberModule>(EStore store)> numberModules;
    // Counts the app's numbers of a module again as a background task, in the market or
    // in all of them: a module that is asked is asked again, one that works its numbers
    // out from stored answers works them out again. Shows its own refusal. None: the
    // menu's module entries stay off.
    std::function<void(const TrackedApp &app, const ScanNumberModule &module, std::optional<QString> market)>
        recountNumbers;
};

// The market a single-market entry works on: none for an app of one market; on the
// overview, keywords and charts tabs the shown market (none in the all-markets view),
// on the other tabs the market picked in the header.
std::optional<QString> scanMenuMarket(const TrackedApp &app, EWorkspaceTab tab, bool allMarkets,
                                      const QString &headerMarket);
std::optional<QString> scanMenuMarket(const WorkspaceController &controller);

// Queues a scan of the open app: of one market when given, anew when asked. None
// without an open app or a way to scan. Throws the queue's refusal.
std::optional<TaskRecord> scanOpenApp(WorkspaceController &controller, const WorkspaceScanServices &services,
                                      std::optional<QString> market = std::nullopt, bool anew = false);

enum class EScanMenuAction { scanAllAgain, scanMarketAgain, numbers };

struct ScanMenuItem
{
    EScanMenuAction action = EScanMenuAction::scanAllAgain;
    QString text;
    std::optional<QString> market;
    QString moduleId;
    bool operator==(const ScanMenuItem &) const = default;
};

// The menu of the scan control, in order: everything again, the market again (when there
// is one), then one entry per number module.
QList<ScanMenuItem> scanMenuItems(const std::optional<QString> &market, const std::vector<ScanNumberModule> &modules,
                                  const texts::Translations &texts);

// The actions of the control over one workspace.
class WorkspaceScanActions
{
public:
    WorkspaceScanActions(WorkspaceController &controller, WorkspaceScanServices services);

    std::optional<TaskRecord> scanNow();
    // What "Scan now" would search: `something` without an open app or a way to ask.
    QCoro::Task<EScanNeed> scanNowNeed();
    std::optional<TaskRecord> scanAllAgain();
    // None when no single market is current.
    std::optional<TaskRecord> scanMarketAgain();
    // Stops the open app's scan by its id; nothing without one, and nothing changes for a
    // scan that has just ended.
    void stopAppScan();
    const WorkspaceScanServices &services() const { return m_services; }

private:
    WorkspaceController &m_controller;
    WorkspaceScanServices m_services;
};

} // namespace quorvel
