#include "app/core/exchange/saved_file.h"

#include "app/core/util/failures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorvel {

namespace {

// Pieces are gathered up to this size and written in one call each.
constexpr qsizetype writeChunkBytes = 1024 * 1024;

// Why the last call on the file failed, in the system's words: Qt's own text where it
// has one, else the text of the call's errno.
QString reasonOf(const QFileDevice &file, int savedErrno)
{
    const QString said = file.errorString();
    if (savedErrno != 0 && (said.isEmpty() || said == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return said;
}

} // namespace

void saveFileWith(const QString &path,
                  const std::function<void(const std::function<void(const QByteArray &)> &)> &write, EFileAccess access)
{
    QSaveFile file(path);
    // Unbuffered: each write reaches the system at once, so a full disk is told with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileSystemError(file.errorString(), path, errno);
    if (access == EFileAccess::ownerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int saved = errno;
        file.cancelWriting();
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(saved)), path, saved);
    }
    QByteArray pending;
    pending.reserve(writeChunkBytes);
    const auto flush = [&file, &path, &pending] {
        if (pending.isEmpty())
            return;
        errno = 0;
        if (file.write(pending) != pending.size()) {
            const int saved = errno;
            throw FileSystemError(reasonOf(file, saved), path, saved);
        }
        pending.resize(0); // keeps its room for the next chunk
    };
    try {
        write([&](const QByteArray &bytes) {
            pending += bytes;
            if (pending.size() >= writeChunkBytes)
                flush();
        });
        flush();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    errno = 0;
    if (!file.commit()) {
        const int saved = errno;
        throw FileSystemError(reasonOf(file, saved), path, saved);
    }
}

void saveFileBytes(const QString &path, const QByteArray &bytes)
{
    saveFileWith(path, [&bytes](const auto &append) { append(bytes); });
}

QString pathWithExtension(const QString &path, const QString &extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

QString expandedHomePath(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace quorvel
