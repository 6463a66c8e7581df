/*
 * Keeps the sidebar's apps, folders, open app and tasks as watched values, and carries the user's
 * changes to them into the repositories and preferences. Changes in the repositories come back
 * through one scheduled reload, which drops what it read when a tree change was saved, or waits to
 * be, since the reads began. Drops and moves are shown first and saved after the waiting events,
 * so the lists on screen can be ahead of the database. The tree made from both lists is cached
 * under a revision number, and a change that touches only apps can patch it instead of filling it
 * again. Every coroutine that uses the controller after a wait looks through a QPointer first, as
 * the controller may be gone by then.
 */
#include "app/ui/shell/shell_controller.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_outcome_line.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/notices/tray_menu_controller.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QEvent>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString openAppKey = QStringLiteral("openApp");
const QString sidebarFoldedKey = QStringLiteral("sidebarFolded");
const QString sidebarWidthKey = QStringLiteral("sidebarWidth");

// Sends the saves of the changes shown since the last one.
QEvent::Type sendSavesEvent()
{
    // Registered once for the process: the static keeps the number, so the event posted by
    // applyTreeChanges and the test in event() agree.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// An app in the list whose store is not known counts as missing here, so it is neither kept open
// nor kept among the recent ones.
bool hasKnownApp(const std::vector<TrackedApp> &apps, const QString &id)
{
    return std::any_of(apps.begin(), apps.end(),
                       [&](const TrackedApp &app) { return app.id == id && appHasKnownStore(app); });
}

// Each changed item in the place of the one of its id, the list edited where it is: a drop
// renumbers a few apps of a list that holds every app. Whether any item differed.
template <typename T>
bool replaceInPlaceById(std::vector<T> &list, const std::vector<T> &changed)
{
    // The hash points into the changed list, which must outlive the loop below. An id given twice
    // there counts with its last copy.
    QHash<QString, const T *> byId;
    byId.reserve(qsizetype(changed.size()));
    for (const auto &copy : changed)
        byId.insert(copy.id, &copy);
    bool any = false;
    // Ids the list does not hold are passed over, never appended. An equal copy is not written and
    // does not count as a change, so the caller can skip its follow-up work.
    for (auto &item : list)
        if (const T *copy = byId.value(item.id); copy && !(item == *copy)) {
            item = *copy;
            any = true;
        }
    return any;
}

// Works on a copy, so the value on screen stays as it is until the caller sets the result and its
// watchers are told.
template <typename T>
std::vector<T> replacedById(std::vector<T> list, const std::vector<T> &changed)
{
    replaceInPlaceById(list, changed);
    return list;
}

// The same apps, each as it is, whatever their order in the two lists.
bool sameAppsInAnyOrder(const std::vector<TrackedApp> &shown, const std::vector<TrackedApp> &loaded)
{
    // With equal sizes and no id twice, finding each loaded app among the shown ones is enough.
    // Shown A, B against loaded B, A is the same; against A alone it is not.
    if (shown.size() != loaded.size())
        return false;
    QHash<QString, const TrackedApp *> byId;
    byId.reserve(qsizetype(shown.size()));
    for (const TrackedApp &app : shown)
        byId.insert(app.id, &app);
    return std::all_of(loaded.begin(), loaded.end(), [&](const TrackedApp &app) {
        const TrackedApp *same = byId.value(app.id);
        return same && *same == app;
    });
}

// For these kinds a count of zero means the source gave nothing, which showTaskNotice tells
// plainly and not as a success.
bool asksDataSource(ETaskKind kind)
{
    return kind == ETaskKind::scan || kind == ETaskKind::charts || kind == ETaskKind::checkKeywords ||
        kind == ETaskKind::numbers;
}

// No id, or an id not in the list, gives the empty context, so the details of the app before do
// not linger.
ScreenContext contextOfApp(const std::vector<TrackedApp> &apps, const std::optional<QString> &id)
{
    ScreenContext context;
    if (!id)
        return context;
    const auto found = std::find_if(apps.begin(), apps.end(), [&](const TrackedApp &app) { return app.id == *id; });
    if (found == apps.end())
        return context;
    context.appId = found->id;
    context.appName = found->name;
    context.store = found->store;
    context.kind = found->kind;
    return context;
}

} // namespace

