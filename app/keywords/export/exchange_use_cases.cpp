/*
 * Runs the export, backup summary and restore actions as coroutines, and suggests a path for a new
 * backup. An export can first have its rows filled with history and then writes the file; a
 * restore is followed by a rebuild of the services. The steps are awaited one after another, and
 * the objects must outlive their running coroutines, which reach their members through this.
 */
#include "app/keywords/export/exchange_use_cases.h"

#include "app/core/exchange/saved_file.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/clock.h"
#include "app/core/util/worker_result.h"
#include "app/keywords/export/export_history.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/sources/routing/day_key.h"

#include <QDir>
#include <QtConcurrent>

namespace quorvel {

QCoro::Task<QString> KeywordExportUseCase::operator()(KeywordExportData data, std::map<QString, double> marketScales,
                                                      EExportFormat format, bool withHistory, std::optional<int> days,
                                                      QString path, std::shared_ptr<CancelToken> cancel,
                                                      std::function<void(int done, int total)> progress) const
{
    if (withHistory) {
        // Stays empty when no number of days is given, and the history reader then gets no first
        // day.
        std::optional<QString> firstDay;
        if (days) {
            const AppSettings settings = rows->history.settings ? rows->history.settings() : defaultSettings();
            firstDay = dayMinusDays(dayKey(settings, appClock().now()), *days);
        }
        // data is moved out here and unusable until the awaited result replaces it. The token is
        // copied into the callback because the writing step still needs it; a null token means
        // never cancelled.
        auto reading = (*rows)(
            std::move(data), std::move(marketScales), std::move(firstDay),
            [cancel] { return cancel && cancel->isCancelled(); }, std::move(progress));
        data = co_await reading;
    }
    auto writing = (*file)(std::move(data), format, withHistory, std::move(path), std::move(cancel));
    co_return co_await writing;
}

QCoro::Task<nlohmann::ordered_json> BackupSummaryUseCase::operator()(QString path) const
{
    // The path is expanded on the calling thread, when the lambda is made; only the header is read
    // on a worker thread.
    QFuture<nlohmann::ordered_json> reading =
        QtConcurrent::run([file = expandedHomePath(path)] { return readBackupHeader(file); });
    auto checking = awaitWorkerResult(std::move(reading));
    co_return co_await checking;
}

QString BackupSuggestedPathUseCase::operator()(const QDate &day) const
{
    // The ISO form puts the year first, so backups of different days sort by date in a folder.
    return QDir::home().filePath(QStringLiteral("Quorvel ") + day.toString(Qt::ISODate) + QLatin1Char('.') +
                                 QString::fromLatin1(backupExtension));
}

QCoro::Task<RestoreAndRebuildOutcome> RestoreAndRebuildUseCase::operator()(QString path, bool withSettings,
                                                                           std::optional<QString> loadingText,
                                                                           std::shared_ptr<CancelToken> cancel) const
{
    RestoreAndRebuildOutcome outcome;
    auto restoring = (*restore)(std::move(path), withSettings, std::move(cancel));
    outcome.restored = co_await restoring;
    RebuildOptions options;
    options.loadingText = std::move(loadingText);
    // Starts only after the restore has been awaited, so a restore that throws leaves the services
    // as they are. The cancel token went to the restore alone and does not stop the rebuild.
    auto rebuilding = rebuildServices(std::move(options));
    RebuildOutcome rebuilt = co_await rebuilding;
    outcome.services = std::move(rebuilt.services);
    outcome.failures = std::move(rebuilt.failures);
    co_return outcome;
}

} // namespace quorvel
