#pragma once

// What a new version of an installed module changes in its files.

#include "app/files/archive/module_archive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorvel {

// Paths below the module's folder, each list sorted.
struct ModuleFileChanges
{
    QStringList added;
    QStringList changed;
    QStringList removed;
    bool isEmpty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
    bool operator==(const ModuleFileChanges &) const = default;
};

// The files of the new version against those installed (by path, byte for byte).
ModuleFileChanges moduleFileChanges(const std::vector<std::pair<QString, QByteArray>> &installed,
                                    const std::vector<archive::ModuleArchiveFile> &version);

// "Since the version installed (…): N new, N changed, N removed".
QString moduleChangesText(const ModuleFileChanges &changes, const QString &installedVersion);

} // namespace quorvel
