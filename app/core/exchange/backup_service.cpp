#include "app/core/exchange/backup_service.h"

#include "app/core/exchange/saved_file.h"
#include "app/core/exchange/stoppable_job.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/util/worker_result.h"
#include "platform/desktop/support_folder.h"
#include "platform/diagnostics/log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// A copy of before is written under this mark and loses it once its restore is kept: a
// copy still marked belongs to a restore that never ended.
const QLatin1String unfinishedMark(".unfinished");
constexpr int rowsBetweenStopChecks = 1024;

// The restore's rows from the file, read on the database thread as the transaction
// takes them; the settings line is kept for after the transaction.
class RestoreStream
{
public:
    RestoreStream(QString path, std::function<bool()> stopped) : m_path(std::move(path)), m_stopped(std::move(stopped))
    {}

    std::optional<BackupRow> next()
    {
        if (m_read++ % rowsBetweenStopChecks == 0 && m_stopped())
            throw ExportCancelled();
        if (!m_reader)
            m_reader.emplace(m_path);
        std::optional<BackupRow> row = m_reader->next();
        // The settings line comes right after the header: checked with the first rows.
        if (std::optional<Json> settings = m_reader->takeSettings()) {
            try {
                settingsFromJson(*settings);
            } catch (const std::exception &) {
                throw BackupFormatException(EBackupTrouble::broken);
            }
            m_settings = std::move(settings);
        }
        if (row)
            ++m_counts[row->table];
        // The last moment a cancel is heard: after it the transaction is kept.
        else if (m_stopped())
            throw ExportCancelled();
        return row;
    }
    std::optional<Json> takeSettings() { return std::exchange(m_settings, std::nullopt); }
    // The rows read per table name.
    std::map<QString, qint64> takeCounts() { return std::exchange(m_counts, {}); }

private:
    QString m_path;
    std::function<bool()> m_stopped;
    std::optional<BackupReader> m_reader;
    std::optional<Json> m_settings;
    std::map<QString, qint64> m_counts;
    qint64 m_read = 0;
};

// A failure of SQLite or of the JSON inside a restore in the restore's own words; the
// statement and the database's path, which the failure's text holds, go to the log.
[[noreturn]] void raiseRestoreFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackupFormatException &) {
        throw;
    } catch (const FileSystemError &) {
        throw;
    } catch (const ExportCancelled &) {
        throw;
    } catch (const DatabaseError &error) {
        logEvent("Backup", std::string("The restore failed: ") + error.what());
        if ((error.code() & 0xff) == SQLITE_FULL)
            throw FileSystemError(QString::fromLocal8Bit(std::strerror(ENOSPC)), {}, ENOSPC);
        throw BackupFormatException(EBackupTrouble::broken);
    } catch (const std::exception &error) {
        // A value the tables do not take (RowReadError), JSON of the wrong kind.
        logEvent("Backup", std::string("The restore failed: ") + error.what());
        throw BackupFormatException(EBackupTrouble::broken);
    }
}

} // namespace

BackupService::BackupService(LocalDatabase &database, SettingsStore &settings)
    : m_database(&database)
    , m_settings(&settings)
{}

QString BackupService::copiesFolder()
{
    return QDir(desktop::supportFolderPath()).filePath(QStringLiteral("Backups"));
}

void BackupService::removeUnfinishedCopies()
{
    QDir folder(copiesFolder());
    const QStringList unfinished =
        // With the temporary files of a copy whose writing was cut ("….unfinished.a1B2c3").
        folder.entryList({QStringLiteral("*.") + QString::fromLatin1(backupExtension) + unfinishedMark + u'*'},
                         QDir::Files | QDir::Hidden);
    for (const QString &name : unfinished)
        if (!folder.remove(name))
            logEvent("Backup", "A copy of an unfinished restore cannot be removed: " + name.toStdString());
}

QCoro::Task<QString> BackupService::save(QString path, std::shared_ptr<CancelToken> cancel,
                                         std::function<void(int percent)> progress)
{
    const QString target = pathWithExtension(expandedHomePath(path), QString::fromLatin1(backupExtension));
    StoppableJob job(std::move(cancel));
    // The stored settings document: it holds no secret, those live in the keyring.
    QFuture<Json> writing = saveBackupFile(*m_database, settingsToJson(m_settings->current()), target, appClock().now(),
                                           job.stopCheck(), std::move(progress));
    auto saving = job.await(std::move(writing));
    co_await saving;
    co_return target;
}

QCoro::Task<RestoreOutcome> BackupService::restore(QString path, bool withSettings, std::shared_ptr<CancelToken> cancel)
{
    const QString source = expandedHomePath(path);
    // The marked copies of restores killed before: none of a restore still running.
    static int running = 0;
    const bool alone = ++running == 1;
    const std::unique_ptr<int, void (*)(int *)> ended(&running, [](int *count) { --*count; });
    // The header first: a file that is no backup of ours gets no copy of before.
    QFuture<Json> reading = QtConcurrent::run([source, alone] {
        if (alone)
            removeUnfinishedCopies();
        return readBackupHeader(source);
    });
    auto checking = awaitWorkerResult(std::move(reading));
    co_await checking;

    RestoreOutcome outcome;
    const QDateTime now = appClock().now();
    if (!QDir().mkpath(copiesFolder()))
        throw FileSystemError(QStringLiteral("The folder of copies cannot be made"), copiesFolder());
    outcome.copyOfBefore =
        QDir(copiesFolder())
            .filePath(QStringLiteral("before-restore-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
                      QLatin1Char('.') + QString::fromLatin1(backupExtension));
    const QString unfinished = outcome.copyOfBefore + unfinishedMark;

    StoppableJob job(std::move(cancel));
    std::exception_ptr failure;
    QHash<QString, int> leftOut;
    std::optional<Json> settingsLine;
    try {
        QFuture<Json> writing =
            saveBackupFile(*m_database, settingsToJson(m_settings->current()), unfinished, now, job.stopCheck());
        auto copying = job.await(std::move(writing));
        co_await copying;
        auto stream = std::make_shared<RestoreStream>(source, job.stopCheck());
        BackupRowSource rows = [stream] { return stream->next(); };
        QFuture<QHash<QString, int>> replacing = restoreDatabaseRows(*m_database, std::move(rows));
        auto replaced = job.await(std::move(replacing));
        leftOut = co_await replaced;
        settingsLine = stream->takeSettings();
        outcome.restored = stream->takeCounts();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(unfinished);
        raiseRestoreFailure(failure);
    }
    // The restore is kept: its copy of before is a finished one now.
    if (std::rename(QFile::encodeName(unfinished).constData(), QFile::encodeName(outcome.copyOfBefore).constData()) !=
        0)
        logEvent("Backup", "The copy of before keeps its mark: " + unfinished.toStdString());

    outcome.leftOut = std::move(leftOut);
    for (auto it = outcome.leftOut.cbegin(); it != outcome.leftOut.cend(); ++it)
        outcome.restored.erase(it.key());
    if (withSettings && settingsLine) {
        auto saving = m_settings->saveSettings(settingsFromJson(*settingsLine));
        co_await saving;
        outcome.settings = true;
    }
    co_return outcome;
}

} // namespace quorvel
