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

class KeywordFileException : public std::runtime_error
{
public:
    explicit KeywordFileException(EKeywordFileTrouble kind);
    EKeywordFileTrouble kind() const { return m_kind; }

private:
    EKeywordFileTrouble m_kind;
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
