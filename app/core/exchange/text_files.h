#pragma once
// Text files written whole: one file through a temporary file renamed over it, and a
// set of files below a chosen folder whose names come from outside.
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

class CancelToken;

struct FileWriteResult
{
    QString path;
    std::optional<QString> error; // the system's text of a failed write
    bool ok() const { return !error; }
};

struct WriteFileOptions
{
    bool flush = false; // complete only after the data is on the disk
};

// Writes the text as UTF-8 into a temporary file beside the path and renames it over
// the path: the file is replaced whole or stays as it was.
FileWriteResult writeFileText(const QString &path, const QString &text, WriteFileOptions options = {});

// A name that can stand as one part of a path: not empty, not "." or "..", without
// separators or control characters.
bool isPlainFileName(const QString &name);

// A file of a set, by its path below the set's folder ("en-US/name.txt").
struct TextFile
{
    QString relativePath;
    QString text;
};

// Writes each file below the folder, creating its subfolders; the folder itself must
// exist. Every path is checked first: a part that is no plain name or a path that
// leaves the folder writes nothing. All files are written beside their targets before
// any is renamed over one, so a stop (ExportCancelled) or a failed write
// (FileSystemError naming the file) leaves the older files as they were.
// Gives the number of files written.
int writeTextFilesBelow(const QString &folder, const std::vector<TextFile> &files, const CancelToken *cancel = nullptr,
                        WriteFileOptions options = {});

} // namespace quorvel
