/*
 * Names the three folders a module can take under the modules folder, and writes, reads and
 * deletes their content. The name functions only join strings, so an id has to pass
 * isSafeModuleFolderName() before it is used in a path. writeModuleFiles() starts from an empty
 * folder and removes it again on failure; readModuleFiles() yields the sorted list by which an
 * installed version is compared with a new one.
 */
#include "app/sources/catalog/install/module_folder.h"

#include "app/sources/calls/module_texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

bool isSafeModuleFolderName(const QString &id)
{
    // Two dots in a row are refused even inside a name: a..b fails, a.b passes.
    if (id.isEmpty() || id == QLatin1String(".") || id.contains(QLatin1String("..")))
        return false;
    return std::none_of(id.begin(), id.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

QString moduleInstallFolder(const QString &modulesFolder, const QString &id)
{
    return QDir(modulesFolder).filePath(id);
}

QString modulePartFolder(const QString &modulesFolder, const QString &id)
{
    return QDir(modulesFolder).filePath(id + QStringLiteral(".part"));
}

QString moduleAsideFolder(const QString &modulesFolder, const QString &id)
{
    return QDir(modulesFolder).filePath(id + QStringLiteral(".old"));
}

void writeModuleFiles(const QString &folder, const std::vector<archive::ModuleArchiveFile> &files)
{
    removeModuleFolder(folder);
    const QDir top(folder);
    auto refuse = [&folder](const QString &path) {
        removeModuleFolder(folder);
        throw archive::CatalogError(moduleText("catalog.errors.write", {{QStringLiteral("path"), path}}).toStdString());
    };
    if (!QDir().mkpath(folder))
        refuse(folder);
    for (const auto &[bytes, info] : files) {
        const QString path = QString::fromStdString(info.path);
        const QString target = top.filePath(path);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            refuse(path);
        QFile file(target);
        // NewOnly makes a path that occurs twice in the list fail instead of overwriting the first
        // file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            refuse(path);
        // flush() brings out write errors, such as a full disk, while they can still be reported.
        if (file.write(reinterpret_cast<const char *>(bytes.data()), bytes.size()) != bytes.size() || !file.flush())
            refuse(path);
    }
}

std::vector<std::pair<QString, QByteArray>> readModuleFiles(const QString &folder)
{
    std::vector<std::pair<QString, QByteArray>> files;
    const QDir top(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.emplace_back(top.relativeFilePath(path), file.readAll());
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return files;
}

bool removeModuleFolder(const QString &folder)
{
    QDir dir(folder);
    // A missing folder counts as removed; a link whose target is gone is deleted itself.
    if (!dir.exists())
        return !QFileInfo(folder).isSymLink() || QFile::remove(folder);
    // Success is judged by what is left on disk, not by the value this returns.
    dir.removeRecursively();
    return !QFileInfo::exists(folder);
}

} // namespace quorvel
