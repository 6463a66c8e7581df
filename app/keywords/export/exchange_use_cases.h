#pragma once
// The export, import and backup operations as the container gives them to the screens and
// the agent's file actions: small objects, each one operation over the services it takes.
#include "app/core/exchange/backup_service.h"
#include "app/keywords/export/export_history.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_import.h"
#include "app/keywords/history/keyword_row_history.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <memory>

namespace quorvel {

class CancelToken;
class KeywordsStore;

// A pasted table or list read as a keyword file; raises KeywordFileException.
struct ParsePastedKeywordsUseCase
{
    ParsedKeywordFile operator()(const QString &text) const { return parseKeywordText(text); }
};

// Where a keyword file's lines go in an app, by the file's columns or the chosen markets.
struct PlanKeywordImportUseCase
{
    KeywordImportPlan operator()(const ParsedKeywordFile &file, const TrackedApp &app,
                                 const QStringList &chosenMarkets = {}) const
    {
        return planKeywordImport(file, app, chosenMarkets);
    }
};

// The export's rows with their history read, from the first day on when given.
struct ExportRowsUseCase
{
    RowHistorySources history;
    QCoro::Task<KeywordExportData> operator()(KeywordExportData data, std::map<QString, double> marketScales,
                                              std::optional<QString> firstDay, std::function<bool()> stopped,
                                              std::function<void(int done, int total)> progress = {}) const
    {
        return withExportHistory(history, std::move(data), std::move(marketScales), std::move(firstDay),
                                 std::move(stopped), std::move(progress));
    }
};

// The export file written whole, or not at all; gives the path written.
struct ExportFileUseCase
{
    QCoro::Task<QString> operator()(KeywordExportData data, EExportFormat format, bool withHistory, QString path,
                                    std::shared_ptr<CancelToken> cancel) const
    {
        return writeKeywordExport(std::move(data), format, withHistory, std::move(path), std::move(cancel));
    }
};

// The planned phrases added to the app with their marks.
struct KeywordImportUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<KeywordImportOutcome> operator()(TrackedApp app, KeywordImportPlan plan) const
    {
        return importKeywordPlan(*store, std::move(app), std::move(plan));
    }
};

// A keyword export: the history read when asked (the last `days` days, or all), then the
// file. A stop raises ExportCancelled and leaves no file. `progress` hears the keywords
// whose history is read of all, as the read goes.
struct KeywordExportUseCase
{
    std::shared_ptr<ExportRowsUseCase> rows;
    std::shared_ptr<ExportFileUseCase> file;
    QCoro::Task<QString> operator()(KeywordExportData data, std::map<QString, double> marketScales,
                                    EExportFormat format, bool withHistory, std::optional<int> days, QString path,
                                    std::shared_ptr<CancelToken> cancel,
                                    std::function<void(int done, int total)> progress = {}) const;
};

struct SaveBackupUseCase
{
    BackupService *backups = nullptr;
    QCoro::Task<QString> operator()(QString path, std::shared_ptr<CancelToken> cancel = {},
                                    std::function<void(int percent)> progress = {}) const
    {
        return backups->save(std::move(path), std::move(cancel), std::move(progress));
    }
};

// A backup file's header line, read and checked on a worker; raises its trouble.
struct BackupSummaryUseCase
{
    QCoro::Task<nlohmann::ordered_json> operator()(QString path) const;
};

// Where a new backup is offered: the home folder, named by the product and the day.
struct BackupSuggestedPathUseCase
{
    QString operator()(const QDate &day) const;
};

struct RestoreBackupUseCase
{
    BackupService *backups = nullptr;
    QCoro::Task<RestoreOutcome> operator()(QString path, bool withSettings,
                                           std::shared_ptr<CancelToken> cancel = {}) const
    {
        return backups->restore(std::move(path), withSettings, std::move(cancel));
    }
};

// The folder the copies of before a restore go to.
struct BackupCopiesFolderUseCase
{
    QString operator()() const { return BackupService::copiesFolder(); }
};

// What a restore with the services built anew came to; no services when the build failed.
struct RestoreAndRebuildOutcome
{
    RestoreOutcome restored;
    std::shared_ptr<ServiceContainer> services;
    QStringList failures;
};

// The restore, then the container built anew over the restored data (the loading screen
// shows the text meanwhile).
struct RestoreAndRebuildUseCase
{
    std::shared_ptr<RestoreBackupUseCase> restore;
    QCoro::Task<RestoreAndRebuildOutcome> operator()(QString path, bool withSettings,
                                                     std::optional<QString> loadingText = std::nullopt,
                                                     std::shared_ptr<CancelToken> cancel = {}) const;
};

struct BackupUseCases
{
    std::shared_ptr<SaveBackupUseCase> save;
    std::shared_ptr<BackupSummaryUseCase> summary;
    std::shared_ptr<BackupSuggestedPathUseCase> suggestedPath;
    std::shared_ptr<RestoreBackupUseCase> restore;
    std::shared_ptr<BackupCopiesFolderUseCase> copiesFolder;
    std::shared_ptr<RestoreAndRebuildUseCase> restoreAndRebuild;
};

// What the agent's five file actions use.
struct DataFileActions
{
    std::shared_ptr<KeywordExportUseCase> exportKeywords;
    std::shared_ptr<PlanKeywordImportUseCase> planImport;
    std::shared_ptr<KeywordImportUseCase> importKeywords;
    std::shared_ptr<BackupUseCases> backups;
};

} // namespace quorvel
