// Exports, imports and backups over a heavy user's file (one App Store app, 1,500 phrases in
// us, de, fr, ru and jp; a year of daily searches), each beside a plain reference in the
// same run:
// (a) the workbook of all keywords with their history beside libxlsxwriter writing the same
//     cells (goal: within 1.5x);
// (b) the CSV ZIP beside QTextStream writing the same CSV text and the zip writer alone
//     (goal: within 1.2x);
// (c) a backup beside the sqlite3_backup copy of the same file (goal: within 3x);
// (d) a restore of it into a fresh file beside the sqlite3 shell reading a .dump of it
//     (goal: within 3x);
// (e) the parse of a 100,000-line CSV beside python3's csv reading it (goal: within 2x;
//     python's start is in its time);
// (f) the chosen listing drafts of 40 localizations (4,000-character descriptions) written as
//     App Store metadata folders beside plain QSaveFile calls writing the same texts, and as
//     the drafts table beside the workbook writer alone on the same table (goal: within 2x);
// and the heap growth (mallinfo2) of the workbook export against the workbook's size
// (goal: under 2x), and of the drafts table against its workbook. --seed_days=N and --seed_phrases=N change the sizes. By default the
// year of the heavy user with 150 phrases a market (750 keywords, 270,000 searches): the full
// 1,500 make a 6 GB file, and the copies beside it would need five times that room on disk.
// Every file but the seeded one is removed at the end.
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_json.h"
#include "app/core/util/clock.h"
#include "app/files/archive/zip_entry.h"
#include "app/files/archive/zip_writer.h"
#include "app/core/exchange/backup_file.h"
#include "app/core/exchange/delimited_text.h"
#include "app/core/exchange/saved_file.h"
#include "app/core/exchange/text_files.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/keywords/drafts/chosen_export_files.h"
#include "app/keywords/export/export_history.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/export/keyword_export_table.h"
#include "app/keywords/export/keyword_import.h"

#include "bench/bench_reporter.h"
#include "bench/heavy_user_file.h"
#include "bench/heavy_user_keywords.h"
#include "bench/process_figures.h"
#include "tests/support/await_task.h"
#include "tests/support/peak_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>

using namespace quorvel;

namespace {

seed::HeavyUserSizes sizes;

const QString benchName = QStringLiteral("exchange_bench");

// A file of this run beside the seeded one, named for the sizes.
QString benchFile(const QString &name)
{
    return bench::heavyUserRunFilePath(benchName, sizes, name);
}

QString databasePath()
{
    return bench::heavyUserFilePath(benchName, sizes);
}

void removeRunFiles()
{
    bench::removeHeavyUserRunFiles(benchName, sizes);
    QDir(benchFile(QStringLiteral("metadata"))).removeRecursively();
}

LocalDatabase &database()
{
    static LocalDatabase *opened = bench::openHeavyUserFile(databasePath(), sizes);
    return *opened;
}

// Every keyword of the app with its history, read once before any timing.
const KeywordExportData &exportData()
{
    static const KeywordExportData data = [] {
        KeywordExportData made = bench::heavyUserExportKeywords(database(), sizes);
        RowHistorySources sources;
        sources.database = &database();
        made = test::awaitTask(withExportHistory(sources, made, {}, std::nullopt));
        return made;
    }();
    return data;
}

const KeywordExportTable &displayTable()
{
    static const KeywordExportTable table = keywordExportTable(exportData(), displayExportColumn());
    return table;
}

const KeywordExportTable &machineTable()
{
    static const KeywordExportTable table = keywordExportTable(exportData(), machineExportColumn());
    return table;
}

// ---- (a) the workbook ----

void BM_XlsxOurs(benchmark::State &state)
{
    const QString path = benchFile(QStringLiteral("ours.xlsx"));
    for (auto _ : state) {
        const QByteArray bytes = keywordExportBytes(exportData(), EExportFormat::xlsx, true, appClock().now());
        saveFileBytes(path, bytes);
        state.counters["bytes"] = double(bytes.size());
    }
}

void writeSheet(lxw_workbook *book, const SheetTable &table, lxw_format *dates)
{
    lxw_worksheet *sheet = workbook_add_worksheet(book, table.name.toUtf8().constData());
    for (int c = 0; c < table.heads.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.heads[c].toUtf8().constData(), nullptr);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto &cells = table.rows[r];
        for (size_t c = 0; c < cells.size(); ++c) {
            const SheetValue &value = cells[c];
            const auto row = lxw_row_t(r + 1);
            const auto column = lxw_col_t(c);
            if (const auto *text = std::get_if<QString>(&value)) {
                worksheet_write_string(sheet, row, column, text->toUtf8().constData(), nullptr);
            } else if (const auto *whole = std::get_if<qint64>(&value)) {
                worksheet_write_number(sheet, row, column, double(*whole), nullptr);
            } else if (const auto *real = std::get_if<double>(&value)) {
                worksheet_write_number(sheet, row, column, *real, nullptr);
            } else if (const auto *day = std::get_if<QDate>(&value)) {
                lxw_datetime moment = {day->year(), day->month(), day->day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, column, &moment, dates);
            }
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, 0, lxw_col_t(std::max<qsizetype>(1, table.heads.size()) - 1));
}

void BM_XlsxLibxlsxwriter(benchmark::State &state)
{
    const QByteArray path = benchFile(QStringLiteral("reference.xlsx")).toUtf8();
    const KeywordExportTable &table = displayTable();
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(path.constData());
        lxw_format *dates = workbook_add_format(book);
        format_set_num_format(dates, "yyyy-mm-dd");
        writeSheet(book, table.keywords, dates);
        writeSheet(book, table.history, dates);
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed");
    }
}

