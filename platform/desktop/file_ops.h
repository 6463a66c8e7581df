#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::desktop {

// Small file operations that report the system's errno (0 on success).

// Makes `link` a symbolic link to `target`, replacing whatever link was there.
int replaceSymlink(const QString &target, const QString &link);

// Removes a file or link; a missing one is no error.
int removeIfPresent(const QString &path);

// Whether something (a file, or a link even if dangling) is at `path`; errno in `error`.
bool entryExists(const QString &path, int *error);

// Creates the folder with its missing parents.
int makeFolders(const QString &path);

} // namespace quorvel::desktop
