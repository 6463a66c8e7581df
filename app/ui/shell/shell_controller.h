#pragma once

#include "app/core/controllers/disposables_registry.h"
#include "app/core/records/app_tree.h"
#include "app/core/records/screen_context.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/reactive_value.h"
#include "app/ui/core/pending_result.h"
#include "app/ui/shell/sidebar_rows.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class AiGateway;
class AppsRepository;
class FoldersRepository;
class KeywordFocusHolder;
class NoticeService;
class PreferencesAccess;
class ScreenContextHolder;
class TaskQueue;

// What the shell controller works with. The task queue may be missing (a start-up
// given a stand-in queue): the task list then stays empty.
struct ShellServices
{
    AppsRepository *apps = nullptr;
    FoldersRepository *folders = nullptr;
    TaskQueue *tasks = nullptr;
    PreferencesAccess *preferences = nullptr;
    // The request to open an app (a clicked notice, an agent): its app id comes first,
    // the rest is for the workspace.
    KeywordFocusHolder *pendingOpenRequest = nullptr;
    ScreenContextHolder *screenContext = nullptr;
    NoticeService *notices = nullptr;
    // Its messages about the AI connections show as long notices; none when the AI
    // layer is not there.
    AiGateway *aiGateway = nullptr;
};

// The state of the main window's frame: the apps and folders the sidebar lists, the
// open app and the recent ones, the tasks, the sidebar's fold, width and search. It keeps
// itself fresh from the repositories' change events, one reload per turn of the loop.
class ShellController : public QObject
{
    Q_OBJECT
public:
    static constexpr int recentLimit = 5;

    explicit ShellController(ShellServices services, QObject *parent = nullptr);
    ~ShellController() override;

    ReactiveValue<std::vector<TrackedApp>> apps;
    ReactiveValue<std::vector<FolderRecord>> folders;
    ReactiveValue<std::optional<QString>> openAppId;
    ReactiveValue<QStringList> recentAppIds; // oldest first
    ReactiveValue<bool> loading{true};
    ReactiveValue<bool> folderDragging{false};
    ReactiveValue<std::optional<TrackedApp>> draggedApp;
    ReactiveValue<QList<TaskRecord>> tasks;
    ReactiveValue<bool> sidebarFolded{false};
    ReactiveValue<std::optional<double>> sidebarWidth;
    ReactiveValue<QString> searchText;
    ReactiveValue<QSet<EStore>> hiddenStores;

    const ShellServices &services() const { return m_services; }

    // Reads apps and folders, keeps the recent list and the open app valid; a failure
    // is an error notice. Ends with `loading` off and the pending request honoured, or,
    // when a change was saved since its reads began, leaves both to the reload it schedules.
    QCoro::Task<void> reloadSidebar();
    // At most one reload pending: a burst of change events in one turn gives one.
    void scheduleSidebarReload();
    // A reload waits for its turn or is still reading.
    bool reloadPending() const { return m_pendingReload != nullptr || m_readingReloads > 0; }
    // Opens the app of the pending request once the first load is over; a request for
    // an app that is not there is cleared.
    void openPendingApp();

    // Makes the app the open one: the recent list, "openApp" and the chat's context.
    void openTrackedApp(const std::optional<QString> &id);
    // The tracked app of the market's store with the card's store id.
    std::optional<TrackedApp> findTrackedApp(const QString &storeId, const QString &marketCode) const;
    bool isAppTracked(const QString &storeId, const QString &marketCode) const;

    // Shows the changes at once, then saves them once the frame that shows them is painted
    // (or at once when the controller is disposed first); ends when the save did. A failed
    // save is an error notice and a reload brings back the stored state.
    QCoro::Task<void> applyTreeChanges(std::vector<TrackedApp> changedApps,
                                       std::vector<FolderRecord> changedFolders = {});
    QCoro::Task<void> dropChangesOnRow(SidebarItem dragged, SidebarRow row, bool lowerHalf);

