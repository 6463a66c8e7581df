#include "app/core/exchange/backup_service.h"

#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/saved_file.h"
#include "platform/desktop/support_folder.h"

#include <QCoroFuture>
#include <QDir>
#include <QtConcurrent>

#include "app/core/util/worker_result.h"

namespace quorvel {

BackupService::BackupService(LocalDatabase &database, SettingsStore &settings)
    : m_database(&database)
    , m_settings(&settings)
{}

QString BackupService::copiesFolder()
{
    return QDir(desktop::supportFolderPath()).filePath(QStringLiteral("Backups"));
}

QCoro::Task<QString> BackupService::save(QString path, std::function<bool()> stopped,
                                         std::function<void(int percent)> progress)
{
    const QString target = pathWithExtension(expandedHomePath(path), QString::fromLatin1(backupExtension));
    // The stored settings document: it holds no secret, those live in the keyring.
    auto saving = saveBackupFile(*m_database, settingsToJson(m_settings->current()), target, appClock().now(),
                                 std::move(stopped), std::move(progress));
    co_await saving;
    co_return target;
}

QCoro::Task<RestoreOutcome> BackupService::restore(QString path, bool withSettings)
{
    const QString source = expandedHomePath(path);
    QFuture<BackupContents> reading = QtConcurrent::run([source] { return readBackupFile(source); });
    auto checked = awaitWorkerResult(std::move(reading));
    BackupContents contents = co_await checked;

    RestoreOutcome outcome;
    const QDateTime now = appClock().now();
    if (!QDir().mkpath(copiesFolder()))
        throw FileSystemError(QStringLiteral("The folder of copies cannot be made"), copiesFolder());
    outcome.copyOfBefore =
        QDir(copiesFolder())
            .filePath(QStringLiteral("before-restore-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
                      QLatin1Char('.') + QString::fromLatin1(backupExtension));
    auto copying = save(outcome.copyOfBefore);
    co_await copying;

    std::optional<AppSettings> settings;
    if (withSettings && contents.settings)
        settings = settingsFromJson(*contents.settings);
    for (const BackupRow &row : contents.rows)
        ++outcome.restored[row.table];
    auto replacing = restoreDatabaseRows(*m_database, std::move(contents.rows));
    outcome.leftOut = co_await replacing;
    for (auto it = outcome.leftOut.cbegin(); it != outcome.leftOut.cend(); ++it)
        outcome.restored.erase(it.key());
    if (settings) {
        auto saving = m_settings->saveSettings(*settings);
        co_await saving;
        outcome.settings = true;
    }
    co_return outcome;
}

} // namespace quorvel
