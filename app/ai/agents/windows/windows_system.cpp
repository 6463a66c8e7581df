/*
 * Provides the path helpers and the registry error that the Windows agent code shares. The helpers
 * work on text alone, accept both slashes, and do not touch the disk.
 */
#include "app/ai/agents/windows/windows_system.h"

#include "platform/desktop/launch/command_file.h"

#include <QRegularExpression>

namespace quorvel::windows {

RegistryError::RegistryError(qint64 code)
    : std::runtime_error("the registry could not be read (error " + std::to_string(code) + ")")
    , m_code(code)
{}

quint32 RegistryError::hresult() const
{
    // A positive code is a plain Win32 error and is wrapped as an HRESULT: 5 becomes 0x80070005.
    // Zero and negative codes keep their bits.
    if (m_code > 0)
        return 0x80070000u | quint32(m_code & 0xFFFF);
    return quint32(m_code);
}

QString fileNameOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // Without a slash the index is -1, so the whole path is the name.
    return path.mid(slash + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // The slash itself is dropped, so "C:\\a.exe" gives "C:".
    return slash < 0 ? QString() : path.left(slash);
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('\\') + name;
}

QString lowerExtensionOf(const QString &path)
{
    // Looking at the name alone keeps a dot in a folder out of it: "C:\\v1.2\\tool" has no
    // extension.
    const QString name = fileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

bool isAbsolutePath(const QString &path)
{
    // A drive letter needs its slash, so "C:tool" and "\\tool" are not absolute, while a path
    // starting with two slashes is.
    static const QRegularExpression absolute(QStringLiteral("^(?:[A-Za-z]:[\\\\/]|[\\\\/]{2})"));
    return absolute.match(path).hasMatch();
}

QString pathIdentity(const QString &path)
{
    QString identity = launch::normalisedWindowsPath(QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')));
    // Stopping at three characters keeps the backslash of a drive root such as "C:\\".
    while (identity.size() > 3 && identity.endsWith(QLatin1Char('\\')))
        identity.chop(1);
    return identity.toLower();
}

bool isSamePath(const QString &left, const QString &right)
{
    return pathIdentity(left) == pathIdentity(right);
}

} // namespace quorvel::windows
