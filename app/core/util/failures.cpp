/*
 * Builds the exceptions of several subsystems: each gives its base class a text for what() and
 * keeps any details in fields for the handler.
 */
#include "app/core/util/failures.h"

#include <QLocale>

namespace quorvel {

// The base is initialised before the members, so message is read for what() first and moved away
// only afterwards.
SourceError::SourceError(StoreFailure kind, QString message, std::optional<std::chrono::milliseconds> retryAfter)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(std::move(message))
    , m_retryAfter(retryAfter)
{}

TaskQueueFullError::TaskQueueFullError(int limit) : std::runtime_error("The task queue is full"), m_limit(limit) {}

TaskStoppedError::TaskStoppedError() : std::runtime_error("The task was stopped") {}

ExportCancelled::ExportCancelled() : std::runtime_error("Stopped before it was done") {}

QString keywordFileSizeText(qint64 bytes)
{
    // The C locale keeps the text the same on every machine: 1536 bytes give "1.5 KiB".
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

// Here what() carries the member's diagnostic name, such as "EKeywordFileTrouble.tooLarge".
KeywordFileException::KeywordFileException(EKeywordFileTrouble kind, qint64 size)
    : std::runtime_error(enumText(kind).toStdString())
    , m_kind(kind)
    , m_size(size)
{}

BackupFormatException::BackupFormatException(EBackupTrouble kind)
    : std::runtime_error(enumText(kind).toStdString())
    , m_kind(kind)
{}

FileSystemError::FileSystemError(QString message, QString path, int osCode)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_path(std::move(path))
    , m_osCode(osCode)
{}

} // namespace quorvel
