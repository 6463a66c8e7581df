/*
 * Fills the numbered slots of ServiceSeeds::areaRows with callbacks that later register the
 * exchange area's use cases in a container. No use case is built here: a row registers a factory,
 * and that factory fetches its dependencies when it runs. Larger bundles are put together from
 * smaller ones, so DataFileActions reaches the backup service through BackupUseCases and the
 * restore use case. Two steps differ from the rows: a clean-up is queued in areasReady, and the
 * settings section is registered at once.
 */
#include "app/ui/exchange/exchange_service_rows.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/ui/exchange/data_section.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import.h"

namespace quorvel {

namespace {

// A use case that takes no service.
template <typename UseCase>
AreaRegistration plainUseCaseRow()
{
    // Two nested steps: the outer function registers when it is given a container, the inner one
    // builds a fresh UseCase each time it runs.
    return [](ServiceContainer &c) {
        c.registerFactory<UseCase>([](ServiceContainer &) { return std::make_shared<UseCase>(); });
    };
}

// A use case over the one backup service.
template <typename UseCase>
AreaRegistration backupUseCaseRow()
{
    // The use case holds a plain pointer to the BackupService of row 145 and does not own it, so
    // the container's service must outlive it.
    return [](ServiceContainer &c) {
        c.registerFactory<UseCase>(
            [](ServiceContainer &c) { return std::make_shared<UseCase>(UseCase{&c.resolve<BackupService>()}); });
    };
}

} // namespace

void addExchangeRows(ServiceSeeds &seeds)
{
    seeds.areaRows[9] = plainUseCaseRow<ParsePastedKeywordsUseCase>();
    seeds.areaRows[40] = plainUseCaseRow<PlanKeywordImportUseCase>();
    // The history sources are gathered from the container when the use case is made, not when the
    // row is registered.
    seeds.areaRows[58] = [](ServiceContainer &c) {
        c.registerFactory<ExportRowsUseCase>([](ServiceContainer &c) {
            return std::make_shared<ExportRowsUseCase>(ExportRowsUseCase{rowHistorySources(c)});
        });
    };
    seeds.areaRows[59] = plainUseCaseRow<ExportFileUseCase>();
    seeds.areaRows[60] = [](ServiceContainer &c) {
        c.registerFactory<KeywordImportUseCase>([](ServiceContainer &c) {
            return std::make_shared<KeywordImportUseCase>(KeywordImportUseCase{&c.resolve<KeywordsStore>()});
        });
    };
    // None while the AI is not ready: the numbers dialog then offers no AI reading.
    seeds.areaRows[111] = [](ServiceContainer &c) {
        // Readiness is tested each time this factory runs, so a change of the AI settings counts
        // from the next reader made. Callers must expect null even though the type is registered.
        c.registerFactory<NumberColumnReader>([](ServiceContainer &c) -> std::shared_ptr<NumberColumnReader> {
            AiGateway *gateway = c.find<AiGateway>();
            SettingsStore *settings = c.find<SettingsStore>();
            if (!gateway || !settings || !isAiReadyFor(settings->current(), AiPurpose::smart))
                return nullptr;
            // The reader keeps the gateway as a plain pointer, so it must not outlive the gateway.
            return std::make_shared<NumberColumnReader>(
                [gateway](AiJsonRequest request) { return askAiJson(*gateway, std::move(request)); });
        });
    };
    seeds.areaRows[145] = [](ServiceContainer &c) {
        // Registered as a singleton, unlike its neighbours, so saving and restoring work over the
        // same service.
        c.registerSingleton<BackupService>([](ServiceContainer &c) {
            return std::make_shared<BackupService>(c.resolve<LocalDatabase>(), c.resolve<SettingsStore>());
        });
    };
    // A restore killed in its middle left its copy of before; the data is still the database's.
    seeds.areasReady.push_back([](ServiceContainer &) { BackupService::removeUnfinishedCopies(); });
    seeds.areaRows[146] = [](ServiceContainer &c) {
        c.registerFactory<ImportNumbersFileUseCase>([](ServiceContainer &c) {
            return std::make_shared<ImportNumbersFileUseCase>(
                ImportNumbersFileUseCase{&c.resolve<SettingsStore>(), &c.resolve<NumbersStore>()});
        });
    };
    seeds.areaRows[217] = backupUseCaseRow<SaveBackupUseCase>();
    seeds.areaRows[218] = plainUseCaseRow<BackupSummaryUseCase>();
    seeds.areaRows[219] = plainUseCaseRow<BackupSuggestedPathUseCase>();
    seeds.areaRows[220] = backupUseCaseRow<RestoreBackupUseCase>();
    seeds.areaRows[259] = plainUseCaseRow<BackupCopiesFolderUseCase>();
    seeds.areaRows[260] = [](ServiceContainer &c) {
        // Wraps the restore use case of row 220, which in turn needs the service of row 145.
        c.registerFactory<RestoreAndRebuildUseCase>([](ServiceContainer &c) {
            return std::make_shared<RestoreAndRebuildUseCase>(RestoreAndRebuildUseCase{c.make<RestoreBackupUseCase>()});
        });
    };
    seeds.areaRows[280] = [](ServiceContainer &c) {
        c.registerFactory<KeywordExportUseCase>([](ServiceContainer &c) {
            return std::make_shared<KeywordExportUseCase>(
                KeywordExportUseCase{c.make<ExportRowsUseCase>(), c.make<ExportFileUseCase>()});
        });
    };
    seeds.areaRows[281] = [](ServiceContainer &c) {
        // The braces fill the bundle by position, so a new backup use case must be added here in
        // the same place as in BackupUseCases.
        c.registerFactory<BackupUseCases>([](ServiceContainer &c) {
            return std::make_shared<BackupUseCases>(
                BackupUseCases{c.make<SaveBackupUseCase>(), c.make<BackupSummaryUseCase>(),
                               c.make<BackupSuggestedPathUseCase>(), c.make<RestoreBackupUseCase>(),
                               c.make<BackupCopiesFolderUseCase>(), c.make<RestoreAndRebuildUseCase>()});
        });
    };
    seeds.areaRows[286] = [](ServiceContainer &c) {
        // The outermost bundle: making it runs the factories of rows 40, 60, 280 and 281, and
        // through them those of their parts.
        c.registerFactory<DataFileActions>([](ServiceContainer &c) {
            return std::make_shared<DataFileActions>(
                DataFileActions{c.make<KeywordExportUseCase>(), c.make<PlanKeywordImportUseCase>(),
                                c.make<KeywordImportUseCase>(), c.make<BackupUseCases>()});
        });
    };
    // Does not wait for a container: the section is in the registry as soon as addExchangeRows
    // returns.
    settingsSectionRegistry().registerSection(ESettingsSection::data, &dataSettingsSection);
}

} // namespace quorvel
