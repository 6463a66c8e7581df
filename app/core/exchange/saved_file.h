#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvel {

// Who may read a saved file: as the umask leaves it, or its owner alone (a backup holds
// everything the database holds, and the database is the owner's alone).
enum class EFileAccess { usual, ownerOnly };

// Writes the bytes to a temporary file beside the path and renames it over the path only
// when all were written: a failed write leaves no file, and an older file as it was.
// Raises FileSystemError with the system's reason ("No space left on device").
void saveFileBytes(const QString &path, const QByteArray &bytes);

// The same for a file written piece by piece: `write` is handed a function that appends
// bytes; whatever `write` raises, the temporary file is dropped and the error passes on.
void saveFileWith(const QString &path,
                  const std::function<void(const std::function<void(const QByteArray &)> &)> &write,
                  EFileAccess access = EFileAccess::usual);

// The path with the extension ("xlsx", no dot) added when it does not end with it.
QString pathWithExtension(const QString &path, const QString &extension);

// "~" and "~/..." as the home folder.
QString expandedHomePath(const QString &path);

} // namespace quorvel
