#include "app/core/exchange/text_files.h"

#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace quorvel {

FileWriteResult writeFileText(const QString &path, const QString &text, WriteFileOptions options)
{
    QSaveFile file(path);
    // Without the fallback a folder that refuses new files fails instead of writing in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return {path, file.errorString()};
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {path, error};
    }
    if (options.flush && ::fsync(file.handle()) != 0) {
        const QString error = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return {path, error};
    }
    if (!file.commit())
        return {path, file.errorString()};
    return {path, std::nullopt};
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

// The file's full path, or FileSystemError when a part of it is no plain name.
QString checkedPathBelow(const QDir &folder, const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!isPlainFileName(part))
            throw FileSystemError(QStringLiteral("Not a plain file name"), relativePath);
    }
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString path = QDir::cleanPath(folder.absoluteFilePath(relativePath));
    if (!path.startsWith(root + QLatin1Char('/')))
        throw FileSystemError(QStringLiteral("Outside the chosen folder"), relativePath);
    return path;
}

} // namespace

int writeTextFilesBelow(const QString &folder, const std::vector<TextFile> &files, const CancelToken *cancel,
                        WriteFileOptions options)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        throw FileSystemError(QStringLiteral("No such folder"), folder);
    std::vector<QString> paths;
    paths.reserve(files.size());
    for (const TextFile &file : files)
        paths.push_back(checkedPathBelow(dir, file.relativePath));
    int written = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (cancel && cancel->isCancelled())
            throw ExportCancelled();
        const QString parent = QFileInfo(paths[i]).absolutePath();
        if (!QDir().mkpath(parent))
            throw FileSystemError(QStringLiteral("Cannot create the folder"), parent);
        const FileWriteResult result = writeFileText(paths[i], files[i].text, options);
        if (!result.ok())
            throw FileSystemError(*result.error, result.path);
        ++written;
    }
    return written;
}

} // namespace quorvel
