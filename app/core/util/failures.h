#pragma once

#include "app/core/util/enums.h"

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quorvel {

// Failures that several subsystems raise and that become operation errors.

// A failed request to a data source.
class SourceError : public std::runtime_error
{
public:
    SourceError(StoreFailure kind, QString message, std::optional<std::chrono::milliseconds> retryAfter = std::nullopt);
    StoreFailure kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    std::optional<std::chrono::milliseconds> retryAfter() const { return m_retryAfter; }

private:
    StoreFailure m_kind;
    QString m_message;
    std::optional<std::chrono::milliseconds> m_retryAfter;
};

// The task queue holds its limit of queued and running tasks.
class TaskQueueFullError : public std::runtime_error
{
public:
    explicit TaskQueueFullError(int limit = 10);
    int limit() const { return m_limit; }

private:
    int m_limit;
};

// The work of a task that was stopped.
class TaskStoppedError : public std::runtime_error
{
public:
    TaskStoppedError();
};

// The keyword export or the backup writer, stopped by its cancel token before it was done.
class ExportCancelled : public std::runtime_error
{
public:
    ExportCancelled();
};

// A real keyword list is far smaller: a file or pasted table past this is refused unread.
inline constexpr qint64 maxKeywordFileBytes = 64 * 1024 * 1024;

// A size of a keyword list as its refusal tells it: "64.0 MiB".
QString keywordFileSizeText(qint64 bytes);

// A keyword file or pasted table that cannot be imported; one too large carries its size.
class KeywordFileException : public std::runtime_error
{
public:
    explicit KeywordFileException(EKeywordFileTrouble kind, qint64 size = 0);
    EKeywordFileTrouble kind() const { return m_kind; }
    qint64 size() const { return m_size; }

private:
    EKeywordFileTrouble m_kind;
    qint64 m_size;
};

class BackupFormatException : public std::runtime_error
{
public:
    explicit BackupFormatException(EBackupTrouble kind);
    EBackupTrouble kind() const { return m_kind; }

private:
    EBackupTrouble m_kind;
};

// A failure of the file system, with the operating system's error code.
class FileSystemError : public std::runtime_error
{
public:
    FileSystemError(QString message, QString path = {}, int osCode = 0);
    const QString &message() const { return m_message; }
    const QString &path() const { return m_path; }
    int osCode() const { return m_osCode; }

private:
    QString m_message;
    QString m_path;
    int m_osCode;
};

} // namespace quorvel
