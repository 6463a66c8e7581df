#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

// The small services of the shell's rows: each one operation over a store.

struct AllTrackedAppsUseCase
{
    AppsRepository &apps;
    QCoro::Task<std::vector<TrackedApp>> operator()() const { return apps.loadAllApps(); }
};

struct FindAppByIdUseCase
{
    AppsRepository &apps;
    QCoro::Task<std::optional<TrackedApp>> operator()(QString id) const { return apps.findAppById(std::move(id)); }
};

// Calls `onChange` with each change of the stored apps while `context` lives.
struct AppsChangeStreamUseCase
{
    AppsRepository &apps;
    QMetaObject::Connection operator()(QObject *context, std::function<void(const AppChangeEvent &)> onChange) const
    {
        return QObject::connect(&apps, &AppsRepository::changed, context, std::move(onChange));
    }
};

// What the repository holds of an app without reading the file.
struct AppsStoreQueryUseCase
{
    AppsRepository &apps;
    std::optional<TrackedApp> operator()(const QString &id) const { return apps.cached(id); }
};

struct UpdateAppUseCase
{
    AppsRepository &apps;
    QCoro::Task<void> operator()(TrackedApp app) const { return apps.updateApp(std::move(app)); }
};

// Kind, folder and order of each app, in one transaction.
struct SaveAppOrderUseCase
{
    AppsRepository &apps;
    QCoro::Task<void> operator()(std::vector<TrackedApp> changed) const
    {
        return apps.saveAppOrder(std::move(changed));
    }
};

struct DeleteAppUseCase
{
    AppsRepository &apps;
    std::function<void(const QString &)> stopTasks;
    QCoro::Task<void> operator()(TrackedApp app) const { return apps.deleteApp(std::move(app), stopTasks); }
};

// The same removal, telling how many rows of each kind went with the app.
struct AppDataRemovalUseCase
{
    AppsRepository &apps;
    std::function<void(const QString &)> stopTasks;
    QCoro::Task<AppDataSummary> operator()(TrackedApp app) const
    {
        return apps.removeAppData(std::move(app), stopTasks);
    }
};

struct LoadFoldersUseCase
{
    FoldersRepository &folders;
    QCoro::Task<std::vector<FolderRecord>> operator()() const { return folders.loadFolders(); }
};

struct FoldersChangeStreamUseCase
{
    FoldersRepository &folders;
    QMetaObject::Connection operator()(QObject *context, std::function<void(const FolderChangeEvent &)> onChange) const
    {
        return QObject::connect(&folders, &FoldersRepository::changed, context, std::move(onChange));
    }
};

struct CreateFolderUseCase
{
    FoldersRepository &folders;
    QCoro::Task<FolderRecord> operator()(QString name) const { return folders.createFolder(std::move(name)); }
};

// Renames or folds; never changes the order.
struct SaveFolderUseCase
{
    FoldersRepository &folders;
    QCoro::Task<void> operator()(FolderRecord folder) const
    {
        return folders.saveFolderInRepository(std::move(folder));
    }
};

// The order of each folder.
struct SaveFoldersUseCase
{
    FoldersRepository &folders;
    QCoro::Task<void> operator()(std::vector<FolderRecord> list) const
    {
        return folders.reorderFolders(std::move(list));
    }
};

// Empties the folder into its apps' kind groups, then deletes it.
struct RemoveFolderUseCase
{
    FoldersRepository &folders;
    AppsRepository &apps;
    QCoro::Task<void> operator()(FolderRecord folder) const { return folders.deleteFolder(std::move(folder), apps); }
};

// The preference operations by key that the frame and the opening of apps rely on: typed
// writes, removal and the true/false read. Writes throw PreferenceError.
struct WriteBoolPreferenceUseCase
{
    PreferencesAccess &preferences;
    void operator()(const QString &key, bool value) const { preferences.setBool(key, value); }
};

struct WriteDoublePreferenceUseCase
{
    PreferencesAccess &preferences;
    void operator()(const QString &key, double value) const { preferences.setReal(key, value); }
};

struct WriteTextPreferenceUseCase
{
    PreferencesAccess &preferences;
    void operator()(const QString &key, const QString &value) const { preferences.setText(key, value); }
};

// Removing a key that is not stored is no failure.
struct RemovePreferenceUseCase
{
    PreferencesAccess &preferences;
    void operator()(const QString &key) const { preferences.remove(key); }
};

// None when unset or stored as another type.
struct ReadBoolPreferenceUseCase
{
    PreferencesAccess &preferences;
    std::optional<bool> operator()(const QString &key) const { return preferences.boolValue(key); }
};

// One stored preference of the shell by its key. Writes throw PreferenceError.
template <typename Value>
struct ShellPreference
{
    PreferencesAccess &preferences;
    QString key;

    std::optional<Value> read() const
    {
        if constexpr (std::is_same_v<Value, bool>)
            return preferences.boolValue(key);
        else if constexpr (std::is_same_v<Value, double>)
            return preferences.realValue(key);
        else
            return preferences.textValue(key);
    }
    // None removes the key.
    void write(const std::optional<Value> &value) const
    {
        if (!value)
            preferences.remove(key);
        else if constexpr (std::is_same_v<Value, bool>)
            preferences.setBool(key, *value);
        else if constexpr (std::is_same_v<Value, double>)
            preferences.setReal(key, *value);
        else
            preferences.setText(key, *value);
    }
};

// "openApp"
struct OpenAppPreference : ShellPreference<QString>
{};
// "sidebarFolded"
struct SidebarFoldedPreference : ShellPreference<bool>
{};
// "sidebarWidth"
struct SidebarWidthPreference : ShellPreference<double>
{};
// "chatOpen"
struct ChatOpenPreference : ShellPreference<bool>
{};
// "chatWidth"
struct ChatWidthPreference : ShellPreference<double>
{};

} // namespace quorvel