    // The sidebar's folder and app actions. Each shows its failure as an error notice;
    // one that showed its change at once then brings back the stored state.
    // A new folder of the trimmed name, last of all; with an app, the app moves to its end
    // at once. None for a blank name or a failure.
    QCoro::Task<std::optional<FolderRecord>> createFolderWithApp(QString name,
                                                                 std::optional<TrackedApp> app = std::nullopt);
    // Writes nothing for a blank name or the folder's own.
    QCoro::Task<void> renameFolder(FolderRecord folder, QString name);
    // The folder's apps go back to the ends of their kinds' groups; the apps stay.
    QCoro::Task<void> deleteFolder(FolderRecord folder);
    QCoro::Task<void> toggleFolderFolded(FolderRecord folder);
    // Ideas only; writes nothing for a blank name or the stored one.
    QCoro::Task<void> renameIdea(TrackedApp app, QString name);
    // An own app becomes a competitor and back; an idea stays what it is.
    QCoro::Task<void> switchAppKind(TrackedApp app);
    // To the end of the folder's group, or out of folders for none.
    QCoro::Task<void> moveAppToFolder(TrackedApp app, std::optional<QString> folderId);
    // Stops the app's tasks, then deletes it with its keywords, listing and rivals.
    QCoro::Task<void> removeApp(TrackedApp app);

    bool appHasRunningTask(const QString &appId) const;
    bool isSidebarSearching() const;
    void setDraggedApp(std::optional<TrackedApp> app) { draggedApp.set(std::move(app)); }
    void setFolderDragging(bool on) { folderDragging.set(on); }
    SidebarState sidebarState() const;
    // appTreeOf the current apps and folders, made once after each change of either.
    const AppTree &appTree() const;
    // The same tree, held by whoever keeps it past the next change.
    std::shared_ptr<const AppTree> sharedAppTree() const;
    // The tree's number: a new one for each change of the apps or folders.
    quint64 appTreeRevision() const;
    // The groups whose apps changed from the tree of that number to the current one, when
    // the current one was made from it by working out only those groups again; none when
    // it was filled anew (or the number is older).
    std::optional<std::vector<AppGroupKey>> appGroupsChangedSince(quint64 revision) const;

    // The layout preferences; a failed write is an error notice, the shown value stays.
    void setSidebarFolded(bool folded);
    // None removes the key (the default width).
    void setSidebarWidth(std::optional<double> width);

    // The outcome of a finished task as a notice: nothing for a quiet or stopped task.
    void showTaskNotice(const TaskRecord &task);
    // An app added without its store card: a long error notice with the cause; none
    // shows nothing.
    void warnCardUnread(const TrackedApp &app, const std::optional<QString> &cause);

    bool isDisposed() const { return m_registry.isDisposed(); }
    // Sends the saves still waiting, cancels a pending reload and drops every subscription
    // and listener.
    void dispose();

protected:
    bool event(QEvent *event) override;

private:
    // A change shown and not yet sent to the store.
    struct UnsentTreeSave
    {
        std::vector<TrackedApp> apps;
        std::vector<FolderRecord> folders;
        PendingResult<bool> saved;
    };
    void sendUnsentSaves();
    QCoro::Task<void> saveTree(UnsentTreeSave save);
    // False when what it read is dropped: a change saved after the reads began may be
    // missing from them, so a reload after that save runs instead.
    QCoro::Task<bool> loadOnce();
    // Called as each save of a change shown at once is sent.
    void noteSaveSent() { ++m_savesSent; }
    void showError(const QString &text) const;
    void writePreference(const std::function<void()> &write) const;

    // The tree after the changed apps were written into the apps: made from the tree before
    // by regrouping only the groups they leave and join, when no one else holds that tree.
    void regroupChangedApps(std::shared_ptr<AppTree> before, quint64 beforeRevision,
                            const std::vector<TrackedApp> &changedApps);

    ShellServices m_services;
    DisposablesRegistry m_registry;
    QPointer<QTimer> m_pendingReload;
    int m_readingReloads = 0;
    quint64 m_savesSent = 0;
    std::vector<UnsentTreeSave> m_unsentSaves;
    mutable std::shared_ptr<AppTree> m_appTree;
    mutable quint64 m_appTreeRevision = 0; // of m_appTree, or of the last one made
    mutable quint64 m_lastRevision = 0;
    struct Regroup
    {
        quint64 from = 0;
        quint64 to = 0;
        std::vector<AppGroupKey> groups;
    };
    Regroup m_lastRegroup;
};

// "openApp": the id, or the key removed for none. Throws PreferenceError.
void saveOpenAppPreference(PreferencesAccess &preferences, const std::optional<QString> &id);

} // namespace quorvel
