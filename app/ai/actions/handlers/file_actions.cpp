/*
 * Moves keywords and app data between files and the local store: import with a preview, export,
 * and saving and restoring a backup. Preview and import build their plan through the same
 * importPlanOf, so with the same arguments and an unchanged file they start from the same lines.
 * The work on the data itself is done by the use cases in DataFileActions; the actions check
 * arguments, pass on progress and cancelling, and shape the answer.
 */
#include "app/ai/actions/handlers/file_actions.h"

#include "app/ai/actions/handlers/chart_actions.h"
#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/core/services/service_rebuild.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/core/util/worker_result.h"
#include "app/core/exchange/backup_service.h"
#include "app/core/exchange/saved_file.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_import.h"
#include "app/core/db/keyword_stores.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <numeric>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Blanks around the path are cut before the test, so a path of spaces is refused like an empty
// one. The home directory is expanded last, on the trimmed text.
QString pathArg(const ToolArgs &args)
{
    const QString path = toolArgText(args, QStringLiteral("path")).trimmed();
    if (path.isEmpty()) {
        const QString name = QStringLiteral("path");
        throw OperationError(EActionFailure::invalid, texts::currentTranslations().agent().wrong({.argument = name}));
    }
    return expandedHomePath(path);
}

// The format named, else the one the path's extension names, else a workbook.
EExportFormat exportFormatArg(const ToolArgs &args, const QString &path)
{
    // A named format wins over the extension and the path is left as it is: format json with
    // list.csv writes JSON under that name.
    if (const auto chosen = toolArgChoice(enumMembers<EExportFormat>(), QStringLiteral("format"), args))
        return *chosen;
    // suffix() is what follows the last dot, in lower case here: Words.CSV counts as csv, while
    // words.json.bak has the suffix bak and gets a workbook. A zip name also means csv.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("zip"))
        return EExportFormat::csv;
    if (suffix == QLatin1String("json"))
        return EExportFormat::json;
    return EExportFormat::xlsx;
}

Json countsJson(const std::map<QString, qint64> &counts)
{
    Json json = Json::object();
    for (const auto &[table, count] : counts)
        json[table.toStdString()] = count;
    return json;
}

// The chosen markets, or none: the file's countries decide.
QStringList chosenMarketsArg(const TrackedApp &app, const ToolArgs &args)
{
    // The test keeps "not given" apart from a list of markets, because importMarkets gives the
    // empty list a meaning of its own.
    if (!hasToolArg(args, QStringLiteral("markets")))
        return {};
    return toolArgMarkets(app, args);
}

// A keyword file of one of the import's kinds, on no hidden path: an agent cannot have
// a private file (~/.netrc, a key in ~/.ssh) read as keywords.
QString importPathArg(const ToolArgs &args)
{
    const QString path = pathArg(args);
    const QFileInfo info(path);
    // cleanPath resolves "." and ".." parts and doubled slashes before the split, so what is
    // tested are the directories that remain: /home/u/lists/../a.csv is judged as /home/u/a.csv,
    // and /home/u/.conf/a.csv is hidden because of one part. A ".." that is left does not count as
    // hidden.
    const auto hidden = [](const QString &where) {
        const QStringList parts = QDir::cleanPath(where).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return std::any_of(parts.begin(), parts.end(), [](const QString &part) {
            return part.startsWith(QLatin1Char('.')) && part != QLatin1String("..");
        });
    };
    static const QStringList kinds = {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt"),
                                      QStringLiteral("json")};
    // The path with its links resolved, empty when the file does not exist. Both names have to
    // pass: a link words.csv that points to notes.pem is refused for the suffix of its target. For
    // a missing file the given path alone is judged.
    const QString target = info.canonicalFilePath();
    const bool ofItsKind = kinds.contains(info.suffix().toLower()) &&
        (target.isEmpty() || kinds.contains(QFileInfo(target).suffix().toLower()));
    if (!ofItsKind || hidden(info.absoluteFilePath()) || (!target.isEmpty() && hidden(target)))
        throw OperationError(EActionFailure::invalid,
                             texts::currentTranslations().exchange().import().notAKeywordFile({info.fileName()}));
    return path;
}

