#include "app/core/exchange/saved_file.h"

#include "app/core/util/failures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvel {

void saveFileWith(const QString &path,
                  const std::function<void(const std::function<void(const QByteArray &)> &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(file.errorString(), path);
    try {
        write([&file, &path](const QByteArray &bytes) {
            if (file.write(bytes) != bytes.size())
                throw FileSystemError(file.errorString(), path);
        });
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw FileSystemError(file.errorString(), path);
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
