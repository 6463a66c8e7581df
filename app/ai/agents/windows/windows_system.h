#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace quorvel::windows {

// How the agents are found and started on Windows, read as text: nothing here
// runs on this system's own launch; a Windows build answers these questions
// from the file system, the registry and its environment.

enum class RegistryRoot { currentUser, localMachine };

// A registry read that failed for another reason than a missing value.
class RegistryError : public std::runtime_error
{
public:
    explicit RegistryError(qint64 code);
    qint64 code() const { return m_code; }
    // The code in HRESULT form: 0x8007 and the low 16 bits for codes above zero.
    quint32 hresult() const;

private:
    qint64 m_code;
};

// What the readers ask of the computer. Paths are Windows paths: letter case,
// "/" or "\" and "." or ".." segments do not matter.
class WindowsSystem
{
public:
    virtual ~WindowsSystem() = default;
    virtual bool isFile(const QString &path) const = 0;
    virtual bool isFolder(const QString &path) const = 0;
    // The names of the sub-folders; nothing when the folder cannot be listed.
    virtual std::optional<QStringList> subFolders(const QString &path) const = 0;
    // The file's bytes, one character each; nothing when it cannot be read.
    virtual std::optional<QString> latin1Text(const QString &path) const = 0;
    // A text value as stored, not expanded; nothing when the key or the value
    // is missing; RegistryError for any other failure.
    virtual std::optional<QString> registryText(RegistryRoot root, const QString &key, const QString &value) const = 0;
    // A variable of the process's environment, the name compared without case.
    virtual std::optional<QString> environment(const QString &name) const = 0;
};

// Path pieces with Windows rules: either separator, joined with "\".
QString fileNameOf(const QString &path);
QString folderOf(const QString &path);
QString joinPath(const QString &folder, const QString &name);
// The extension with its dot, in lower case ("" when none).
QString lowerExtensionOf(const QString &path);
bool isAbsolutePath(const QString &path);
// The same place: letter case, separators, "." and ".." and a trailing
// separator do not matter.
bool isSamePath(const QString &left, const QString &right);
QString pathIdentity(const QString &path);

} // namespace quorvel::windows
