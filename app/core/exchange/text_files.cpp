#include "app/core/exchange/text_files.h"

#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

#include <unistd.h>

namespace quorvel {

namespace {

// Writes the text into the file's temporary; the error text when that failed.
std::optional<QString> stageText(QSaveFile &file, const QString &text, WriteFileOptions options)
{
    // Without the fallback a folder that refuses new files fails instead of writing in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (options.flush && ::fsync(file.handle()) != 0) {
        const QString error = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return error;
    }
    return std::nullopt;
}

} // namespace

FileWriteResult writeFileText(const QString &path, const QString &text, WriteFileOptions options)
{
    QSaveFile file(path);
    if (std::optional<QString> error = stageText(file, text, options))
        return {path, error};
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

const texts::DraftsExportDialogTexts &folderTexts()
{
    return texts::currentTranslations().drafts().exportDialog();
}

// The file's full path, or FileSystemError when a part of it is no plain name.
QString checkedPathBelow(const QDir &folder, const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (!isPlainFileName(part))
            throw FileSystemError(folderTexts().outsideFolder(), relativePath);
    }
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString path = QDir::cleanPath(folder.absoluteFilePath(relativePath));
    if (!path.startsWith(root + QLatin1Char('/')))
        throw FileSystemError(folderTexts().outsideFolder(), relativePath);
    return path;
}

} // namespace

int writeTextFilesBelow(const QString &folder, const std::vector<TextFile> &files, const CancelToken *cancel,
                        WriteFileOptions options)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir())
        throw FileSystemError(folderTexts().noFolder(), folder);
    std::vector<QString> paths;
    paths.reserve(files.size());
    for (const TextFile &file : files)
        paths.push_back(checkedPathBelow(dir, file.relativePath));
    // Every file goes to its temporary first and all are renamed at the end: a stop or a
    // failure before that leaves each older file as it was.
    std::vector<std::unique_ptr<QSaveFile>> staged;
    staged.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (cancel && cancel->isCancelled())
            throw ExportCancelled();
        const QString parent = QFileInfo(paths[i]).absolutePath();
        if (!QDir().mkpath(parent))
            throw FileSystemError(folderTexts().folderNotMade(), parent);
        auto file = std::make_unique<QSaveFile>(paths[i]);
        if (std::optional<QString> error = stageText(*file, files[i].text, options))
            throw FileSystemError(*error, paths[i]);
        staged.push_back(std::move(file));
    }
    if (cancel && cancel->isCancelled())
        throw ExportCancelled();
    int written = 0;
    for (const auto &file : staged) {
        if (!file->commit())
            throw FileSystemError(file->errorString(), file->fileName());
        ++written;
    }
    return written;
}

} // namespace quorvel
