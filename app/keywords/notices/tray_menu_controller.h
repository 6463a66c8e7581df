#pragma once

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/daily_scan_record.h"
#include "app/core/tasks/task_queue.h"
#include "platform/engine/encodable_value.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

// A greyed line of the tray menu.
struct TrayMenuLine
{
    QString title;
    bool changing = false; // it follows a running task
    bool operator==(const TrayMenuLine &) const = default;
};

// A command the user can pick.
struct TrayMenuCommand
{
    QString id;
    QString title;
    bool enabled = true;
    bool checked = false;
    QString key;
    bool operator==(const TrayMenuCommand &) const = default;
};

struct TrayMenuSeparator
{
    bool operator==(const TrayMenuSeparator &) const = default;
};

using TrayMenuEntry = std::variant<TrayMenuLine, TrayMenuCommand, TrayMenuSeparator>;

// At most 70 characters, else the first 70 and "…".
QString shortenForTray(const QString &text);
// "App (Google Play)": the task's app with its store, by the app's kind.
QString storeLineText(const TaskRecord &task, const texts::Translations &texts);
// "today", "yesterday", "3 days ago" of a day key against today's; "–" without a day.
QString relativeDaysText(const std::optional<QString> &day, const QString &today, const texts::Translations &texts);
// The tray's line about the daily scan for the settings, the last record and the local time.
QString describeDailyScan(const AppSettings &settings, const std::optional<DailyScanRecord> &record,
                          const QDateTime &now, const texts::Translations &texts);
// The whole menu: the active tasks, the daily line and the commands. While the system's
// scheduler refuses the scan after quitting (`afterQuitRefusal`: its error text, empty
// when it gave none), that command is unchecked and a line under it says why.
std::vector<TrayMenuEntry> trayMenuFromTasks(const QList<TaskRecord> &tasks, const AppSettings &settings,
                                             const QString &dailyLine, const texts::Translations &texts,
                                             const std::optional<QString> &afterQuitRefusal = std::nullopt);
// The argument of "setMenu": one map per entry, in order.
engine::EncodableValue trayMenuArgument(const std::vector<TrayMenuEntry> &entries);

// What the tray menu controller reads and acts on.
struct TrayMenuServices
{
    TaskQueue *tasks = nullptr;
    SettingsStore *settings = nullptr;
    // The last daily scan record; throws when the stored one does not read.
    std::function<std::optional<DailyScanRecord>()> lastDailyScan;
    // Calls the listener after each new daily scan record; empty when nothing records one.
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)> watchDailyScans;
    std::function<void(const QString &text)> showError;
    // The scheduler's refusal of the scan after quitting (its error text, empty when it
    // gave none), and a listener called after each of its answers; empty: never refused.
    std::function<std::optional<QString>()> scanJobRefusal;
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)> watchScanJob;
};

// Keeps the runner's tray menu in step with the tasks, the scan settings and the last
// daily scan, and acts on the picks the runner reports back ("stop", "afterQuit").
// Without a desktop shell it sends nothing and listens to nothing.
class TrayMenuController : public QObject
{
    Q_OBJECT

public:
    TrayMenuController(TrayMenuServices services, DesktopShell *shell, QObject *parent = nullptr);
    ~TrayMenuController() override;

    QString dailyScanLine() const;
    // Builds the menu now and sends it; a failure becomes an error notice.
    QCoro::Task<void> refreshTrayMenu();
    QCoro::Task<void> handleTrayPick(QString id);
    int refreshesInFlight() const { return m_inFlight; }
    void dispose();

private:
    QCoro::Task<void> refreshCounted();
    QCoro::Task<void> pickCounted(QString id);

    TrayMenuServices m_services;
    QPointer<DesktopShell> m_shell;
    QList<QMetaObject::Connection> m_subscriptions;
    int m_inFlight = 0;
};

} // namespace quorvel