// ---- (b) the CSV ZIP ----

void BM_CsvZipOurs(benchmark::State &state)
{
    const QString path = benchFile(QStringLiteral("ours.zip"));
    for (auto _ : state) {
        const QByteArray bytes = keywordExportBytes(exportData(), EExportFormat::csv, true, appClock().now());
        saveFileBytes(path, bytes);
    }
}

QByteArray streamedCsv(const SheetTable &table)
{
    QString text;
    QTextStream out(&text);
    out << QStringLiteral("\xFEFF");
    out << table.heads.join(QLatin1Char(',')) << "\r\n";
    for (const auto &cells : table.rows) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out << ',';
            out << delimitedCellText(cells[c], QLatin1Char(','));
        }
        out << "\r\n";
    }
    out.flush();
    return text.toUtf8();
}

void BM_CsvZipQTextStream(benchmark::State &state)
{
    const QString path = benchFile(QStringLiteral("reference.zip"));
    const KeywordExportTable &table = machineTable();
    for (auto _ : state) {
        archive::ZipArchive zip;
        for (const SheetTable *sheet : {&table.keywords, &table.history}) {
            const QByteArray bytes = streamedCsv(*sheet);
            zip.put(
                archive::ZipEntry::fromBytes((sheet->name + QStringLiteral(".csv")).toStdString(),
                                             archive::ByteBlock::owned(archive::ByteList(bytes.begin(), bytes.end()))));
        }
        const archive::ByteBlock written = archive::writeZipArchive(zip);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(written.data()), qint64(written.size()));
    }
}

// ---- (c) and (d) the backup ----

QString backupPath()
{
    return benchFile(QStringLiteral("ours.quorvel-backup"));
}

void BM_BackupOurs(benchmark::State &state)
{
    for (auto _ : state)
        saveBackupFile(database(), settingsToJson(defaultSettings()), backupPath(), appClock().now()).waitForFinished();
}