// Where the lines go: the chosen markets; with none chosen, a file that names countries
// by them, and a file without countries into every market of the app.
QStringList importMarkets(const TrackedApp &app, const QStringList &chosen, const ParsedKeywordFile &file)
{
    // With nothing chosen and a country column in the file, this returns the empty list, which
    // leaves the lines to the file's countries.
    if (!chosen.isEmpty() || file.countryColumn)
        return chosen;
    return app.markets;
}

// The file read and planned on a worker: a large file holds up neither the window nor
// the other calls.
QCoro::Task<KeywordImportPlan> importPlanOf(TrackedApp app, ToolArgs args)
{
    // Path and markets are settled before the worker starts, so a wrong argument fails without a
    // file being opened.
    const QString path = importPathArg(args);
    const QStringList markets = chosenMarketsArg(app, args);
    // The lambda captures copies, as it runs on another thread and must not lean on this
    // coroutine's variables.
    QFuture<KeywordImportPlan> reading = QtConcurrent::run([app, markets, path] {
        ParsedKeywordFile file = parseKeywordFile(path);
        // Worked out after parsing, since it needs to know of a country column, and before the
        // next statement, which moves the file away.
        const QStringList into = importMarkets(app, markets, file);
        return planKeywordImport(std::move(file), app, into);
    });
    auto waiting = awaitWorkerResult(std::move(reading));
    co_return co_await waiting;
}

} // namespace

// Stops at the plan and hands it to no use case, so nothing is imported. Markets are told with
// their number of lines, not the lines themselves.
QCoro::Task<ActionAnswer> importPreviewAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    auto planning = importPlanOf(app, args);
    const KeywordImportPlan plan = co_await planning;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["lines"] = plan.lines;
    answer["fromExport"] = plan.fromExport;
    Json byMarket = Json::object();
    for (const auto &[market, lines] : plan.byMarket)
        byMarket[market.toStdString()] = lines.size();
    answer["byMarket"] = std::move(byMarket);
    Json untracked = Json::object();
    for (const auto &[country, count] : plan.untracked)
        untracked[country.toStdString()] = count;
    answer["untracked"] = std::move(untracked);
    answer["noCountry"] = plan.noCountry;
    answer["invalid"] = plan.invalid;
    // The hint appears just when lines name markets the app does not track; invalid lines and
    // lines without a country are counted without one.
    if (!plan.untracked.empty())
        answer["hint"] = "Lines of markets the app does not track are skipped: app_update adds markets, or markets "
                         "puts every phrase there.";
    co_return answer;
}

QCoro::Task<ActionAnswer> keywordsImportAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    auto planning = importPlanOf(app, args);
    KeywordImportPlan plan = co_await planning;
    // Summed before the plan is moved into the import below. With 2 invalid lines, 1 without a
    // country and untracked counts of 3 and 4, skipped is 10.
    const int skipped = plan.invalid + plan.noCountry +
        std::accumulate(plan.untracked.begin(), plan.untracked.end(), 0,
                        [](int sum, const auto &entry) { return sum + entry.second; });
    const auto services = registry.servicesHandle();
    // Held in a local so that the object stays alive until the import has been awaited.
    const std::shared_ptr<DataFileActions> actions = services->make<DataFileActions>();
    auto importing = (*actions->importKeywords)(app, std::move(plan));
    const KeywordImportOutcome outcome = co_await importing;
    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["added"] = outcome.added;
    answer["existing"] = outcome.existing;
    answer["skipped"] = skipped;
    answer["hint"] = "scan_run searches them for places and numbers.";
    co_return answer;
}

