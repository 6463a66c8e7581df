#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvel {

// Writes the bytes to a temporary file beside the path and renames it over the path only
// when all were written: a failed write leaves no file, and an older file as it was.
// Raises FileSystemError with the system's reason.
void saveFileBytes(const QString &path, const QByteArray &bytes);

// The same for a file written piece by piece: `write` is handed a function that appends
// bytes; whatever `write` raises, the temporary file is dropped and the error passes on.
void saveFileWith(const QString &path,
                  const std::function<void(const std::function<void(const QByteArray &)> &)> &write);

// The path with the extension ("xlsx", no dot) added when it does not end with it.
QString pathWithExtension(const QString &path, const QString &extension);

// "~" and "~/..." as the home folder.
QString expandedHomePath(const QString &path);

} // namespace quorvel
