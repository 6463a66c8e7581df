/*
 * Stands in for a Windows computer by answering the reader interface from maps that a test fills
 * first. Paths are reduced to one identity on the way in and on every lookup, and registry and
 * variable names are folded to one case, so spellings that differ just in such ways meet the same
 * entry. Errors and unreadable paths are kept apart from the contents and checked before a value
 * is returned.
 */
#pragma once

// A Windows computer held in memory for the Windows readers: files with their
// texts, folders, registry values and variables, looked up the Windows way.

#include "app/ai/agents/windows/windows_system.h"

#include <map>
#include <set>

namespace quorvel::test {

class MemoryWindowsSystem : public windows::WindowsSystem
{
public:
    // Adding a file also adds the folders above it, so subFolders() can find them.
    void addFile(const QString &path, const QString &text = {})
    {
        m_files[windows::pathIdentity(path)] = text;
        addFolder(windows::folderOf(path));
    }
    void addFolder(const QString &path)
    {
        // Climbs from the folder to its parents and stops at the first one already known, since
        // its parents came in with it. A folder added twice keeps the name it was first given.
        for (QString folder = path; !folder.isEmpty() && !m_folders.count(windows::pathIdentity(folder));
             folder = windows::folderOf(folder))
            m_folders[windows::pathIdentity(folder)] = windows::fileNameOf(folder);
    }
    // Marks a path without adding it. isFile() and isFolder() still answer as before; just reading
    // the text or listing the folder fails.
    void makeUnreadable(const QString &path) { m_unreadable.insert(windows::pathIdentity(path)); }
    void setRegistry(windows::RegistryRoot root, const QString &key, const QString &value, const QString &text)
    {
        m_registry[{root, (key + '\\' + value).toLower()}] = text;
    }
    void setRegistryError(windows::RegistryRoot root, const QString &key, const QString &value, qint64 code)
    {
        m_registryErrors[{root, (key + '\\' + value).toLower()}] = code;
    }
    void setEnvironment(const QString &name, const QString &value) { m_environment[name.toUpper()] = value; }

    bool isFile(const QString &path) const override { return m_files.count(windows::pathIdentity(path)) > 0; }
    bool isFolder(const QString &path) const override { return m_folders.count(windows::pathIdentity(path)) > 0; }
    std::optional<QStringList> subFolders(const QString &path) const override
    {
        const QString parent = windows::pathIdentity(path);
        if (!m_folders.count(parent) || m_unreadable.count(parent))
            return std::nullopt;
        QStringList names;
        // The names come in the order of their identities, not in the order they were added.
        for (const auto &[identity, name] : m_folders)
            if (windows::folderOf(identity) == parent)
                names << name;
        return names;
    }
    std::optional<QString> latin1Text(const QString &path) const override
    {
        const QString identity = windows::pathIdentity(path);
        const auto file = m_files.find(identity);
        if (file == m_files.end() || m_unreadable.count(identity))
            return std::nullopt;
        return file->second;
    }
    std::optional<QString> registryText(windows::RegistryRoot root, const QString &key,
                                        const QString &value) const override
    {
        const std::pair<windows::RegistryRoot, QString> id{root, (key + '\\' + value).toLower()};
        // An error wins over a stored value, and it also applies to a value that was not set at
        // all.
        if (const auto error = m_registryErrors.find(id); error != m_registryErrors.end())
            throw windows::RegistryError(error->second);
        const auto found = m_registry.find(id);
        return found == m_registry.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<QString> environment(const QString &name) const override
    {
        const auto found = m_environment.find(name.toUpper());
        return found == m_environment.end() ? std::nullopt : std::optional<QString>(found->second);
    }

private:
    std::map<QString, QString> m_files;
    std::map<QString, QString> m_folders; // identity to the name as written
    std::set<QString> m_unreadable;
    std::map<std::pair<windows::RegistryRoot, QString>, QString> m_registry;
    std::map<std::pair<windows::RegistryRoot, QString>, qint64> m_registryErrors;
    std::map<QString, QString> m_environment;
};

} // namespace quorvel::test