// Gathers the table, the rivals' cards and the extra columns first, then lets the export use case
// write the file. History is included unless the call turns it off.
QCoro::Task<ActionAnswer> keywordsExportAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QString path = pathArg(args);
    const EExportFormat format = exportFormatArg(args, path);
    const bool withHistory = toolArgBool(args, QStringLiteral("history"), true);
    // At least 1 when given; left out, the export receives no number of days at all.
    const std::optional<qint64> days = toolArgInt(args, QStringLiteral("days"), 1);
    const std::shared_ptr<CancelToken> token = context.token;

    const KeywordTable table = co_await readAppKeywordTable(registry, app, std::nullopt);
    const NumberLeadsOfRows leads = numberLeadsOf(registry, app, table.rows);
    KeywordExportData data;
    data.app = app;
    data.competitors = co_await followedRivalCards(registry, app);
    data.extraColumns = leads.columns;
    data.volumeLabel = leads.volumeLabel;
    data.difficultyLabel = leads.difficultyLabel;
    // Entries start with an empty history; withHistory and days are handed to the export call
    // further down.
    for (const KeywordRow &row : table.rows)
        data.entries.push_back(KeywordWithHistory{row, {}});
    const std::shared_ptr<DataFileActions> actions = registry.services().make<DataFileActions>();
    context.progress(std::nullopt, std::nullopt, texts::currentTranslations().exchange().export_().working());
    // The history read tells how far it is; once every keyword's is read, the file is written.
    const ActionCallContext::Progress told = context.progress;
    // Captures its own copy of the progress function, so it does not depend on the context. At 3
    // of 10 it tells of the reading step, at 10 of 10 of the writing; with a total of 0 it goes
    // straight to the latter.
    const std::function<void(int, int)> progress = [told](int done, int total) {
        const auto &texts = texts::currentTranslations().exchange().export_();
        told(done, total, done < total ? texts.readingStep() : texts.working());
    };
    QString written;
    // The await has to be inside the try too, because an exception thrown within a coroutine task
    // surfaces there. Just the error of a sheet with too many rows is reworded, with a hint at
    // formats that hold them; others pass through.
    try {
        auto writing =
            (*actions->exportKeywords)(std::move(data), table.marketScales, format, withHistory,
                                       days ? std::optional<int>(int(*days)) : std::nullopt, path, token, progress);
        written = co_await writing;
    } catch (const SheetTooLongError &error) {
        throw OperationError(EActionFailure::invalid,
                             texts::currentTranslations().exchange().export_().tooLong({.count = int(error.rows())}),
                             QStringLiteral("format csv or json holds them, or fewer days."));
    }
    ActionAnswer answer = ActionAnswer::object();
    // Tells the path the export returned, not the argument, and backup_save does the same.
    answer["path"] = written.toStdString();
    answer["format"] = enumName(format).toStdString();
    answer["history"] = withHistory;
    co_return answer;
}

QCoro::Task<ActionAnswer> backupSaveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const QString path = pathArg(args);
    // The DataFileActions object is a temporary here; the copied shared pointer keeps the backup
    // use cases alive across the await.
    const std::shared_ptr<BackupUseCases> backups = registry.services().make<DataFileActions>()->backups;
    const std::shared_ptr<CancelToken> token = context.token;
    auto saving = (*backups->save)(path, token);
    const QString written = co_await saving;
    ActionAnswer answer = ActionAnswer::object();
    answer["path"] = written.toStdString();
    co_return answer;
}

QCoro::Task<ActionAnswer> backupRestoreAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const QString path = pathArg(args);
    // The settings in the backup are left alone unless the call asks for them.
    const bool withSettings = toolArgBool(args, QStringLiteral("settings"), false);
    const std::shared_ptr<BackupUseCases> backups = registry.services().make<DataFileActions>()->backups;
    // Restores and rebuilds the services in one step. From here on the answer is built from the
    // result alone and does not go back to the registry for services.
    auto restoring = (*backups->restoreAndRebuild)(path, withSettings, std::nullopt, context.token);
    const RestoreAndRebuildOutcome rebuilt = co_await restoring;
    const RestoreOutcome &outcome = rebuilt.restored;
    // Without rebuilt services the call fails, even though a restore outcome is at hand. The
    // failures become one hint, such as "a; b", and an empty list gives no hint rather than an
    // empty text.
    if (!rebuilt.services)
        throw OperationError(EActionFailure::failed, texts::currentTranslations().agent().notRestored(),
                             rebuilt.failures.isEmpty()
                                 ? std::nullopt
                                 : std::optional<QString>(rebuilt.failures.join(QStringLiteral("; "))));
    ActionAnswer answer = ActionAnswer::object();
    answer["restored"] = countsJson(outcome.restored);
    answer["settings"] = outcome.settings;
    if (!outcome.leftOut.isEmpty()) {
        Json leftOut = Json::object();
        // Goes by iterator because a range-for over a Qt map yields the values without their keys.
        for (auto it = outcome.leftOut.cbegin(); it != outcome.leftOut.cend(); ++it)
            leftOut[it.key().toStdString()] = it.value();
        answer["leftOut"] = std::move(leftOut);
    }
    answer["copyOfBefore"] = outcome.copyOfBefore.toStdString();
    co_return answer;
}

} // namespace quorvel
