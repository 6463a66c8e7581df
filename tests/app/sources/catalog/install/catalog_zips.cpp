/*
 * Builds zip archives for the install tests from a module folder on disk. folderTree reads the
 * files into a map of relative path to bytes; copyFolder writes such a map out again, and
 * moduleZip applies the wanted changes to it before packing it below one top folder.
 */
#include "catalog_zips.h"

#include "app/files/archive/zip_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace quorvel::test {

using namespace quorvel::archive;

std::map<QString, QByteArray> folderTree(const QString &folder)
{
    std::map<QString, QByteArray> tree;
    // Hidden files are included and symbolic links are not. Only files are listed, so an empty
    // folder leaves no trace in a copy or an archive.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            tree[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return tree;
}

void copyFolder(const QString &from, const QString &to)
{
    for (const auto &[path, bytes] : folderTree(from)) {
        const QString target = QDir(to).filePath(path);
        // The map names no folders, so the parents of each file are made as needed.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

QByteArray moduleZip(const QString &folder, const std::string &top, const std::vector<ZipExtra> &extras,
                     const std::map<QString, QByteArray> &changed, const std::vector<QString> &removed)
{
    ZipArchive archive;
    archive.put(ZipEntry::directory(top + "/"));
    std::map<QString, QByteArray> files = folderTree(folder);
    // Changes come before removals: a path named in both is left out, and a changed path the
    // folder lacks is added.
    for (const auto &[path, bytes] : changed)
        files[path] = bytes;
    for (const QString &path : removed)
        files.erase(path);
    auto toList = [](const QByteArray &bytes) { return ByteList(bytes.begin(), bytes.end()); };
    for (const auto &[path, bytes] : files)
        archive.put(ZipEntry::fromBytes(top + "/" + path.toStdString(), ByteBlock::owned(toList(bytes))));
    // Extra names are used as they are, without the top folder put in front, so a test can place
    // an entry outside it or make it a link.
    for (const ZipExtra &extra : extras) {
        ZipEntry entry = ZipEntry::fromBytes(extra.name, ByteBlock::owned(toList(extra.bytes)));
        entry.linkTarget = extra.linkTarget;
        archive.put(std::move(entry));
    }
    const ByteBlock written = writeZipArchive(archive);
    // Copies the bytes, since the block they are in ends with this function.
    return QByteArray(reinterpret_cast<const char *>(written.data()), qsizetype(written.size()));
}

} // namespace quorvel::test