void BM_BackupSqliteCopy(benchmark::State &state)
{
    const QByteArray target = benchFile(QStringLiteral("copy.sqlite")).toUtf8();
    const QByteArray source = databasePath().toUtf8();
    for (auto _ : state) {
        sqlite3 *from = nullptr;
        sqlite3 *to = nullptr;
        sqlite3_open_v2(source.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(target.constData(), &to);
        sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        sqlite3_close(to);
        sqlite3_close(from);
    }
}

void BM_RestoreOurs(benchmark::State &state)
{
    if (!QFile::exists(backupPath()))
        saveBackupFile(database(), settingsToJson(defaultSettings()), backupPath(), appClock().now()).waitForFinished();
    const QString fresh = benchFile(QStringLiteral("restored.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(fresh);
        auto target = std::make_unique<LocalDatabase>(fresh);
        target->ensureDatabaseOpen().waitForFinished();
        state.ResumeTiming();
        auto reader = std::make_shared<BackupReader>(backupPath());
        restoreDatabaseRows(*target, [reader] { return reader->next(); }).waitForFinished();
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}

void BM_RestoreSqliteDump(benchmark::State &state)
{
    const QString dump = benchFile(QStringLiteral("dump.sql"));
    if (!QFile::exists(dump)) {
        QProcess shell;
        shell.setStandardOutputFile(dump);
        shell.start(QStringLiteral("sqlite3"), {databasePath(), QStringLiteral(".dump")});
        shell.waitForFinished(-1);
    }
    const QString fresh = benchFile(QStringLiteral("dumped.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(fresh);
        state.ResumeTiming();
        QProcess shell;
        shell.setStandardInputFile(dump);
        shell.start(QStringLiteral("sqlite3"), {fresh});
        shell.waitForFinished(-1);
        if (shell.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

// ---- (e) the import parse ----

QString importFile()
{
    static const QString path = [] {
        const QString made = benchFile(QStringLiteral("import-100000.csv"));
        QFile file(made);
        file.open(QIODevice::WriteOnly);
        file.write("\xEF\xBB\xBFkeyword,country,volume\r\n");
        for (int i = 0; i < 100000; ++i)
            file.write(QStringLiteral("\"phrase %1, with a comma\",%2,%3\r\n")
                           .arg(i)
                           .arg(i % 2 ? QStringLiteral("us") : QStringLiteral("Germany"))
                           .arg(i * 7 % 1000)
                           .toUtf8());
        return made;
    }();
    return path;
}

void BM_ImportParseOurs(benchmark::State &state)
{
    TrackedApp app;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    for (auto _ : state) {
        const KeywordImportPlan plan = planKeywordImport(parseKeywordFile(importFile()), app);
        benchmark::DoNotOptimize(plan.lines);
    }
}

void BM_ImportParsePythonCsv(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, sys\nrows = list(csv.reader(open(sys.argv[1], newline='', "
                                     "encoding='utf-8-sig')))\nassert len(rows) == 100001"),
                      importFile()});
        python.waitForFinished(-1);
        if (python.exitCode() != 0)
            state.SkipWithError("python3 failed");
    }
}

BENCHMARK(BM_XlsxOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxLibxlsxwriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvZipOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvZipQTextStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupSqliteCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSqliteDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportParseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportParsePythonCsv)->Unit(benchmark::kMillisecond);

// ---- (f) the chosen listing drafts ----

// 40 App Store localizations, each its own country and a variant with a long description.
const ChosenExportPlan &draftPlan()
{
    static const ChosenExportPlan plan = [] {
        ChosenExportPlan made;
        made.store = EStore::appStore;
        const QString description = QString(4000, QLatin1Char('d'));
        for (int i = 0; i < 40; ++i) {
            DraftVariant v;
            v.id = QStringLiteral("v%1").arg(i);
            v.name = QStringLiteral("Heavy Habit %1").arg(i);
            v.subtitle = QStringLiteral("Daily streaks and goals");
            v.keywords = QStringLiteral("habit,streak,goal,tracker,daily,routine");
            v.description = description;
            const QString market = QStringLiteral("m%1").arg(i);
            made.groups.push_back({EStore::appStore, QStringLiteral("loc-%1").arg(i), {{{market}, v}}});
            made.readyItems.push_back({market, v, ListingCoverage{}, {}});
        }
        return made;
    }();
    return plan;
}

const std::vector<ExportPair> &draftPairs()
{
    static const std::vector<ExportPair> pairs = resolveExportPicks(draftPlan().groups, {});
    return pairs;
}

QString draftFolder()
{
    const QString folder = benchFile(QStringLiteral("metadata"));
    QDir().mkpath(folder);
    return folder;
}

void BM_DraftFoldersOurs(benchmark::State &state)
{
    const QString folder = draftFolder();
    for (auto _ : state)
        writeTextFilesBelow(folder, metadataFolderFiles(EStore::appStore, draftPairs()));
}

void BM_DraftFoldersQSaveFile(benchmark::State &state)
{
    const QString folder = draftFolder();
    const std::vector<TextFile> files = metadataFolderFiles(EStore::appStore, draftPairs());
    for (auto _ : state) {
        for (const TextFile &file : files) {
            const QString path = folder + QLatin1Char('/') + file.relativePath;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile saved(path);
            saved.open(QIODevice::WriteOnly);
            saved.write(file.text.toUtf8());
            saved.commit();
        }
    }
}

void BM_DraftTableOurs(benchmark::State &state)
{
    const QString path = benchFile(QStringLiteral("drafts-ours.xlsx"));
    for (auto _ : state) {
        const SheetTable table = draftExportTable(draftPlan(), draftPairs(), ExportTableForm::workbook);
        saveFileBytes(path, xlsxWorkbookBytes({table}));
    }
}

void BM_DraftTableWriter(benchmark::State &state)
{
    const QString path = benchFile(QStringLiteral("drafts-writer.xlsx"));
    const SheetTable table = draftExportTable(draftPlan(), draftPairs(), ExportTableForm::workbook);
    for (auto _ : state)
        saveFileBytes(path, xlsxWorkbookBytes({table}));
}

BENCHMARK(BM_DraftFoldersOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftFoldersQSaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftTableOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftTableWriter)->Unit(benchmark::kMillisecond);

// The heap the drafts' folder files and table hold beside what they write.
void printDraftsHeap()
{
    size_t before = bench::heapInUse();
    const std::vector<TextFile> files = metadataFolderFiles(EStore::appStore, draftPairs());
    size_t after = bench::heapInUse();
    qint64 written = 0;
    for (const TextFile &file : files)
        written += file.text.toUtf8().size();
    std::printf("Drafts folders: %lld bytes of files; heap growth %lld bytes (%.2fx the files)\n",
                static_cast<long long>(written), static_cast<long long>(after - before),
                double(after - before) / double(written));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
    const SheetTable table = draftExportTable(draftPlan(), draftPairs(), ExportTableForm::workbook);
    qint64 cells = 0; // the workbook is deflated: its cells' text is what it holds open
    for (const auto &row : table.rows) {
        for (const SheetValue &value : row) {
            if (const auto *text = std::get_if<QString>(&value))
                cells += text->toUtf8().size();
        }
    }
    // glibc's per-thread cache keeps the small blocks a first write frees, and mallinfo2
    // counts them as in use (GLIBC_TUNABLES=glibc.malloc.tcache_count=0 shows the heap
    // without it): one write first, so that the figure is what a write holds on to.
    benchmark::DoNotOptimize(xlsxWorkbookBytes({table}));
    before = bench::heapInUse();
    const QByteArray bytes = xlsxWorkbookBytes({table});
    after = bench::heapInUse();
    std::printf("Drafts table: %lld bytes (%lld bytes of cell text); heap growth %lld bytes (%.2fx the workbook, "
                "%.2fx its text)\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(cells),
                static_cast<long long>(after - before), double(after - before) / double(bytes.size()),
                double(after - before) / double(cells));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

// The heap the workbook export holds at its end beside the workbook's size.
void printExportHeap()
{
    const size_t before = bench::heapInUse();
    const QByteArray bytes = keywordExportBytes(exportData(), EExportFormat::xlsx, true, appClock().now());
    const size_t after = bench::heapInUse();
    std::printf("Workbook export: %lld bytes; heap growth %lld bytes (%.2fx the workbook)\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(after - before),
                double(after - before) / double(bytes.size()));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

// The peak resident growth of an import's read and plan, beside a plain read of the file.
void printImportPeak()
{
    const double size = double(QFileInfo(importFile()).size());
    double plain = 0;
    {
        const test::PeakMemoryProbe probe;
        QFile file(importFile());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        plain = double(probe.growthKiB()) * 1024 / size;
    }
    double ours = 0;
    {
        TrackedApp app;
        app.markets = {QStringLiteral("us"), QStringLiteral("de")};
        const test::PeakMemoryProbe probe;
        const KeywordImportPlan plan = planKeywordImport(parseKeywordFile(importFile()), app);
        ours = double(probe.growthKiB()) * 1024 / size;
    }
    std::printf("Import of a %.1f MB file: peak growth %.2fx the file; a plain read %.2fx (%.2f times it)\n",
                size / 1e6, ours, plain, ours / plain);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    sizes.phrases = 150;
    bench::takeHeavyUserSizeOptions(argc, argv, sizes);
    // Inputs are made before any timing starts.
    std::printf("Heavy user: %d phrases x %lld markets x %d days; %zu keywords\n", sizes.phrases,
                static_cast<long long>(sizes.markets.size()), sizes.days, exportData().entries.size());
    displayTable();
    machineTable();
    importFile();
    printExportHeap();
    printImportPeak();
    printDraftsHeap();
    const int code = bench::runPairs(
        argc, argv,
        {
            {"workbook export", "BM_XlsxOurs", "BM_XlsxLibxlsxwriter", bench::Ratio::Time},
            {"CSV ZIP export", "BM_CsvZipOurs", "BM_CsvZipQTextStream", bench::Ratio::Time},
            {"backup save", "BM_BackupOurs", "BM_BackupSqliteCopy", bench::Ratio::Time},
            {"restore", "BM_RestoreOurs", "BM_RestoreSqliteDump", bench::Ratio::Time},
            {"import parse, 100,000 lines", "BM_ImportParseOurs", "BM_ImportParsePythonCsv", bench::Ratio::Time},
            {"drafts as metadata folders", "BM_DraftFoldersOurs", "BM_DraftFoldersQSaveFile", bench::Ratio::Time},
            {"drafts table", "BM_DraftTableOurs", "BM_DraftTableWriter", bench::Ratio::Time},
        });
    removeRunFiles();
    return code;
}