// None removes the key instead of storing an empty text: the constructor takes any stored text as
// an app id.
void saveOpenAppPreference(PreferencesAccess &preferences, const std::optional<QString> &id)
{
    if (id)
        preferences.setText(openAppKey, *id);
    else
        preferences.remove(openAppKey);
}

ShellController::ShellController(ShellServices services, QObject *parent) : QObject(parent), m_services(services)
{
    m_registry.registerReactiveFields({&apps, &folders, &openAppId, &recentAppIds, &loading, &folderDragging,
                                       &draggedApp, &tasks, &sidebarFolded, &sidebarWidth, &searchText, &hiddenStores});
    if (PreferencesAccess *preferences = m_services.preferences) {
        sidebarFolded.set(preferences->boolValue(sidebarFoldedKey).value_or(false));
        // A stored width of another type or out of reason is none: the default width.
        const std::optional<double> width = preferences->realValue(sidebarWidthKey);
        // The finite test is for infinity, which would pass the test above zero; NaN, 0 and
        // negative widths fail the latter anyway.
        sidebarWidth.set(width && std::isfinite(*width) && *width > 0 ? width : std::nullopt);
    }
    // Either list changing only lets go of the cached tree; the next sharedAppTree call fills it.
    // Whoever still holds the old tree keeps it whole.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&apps, &folders})
        connect(value, &SharedValueBase::changed, this, [this] { m_appTree.reset(); });
    if (m_services.apps)
        m_registry.add(connect(m_services.apps, &AppsRepository::changed, this, [this] { scheduleSidebarReload(); }));
    if (m_services.folders)
        m_registry.add(
            connect(m_services.folders, &FoldersRepository::changed, this, [this] { scheduleSidebarReload(); }));
    // The queue's signal tells later changes only, so the tasks already there are read once after
    // connecting.
    if (TaskQueue *queue = m_services.tasks) {
        m_registry.add(connect(queue, &TaskQueue::taskListChanged, this,
                               [this](const QList<TaskRecord> &list) { tasks.set(list); }));
        m_registry.add(
            connect(queue, &TaskQueue::taskEnded, this, [this](const TaskRecord &task) { showTaskNotice(task); }));
        tasks.set(queue->currentTaskList());
    }
    if (AiGateway *gateway = m_services.aiGateway)
        m_registry.add(connect(gateway, &AiGateway::notice, this, [this](const QString &text) {
            if (m_services.notices)
                m_services.notices->showNotice(text, true);
        }));
    // A request can come before the apps are read; openPendingApp then leaves it alone, and the
    // end of the reload calls it again.
    if (m_services.pendingOpenRequest)
        m_registry.add(
            watchSharedValue(m_services.pendingOpenRequest->focus(), [this](const auto &) { openPendingApp(); }));
    if (m_services.preferences) {
        // The stored app is taken before the list is read, so it is unchecked here: loadOnce
        // replaces it if the app is no longer known. Setting the values directly avoids writing
        // the same preference back.
        if (const auto stored = m_services.preferences->textValue(openAppKey)) {
            openAppId.set(*stored);
            recentAppIds.set({*stored});
        }
    }
    // Not awaited: the rest of the load runs after the constructor returns, and reloadSidebar
    // shows its own errors.
    reloadSidebar();
}

ShellController::~ShellController()
{
    dispose();
}

void ShellController::dispose()
{
    // Called by hand and again from the destructor; the second call finds the registry disposed
    // and does nothing.
    if (m_registry.isDisposed())
        return;
    // Waiting saves are started now, while the services can still be reached: Qt drops an object's
    // posted events when it is destroyed, so the event that would send them might not come.
    sendUnsentSaves();
    if (m_pendingReload)
        m_pendingReload->deleteLater();
    m_pendingReload = nullptr;
    m_registry.dispose();
}

