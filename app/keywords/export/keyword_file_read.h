#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// The bytes of a keyword file. A path that is no regular file (a folder, a device, a
// pipe) raises KeywordFileException (notAFile) before it is opened, a file larger than
// maxKeywordFileBytes raises it (tooLarge) before it is read; a file that cannot be
// opened or read raises FileSystemError.
QByteArray readKeywordFileBytes(const QString &path);

} // namespace quorvel