void ShellController::showError(const QString &text) const
{
    if (m_services.notices)
        m_services.notices->showErrorNotice(text);
}

// The write functions use the preferences pointer without a test of their own, so they must run
// through here. A failed write becomes a notice and the value on screen stays changed.
void ShellController::writePreference(const std::function<void()> &write) const
{
    if (!m_services.preferences)
        return;
    try {
        write();
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> ShellController::reloadSidebar()
{
    QPointer<ShellController> self(this);
    ++m_readingReloads;
    // Stays true when the read throws, so a failed load also ends the loading state, with an error
    // notice, instead of leaving the sidebar waiting.
    bool applied = true;
    try {
        auto loading = loadOnce();
        applied = co_await loading;
    } catch (const std::exception &error) {
        if (self && !self->isDisposed())
            self->showError(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // Counted down before the returns below, so each reload that began is taken off again even
    // when its lists were dropped.
    --self->m_readingReloads;
    // Lists not applied mean loadOnce has scheduled another reload, and that one will end the
    // loading.
    if (self->isDisposed() || !applied)
        co_return;
    // Must come before the pending request is looked at: openPendingApp does nothing while loading
    // is set.
    self->loading.set(false);
    self->openPendingApp();
}

QCoro::Task<bool> ShellController::loadOnce()
{
    QPointer<ShellController> self(this);
    // Without both repositories there is nothing to read; true lets the caller end the loading
    // with the lists as they are.
    if (!m_services.apps || !m_services.folders || isDisposed())
        co_return true;
    // The database runs its jobs in order: a save sent before these reads is in them.
    // Both reads are sent at once, so the list comes back in one turn: the window's
    // first frame shows the apps, not an empty sidebar before them.
    const quint64 savesBefore = m_savesSent;
    auto readingApps = m_services.apps->loadAllApps();
    auto readingFolders = m_services.folders->loadFolders();
    auto loadedApps = co_await readingApps;
    auto loadedFolders = co_await readingFolders;
    if (!self || self->isDisposed())
        co_return true;
    // A save that went out during the reads shows in the count, and one still waiting for its
    // event shows in the list. Either way the lists just read may hold the old order, and applying
    // them would make a dropped app jump back.
    if (self->m_savesSent != savesBefore || !self->m_unsentSaves.empty()) {
        // A newer change is shown and maybe not read: the older store must not replace it.
        self->scheduleSidebarReload();
        co_return false;
    }
    // A drop's save read back gives the shown apps in the store's order: the tree made from
    // them stays, and so do the rows made from it.
    const std::shared_ptr<AppTree> shownTree = self->m_appTree;
    const quint64 shownRevision = self->m_appTreeRevision;
    const bool reorderedOnly = shownTree && sameAppsInAnyOrder(self->apps.value(), loadedApps);
    // Setting the apps lets go of the cached tree through the changed signal. It is put back with
    // its old revision only if no watcher has filled a new one meanwhile; appGroupsChangedSince
    // then reports no changed groups. The folders are set after this, so a real change in them
    // still drops the tree.
    if (self->apps.set(loadedApps) && reorderedOnly && !self->m_appTree) {
        self->m_appTree = shownTree;
        self->m_appTreeRevision = shownRevision;
    }
    self->folders.set(loadedFolders);

    QStringList kept;
    for (const auto &id : self->recentAppIds.value())
        if (hasKnownApp(loadedApps, id))
            kept << id;
    // The kept ids are a part of the old list in the same order, so an equal size means an equal
    // list.
    if (kept.size() != self->recentAppIds.value().size())
        self->recentAppIds.set(kept);

    const auto &open = self->openAppId.value();
    // When the open app was removed, or the stored id is unknown, the first app of the sidebar
    // takes its place. With no app at all, none is opened and the stored id is removed.
    if (!open || !hasKnownApp(loadedApps, *open)) {
        const auto first = firstSidebarApp(loadedApps, loadedFolders);
        self->openTrackedApp(first ? std::optional<QString>(first->id) : std::nullopt);
    }
    co_return true;
}

void ShellController::scheduleSidebarReload()
{
    // Several changes before the timer fires share one reload: the apps and folders signals of one
    // operation lead to a single read.
    if (m_pendingReload || isDisposed())
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        // Cleared before the reload starts, because loadOnce may have to schedule the next one and
        // would be refused while this is set.
        m_pendingReload = nullptr;
        reloadSidebar();
    });
    m_pendingReload = timer;
    timer->start();
}

void ShellController::openPendingApp()
{
    KeywordFocusHolder *holder = m_services.pendingOpenRequest;
    if (!holder || isDisposed())
        return;
    const auto request = holder->focus().value();
    // Nothing is decided while the list is loading: an app not read yet would look unknown and its
    // request would be lost.
    if (!request || loading.value())
        return;
    if (!hasKnownApp(apps.value(), request->appId)) {
        // Clearing the request calls this method again through the watch; that call ends at the
        // empty request.
        holder->focus().set(std::nullopt);
        return;
    }
    // The request stays: the workspace takes the keywords it names.
    openTrackedApp(request->appId);
}

void ShellController::openTrackedApp(const std::optional<QString> &id)
{
    // Opening the app that is open already leaves the recent order, the preference and the screen
    // context untouched.
    if (id == openAppId.value())
        return;
    if (id) {
        // The newest id stands last and the oldest drops off the front. With A, B, C recent,
        // opening A gives B, C, A, so an id is never listed twice.
        QStringList recent = recentAppIds.value();
        recent.removeAll(*id);
        recent << *id;
        while (recent.size() > recentLimit)
            recent.removeFirst();
        recentAppIds.set(recent);
    }
    // Set after the recent list, so a watcher of the open app already finds it among the recent
    // ones.
    openAppId.set(id);
    writePreference([&] { saveOpenAppPreference(*m_services.preferences, id); });
    if (m_services.screenContext)
        m_services.screenContext->context().set(contextOfApp(apps.value(), id));
}

std::optional<TrackedApp> ShellController::findTrackedApp(const QString &storeId, const QString &marketCode) const
{
    // The market code only picks the store: two markets of one store find the same app, while an
    // equal store id in another store does not match.
    const EStore store = storeOfMarketCode(marketCode);
    for (const auto &app : apps.value())
        if (app.store == store && app.storeId == storeId)
            return app;
    return std::nullopt;
}

bool ShellController::isAppTracked(const QString &storeId, const QString &marketCode) const
{
    return findTrackedApp(storeId, marketCode).has_value();
}

QCoro::Task<void> ShellController::applyTreeChanges(std::vector<TrackedApp> changedApps,
                                                    std::vector<FolderRecord> changedFolders)
{
    if (changedApps.empty() && changedFolders.empty())
        co_return;
    if (!changedApps.empty()) {
        // The tree can be patched only when the folders stay the same. This second reference keeps
        // it alive when the changed signal lets go of the cached one.
        std::shared_ptr<AppTree> before = changedFolders.empty() ? m_appTree : nullptr;
        const quint64 beforeRevision = m_appTreeRevision;
        // When no app differs, the list and its tree stay, but the save below still goes out.
        if (apps.modify([&](std::vector<TrackedApp> &list) { return replaceInPlaceById(list, changedApps); }))
            regroupChangedApps(std::move(before), beforeRevision, changedApps);
    }
    if (!changedFolders.empty())
        folders.set(replacedById(folders.value(), changedFolders));
    // The new order is painted before its save competes for the processor: the save goes
    // out after the events waiting now, the window's paint among them (a paint waits at
    // low priority, and this comes after it).
    const PendingResult<bool> saved;
    // Tested before the save is added: the first waiting save posts the event, and those that join
    // before it arrives go out with it.
    if (m_unsentSaves.empty())
        QCoreApplication::postEvent(this, new QEvent(sendSavesEvent()), Qt::LowEventPriority);
    m_unsentSaves.push_back({std::move(changedApps), std::move(changedFolders), saved});
    // Resumed by saveTree for a failed save as well, so a caller that waits learns that the save
    // ended, not that it succeeded. No member is used after this line.
    co_await saved;
}

bool ShellController::event(QEvent *event)
{
    if (event->type() != sendSavesEvent())
        return QObject::event(event);
    sendUnsentSaves();
    return true;
}

void ShellController::sendUnsentSaves()
{
    // The list is emptied before the first save starts, so a change made during the loop begins a
    // new batch with an event of its own. The saves start in the order the changes were made.
    for (UnsentTreeSave &save : std::exchange(m_unsentSaves, {}))
        saveTree(std::move(save));
}

QCoro::Task<void> ShellController::saveTree(UnsentTreeSave save)
{
    QPointer<ShellController> self(this);
    try {
        if (!save.apps.empty()) {
            // Noted before the save is sent, so a reload whose reads are already under way sees
            // the new count and drops its lists.
            noteSaveSent();
            auto saving = m_services.apps->saveAppOrder(save.apps);
            co_await saving;
        }
        // The folders follow only once the apps are saved; a failure there leaves for the catch
        // and skips them.
        if (!save.folders.empty() && self) {
            self->noteSaveSent();
            auto saving = self->m_services.folders->reorderFolders(save.folders);
            co_await saving;
        }
    } catch (const std::exception &error) {
        if (self && !self->isDisposed()) {
            self->showError(QString::fromUtf8(error.what()));
            // The screen shows a change the database did not take; the reload brings the stored
            // order back.
            self->scheduleSidebarReload();
        }
    }
    // Outside the try, so the waiting applyTreeChanges is released after success, after failure
    // and when the controller is gone.
    save.saved.finish(true);
}

QCoro::Task<void> ShellController::dropChangesOnRow(SidebarItem dragged, SidebarRow row, bool lowerHalf)
{
    const auto changes = treeDropChanges(appTree(), dragged, row, lowerHalf);
    // No result means the drop changes nothing, so neither the lists nor the database are touched.
    if (!changes)
        co_return;
    auto applying = applyTreeChanges(changes->apps, changes->folders);
    co_await applying;
}

QCoro::Task<std::optional<FolderRecord>> ShellController::createFolderWithApp(QString name,
                                                                              std::optional<TrackedApp> app)
{
    // A name of spaces only counts as empty and creates no folder.
    name = name.trimmed();
    if (name.isEmpty() || !m_services.folders)
        co_return std::nullopt;
    QPointer<ShellController> self(this);
    std::optional<FolderRecord> folder;
    try {
        auto creating = m_services.folders->createFolder(name);
        folder = co_await creating;
    } catch (const std::exception &error) {
        if (self && !self->isDisposed())
            self->showError(QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    // The folder exists by now, so it is returned even when there is no app to move or the
    // controller has closed.
    if (!self || self->isDisposed() || !app)
        co_return folder;
    // The app shows in its new folder now, before the folders' change event comes.
    std::vector<FolderRecord> shown = self->folders.value();
    // A reload may have brought the new folder while the creation was awaited; adding it again
    // would show it twice.
    if (std::none_of(shown.begin(), shown.end(), [&](const FolderRecord &f) { return f.id == folder->id; })) {
        shown.push_back(*folder);
        self->folders.set(shown);
    }
    const AppTree tree = appTreeOf(self->sidebarState());
    // Looked up by id because the app passed in may be an older copy. If it was removed meanwhile,
    // the folder stays without it.
    const auto current = tree.appsById.constFind(app->id);
    if (current != tree.appsById.constEnd()) {
        auto applying = self->applyTreeChanges(moveAppToGroupEnd(tree, *current, AppGroupKey::ofFolder(folder->id)));
        co_await applying;
    }
    co_return folder;
}

QCoro::Task<void> ShellController::renameFolder(FolderRecord folder, QString name)
{
    name = name.trimmed();
    // An unchanged name saves nothing. The shown list is not edited here, so a failed save leaves
    // nothing on screen to take back.
    if (name.isEmpty() || name == folder.name || !m_services.folders)
        co_return;
    folder.name = name;
    QPointer<ShellController> self(this);
    try {
        auto saving = m_services.folders->saveFolderInRepository(folder);
        co_await saving;
    } catch (const std::exception &error) {
        if (self && !self->isDisposed())
            self->showError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> ShellController::deleteFolder(FolderRecord folder)
{
    if (!m_services.folders || !m_services.apps)
        co_return;
    QPointer<ShellController> self(this);
    try {
        auto deleting = m_services.folders->deleteFolder(folder, *m_services.apps);
        co_await deleting;
    } catch (const std::exception &error) {
        if (!self || self->isDisposed())
            co_return;
        self->showError(QString::fromUtf8(error.what()));
        // After a failure the lists are read again, so the sidebar shows what the database holds.
        self->scheduleSidebarReload();
    }
}

QCoro::Task<void> ShellController::toggleFolderFolded(FolderRecord folder)
{
    if (!m_services.folders)
        co_return;
    folder.folded = !folder.folded;
    // The fold shows at once and is saved after; if the save fails, the reload below returns the
    // stored state.
    folders.set(replacedById(folders.value(), {folder}));
    QPointer<ShellController> self(this);
    try {
        noteSaveSent();
        auto saving = m_services.folders->saveFolderInRepository(folder);
        co_await saving;
    } catch (const std::exception &error) {
        if (!self || self->isDisposed())
            co_return;
        self->showError(QString::fromUtf8(error.what()));
        self->scheduleSidebarReload();
    }
}

QCoro::Task<void> ShellController::renameIdea(TrackedApp app, QString name)
{
    name = name.trimmed();
    if (app.kind != EAppKind::idea || name.isEmpty() || !m_services.apps)
        co_return;
    QPointer<ShellController> self(this);
    try {
        // The record is read again and only its name changed, so fields saved since the caller's
        // copy was made are not overwritten. No record means the idea was removed meanwhile.
        auto reading = m_services.apps->findAppById(app.id);
        std::optional<TrackedApp> stored = co_await reading;
        if (!self || self->isDisposed() || !stored || stored->name == name)
            co_return;
        stored->name = name;
        auto updating = self->m_services.apps->updateApp(*stored);
        co_await updating;
    } catch (const std::exception &error) {
        if (self && !self->isDisposed())
            self->showError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> ShellController::switchAppKind(TrackedApp app)
{
    // An idea has no other kind to switch to; the choice below is between mine and competitor
    // alone.
    if (app.kind == EAppKind::idea)
        co_return;
    const AppTree tree = appTreeOf(sidebarState());
    const auto current = tree.appsById.constFind(app.id);
    if (current == tree.appsById.constEnd())
        co_return;
    // Decided by the kind in the current tree, not by the one passed in, which may be older.
    const EAppKind kind = current->kind == EAppKind::mine ? EAppKind::competitor : EAppKind::mine;
    auto applying = applyTreeChanges(changeAppKind(tree, *current, kind));
    co_await applying;
}

QCoro::Task<void> ShellController::moveAppToFolder(TrackedApp app, std::optional<QString> folderId)
{
    const AppTree tree = appTreeOf(sidebarState());
    const auto current = tree.appsById.constFind(app.id);
    if (current == tree.appsById.constEnd())
        co_return;
    // No folder id takes the app out of its folder; an id puts it at the end of that folder.
    auto applying = applyTreeChanges(folderId ? moveAppToGroupEnd(tree, *current, AppGroupKey::ofFolder(*folderId))
                                              : takeAppOutOfFolder(tree, *current));
    co_await applying;
}

QCoro::Task<void> ShellController::removeApp(TrackedApp app)
{
    if (!m_services.apps)
        co_return;
    std::function<void(const QString &)> stopTasks;
    // The function holds the queue and not the controller, so it does not depend on the controller
    // living through the removal. It stops only this app's active tasks.
    if (TaskQueue *queue = m_services.tasks)
        stopTasks = [queue](const QString &appId) {
            for (const TaskRecord &task : queue->currentTaskList())
                if (task.appId == appId && task.isActive())
                    queue->stopTask(task.id);
        };
    QPointer<ShellController> self(this);
    try {
        auto deleting = m_services.apps->deleteApp(app, stopTasks);
        co_await deleting;
    } catch (const std::exception &error) {
        if (self && !self->isDisposed())
            self->showError(QString::fromUtf8(error.what()));
    }
}

bool ShellController::appHasRunningTask(const QString &appId) const
{
    const auto &list = tasks.value();
    return std::any_of(list.begin(), list.end(),
                       [&](const TaskRecord &task) { return task.appId == appId && task.isActive(); });
}

bool ShellController::isSidebarSearching() const
{
    // Spaces alone are not a search.
    return !searchText.value().trimmed().isEmpty();
}

SidebarState ShellController::sidebarState() const
{
    // Filled by position: the order here must follow the fields of SidebarState.
    return {apps.value(),         folders.value(),    searchText.value(),
            hiddenStores.value(), draggedApp.value(), folderDragging.value()};
}

const AppTree &ShellController::appTree() const
{
    // The reference holds only until the apps or folders change. Code that needs the tree longer
    // takes sharedAppTree, which also keeps regroupChangedApps from editing that tree in place.
    return *sharedAppTree();
}

std::shared_ptr<const AppTree> ShellController::sharedAppTree() const
{
    if (!m_appTree) {
        m_appTree = std::make_shared<AppTree>(fillAppTree(apps.value(), folders.value()));
        // Numbers come from a counter that only grows, so one revision never stands for two
        // different trees.
        m_appTreeRevision = ++m_lastRevision;
    }
    return m_appTree;
}

quint64 ShellController::appTreeRevision() const
{
    // Fills the tree if need be, so the number returned belongs to a tree that is there.
    sharedAppTree();
    return m_appTreeRevision;
}

std::optional<std::vector<AppGroupKey>> ShellController::appGroupsChangedSince(quint64 revision) const
{
    // An empty list means nothing changed, a filled one names the groups to redraw, and none means
    // redraw everything. Only the last patch is remembered: after one from 7 to 8, asking with 7
    // gives its groups, but asking with 6 gives none.
    const quint64 now = appTreeRevision();
    if (revision == now)
        return std::vector<AppGroupKey>{};
    if (m_lastRegroup.from == revision && m_lastRegroup.to == now)
        return m_lastRegroup.groups;
    return std::nullopt;
}

void ShellController::regroupChangedApps(std::shared_ptr<AppTree> before, quint64 beforeRevision,
                                         const std::vector<TrackedApp> &changedApps)
{
    // Held elsewhere (a list reading it), or made again meanwhile: the next read fills it anew.
    if (!before || before.use_count() != 1 || m_appTree)
        return;
    QSet<QString> changedIds;
    for (const TrackedApp &app : changedApps)
        changedIds.insert(app.id);
    std::vector<AppGroupKey> touched;
    const auto touch = [&](const AppGroupKey &key) {
        if (std::find(touched.begin(), touched.end(), key) == touched.end())
            touched.push_back(key);
    };
    for (const TrackedApp &app : changedApps) {
        const auto old = before->appsById.constFind(app.id);
        // Nothing has been edited yet at this point, so giving up leaves the cache empty and the
        // next read fills the whole tree.
        if (old == before->appsById.constEnd())
            return; // an app the tree does not know: fill it anew
        // Both the group the app leaves and the one it enters need redoing. An app moved from
        // folder F to folder G touches F and G; every other group stays as it is.
        touch(before->groupOf(*old));
        touch(before->groupOf(app));
    }
    // The touched groups' apps as they are now, grouped and ordered by the tree's own rule.
    std::vector<TrackedApp> regrouped;
    for (const AppGroupKey &key : touched) {
        const auto group = before->groups.constFind(key);
        if (group == before->groups.constEnd())
            continue;
        // The old copies of changed apps are left out, as their new copies are added once after
        // the loop.
        for (const TrackedApp &app : *group)
            if (!changedIds.contains(app.id))
                regrouped.push_back(app);
    }
    regrouped.insert(regrouped.end(), changedApps.begin(), changedApps.end());
    // Only the touched folders: every app regrouped here shows in one of the touched groups.
    std::vector<FolderRecord> touchedFolders;
    for (const FolderRecord &folder : before->folders)
        if (std::find(touched.begin(), touched.end(), AppGroupKey::ofFolder(folder.id)) != touched.end())
            touchedFolders.push_back(folder);
    AppTree part = fillAppTree(regrouped, touchedFolders);
    for (const AppGroupKey &key : touched) {
        auto found = part.groups.find(key);
        // A touched group absent from the new part has lost its last app, so its old entry must
        // not stay.
        if (found == part.groups.end())
            before->groups.remove(key);
        else
            before->groups.insert(key, std::move(*found));
    }
    // Only now, since the grouping above needed the old copies to find the groups the apps left.
    for (const TrackedApp &app : changedApps)
        before->appsById.insert(app.id, app);
    m_appTree = std::move(before);
    m_appTreeRevision = ++m_lastRevision;
    // Links the two revisions, so a list that showed the earlier one can redraw the touched groups
    // alone.
    m_lastRegroup = {beforeRevision, m_appTreeRevision, std::move(touched)};
}

void ShellController::setSidebarFolded(bool folded)
{
    // An unchanged state is not written again.
    if (!sidebarFolded.set(folded))
        return;
    writePreference([&] { m_services.preferences->setBool(sidebarFoldedKey, folded); });
}

void ShellController::setSidebarWidth(std::optional<double> width)
{
    // Written even when the value already holds it: a border drag shows the width first.
    sidebarWidth.set(width);
    writePreference([&] {
        if (width)
            m_services.preferences->setReal(sidebarWidthKey, *width);
        else
            m_services.preferences->remove(sidebarWidthKey);
    });
}

void ShellController::warnCardUnread(const TrackedApp &app, const std::optional<QString> &cause)
{
    // No cause means the card was read, so there is nothing to warn about.
    if (!cause || !m_services.notices || isDisposed())
        return;
    m_services.notices->showErrorNotice(
        texts::currentTranslations().apps().cardUnread({.name = app.name, .error = *cause}), true);
}

void ShellController::showTaskNotice(const TaskRecord &task)
{
    NoticeService *notices = m_services.notices;
    // Automatic tasks end silently even when they fail, and a stopped one needs no word.
    if (!notices || isDisposed() || task.automatic || task.state == ETaskState::stopped)
        return;
    const QString text =
        storeLineText(task, texts::currentTranslations()) + QStringLiteral(": ") + taskOutcomeLine(task);
    // Problems are tested first: a scan with 12 results and 2 issues is an error notice, one with
    // no results and no issues a plain one, and one with 12 results and no issues a success. A
    // kind that asks no source is a success even with a count of zero.
    if (task.state == ETaskState::failed || task.issues > 0)
        notices->showErrorNotice(text, true);
    else if (asksDataSource(task.kind) && task.count == 0)
        notices->showNotice(text);
    else
        notices->showSuccessNotice(text);
}

} // namespace quorvel
