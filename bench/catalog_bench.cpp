// The module catalog's figures. The list: a search answer of 100 repositories read and
// shown in the painted list, beside a QListView over a QStandardItemModel of the same rows
// (each round reads the answer's JSON, makes the rows and renders the first screen).
// Unpacking: a 5 MB module archive (1 MB of script text,
// the rest binary data that does not compress) read from its file and unpacked into a
// ".part" folder as the installer's worker does it, beside `unzip -q` of the same file
// in the same run; and the heap's growth during the unpacking (mallinfo2 with its mmap-served blocks, sampled).
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/catalog_use_cases.h"
#include "app/sources/catalog/github_answers.h"
#include "app/ui/catalog/catalog_list.h"
#include "app/ui/catalog/catalog_rows.h"
#include "app/ui/core/app_fonts.h"
#include "app/files/archive/zip_writer.h"
#include "app/sources/catalog/install/module_install.h"
#include "app/ui/core/app_style.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quorvel;

// Made on first use and removed at exit. The archive and the three .part folders all live in it.
QTemporaryDir &workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString archivePath()
{
    return workFolder().filePath(QStringLiteral("module.zip"));
}

// Script-like lines of words, and bytes that do not compress, in a version's layout.
void writeModuleArchive()
{
    // The fixed seed gives the same archive in every run, so figures of different runs can be
    // compared.
    QRandomGenerator random(40);
    const char *words[] = {"local", "function", "return", "request", "market", "store", "answer", "cards",
                           "if",    "then",     "end",    "for",     "in",     "pairs", "fetch",  "json"};
    archive::ZipArchive zip;
    zip.put(archive::ZipEntry::directory("owner-module-1a2b/"));
    for (int file = 0; file < 40; ++file) {
        std::string text;
        // Each file stops with the first line that takes it to 25,000 bytes, so the 40 files hold
        // a little over 1 MB of text. Each line has eight words and a number.
        while (text.size() < 25'000) {
            for (int word = 0; word < 8; ++word) {
                text += words[random.bounded(16)];
                text += ' ';
            }
            text += std::to_string(random.bounded(100000)) + "\n";
        }
        zip.put(archive::ZipEntry::fromBytes("owner-module-1a2b/lib/part" + std::to_string(file) + ".ht",
                                             archive::ByteBlock::owned(archive::ByteList(text.begin(), text.end()))));
    }
    for (int file = 0; file < 4; ++file) {
        // Four blocks of 1,180,000 random bytes make 4.72 MB that stays about that size in the
        // archive; the compressed text adds the rest.
        archive::ByteList bytes(1'180'000);
        for (auto &byte : bytes)
            byte = archive::Byte(random.bounded(256));
        zip.put(archive::ZipEntry::fromBytes("owner-module-1a2b/data/blob" + std::to_string(file) + ".bin",
                                             archive::ByteBlock::owned(std::move(bytes))));
    }
    const archive::ByteBlock written = archive::writeZipArchive(zip);
    // The file is closed when the function returns, so its bytes are all written before
    // readArchive or unzip opens it.
    QFile out(archivePath());
    out.open(QIODevice::WriteOnly);
    out.write(reinterpret_cast<const char *>(written.data()), written.size());
}

QByteArray readArchive()
{
    QFile in(archivePath());
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

void BM_UnpackModuleOurs(benchmark::State &state)
{
    const QString part = workFolder().filePath(QStringLiteral("ours.part"));
    for (auto _ : state) {
        // The archive is read from its file inside the timed part, because unzip has to read it
        // there too.
        const UnpackedVersion unpacked =
            unpackModuleVersion(readArchive(), part, std::nullopt, std::make_shared<std::atomic_bool>(false));
        if (!unpacked.error.isEmpty())
            state.SkipWithError(unpacked.error.toStdString().c_str());
        benchmark::DoNotOptimize(unpacked.files.size());
        // Removing the folder is left out of the time, and each round starts without files from
        // the one before.
        state.PauseTiming();
        QDir(part).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_UnpackModuleUnzip(benchmark::State &state)
{
    const QString part = workFolder().filePath(QStringLiteral("unzip.part"));
    for (auto _ : state) {
        QProcess unzip;
        // The -o option makes unzip overwrite without asking, so it can't stop at a question
        // nobody answers. Starting the process is part of this side's time.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), QStringLiteral("-o"), archivePath(), QStringLiteral("-d"), part});
        // With -1 the wait has no time limit. It also returns false when the program could not be
        // started, so a machine without unzip reports an error instead of a very short time.
        if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0)
            state.SkipWithError("unzip failed");
        state.PauseTiming();
        QDir(part).removeRecursively();
        state.ResumeTiming();
    }
}

// No iteration count is set here, so the library repeats each one until its time is long enough to
// measure.
BENCHMARK(BM_UnpackModuleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModuleUnzip)->Unit(benchmark::kMillisecond);

// The heap in use, sampled every half millisecond while one unpacking runs, above what
// it was before; the archive's bytes are read before the first sample.
void printUnpackHeapGrowth()
{
    const QByteArray bytes = readArchive();
    const QString part = workFolder().filePath(QStringLiteral("heap.part"));
    // Hands free heap memory back to the system before the starting figure is taken.
    malloc_trim(0);
    const std::size_t before = bench::heapInUse();
    std::atomic_bool running{true};
    // Starts at the figure from before and is only ever replaced by a larger one, so the unsigned
    // subtraction below can't wrap round.
    std::atomic<std::size_t> peak{before};
    // The sampler runs beside the unpacking because the heap can rise and fall again before the
    // call returns. A rise shorter than the half millisecond between two samples can go unseen.
    std::thread sampler([&] {
        while (running) {
            const std::size_t now = bench::heapInUse();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    {
        const UnpackedVersion unpacked =
            unpackModuleVersion(bytes, part, std::nullopt, std::make_shared<std::atomic_bool>(false));
        // Taken while the result is still alive, so the memory it holds is counted even if no
        // sample fell in that moment.
        const std::size_t held = bench::heapInUse();
        if (held > peak)
            peak = held;
        benchmark::DoNotOptimize(unpacked.files.size());
    }
    // Must come before join(), since the sampler loops for as long as this is true.
    running = false;
    sampler.join();
    QDir(part).removeRecursively();
    const double growth = double(peak - before);
    // An archive of 5,000,000 bytes and a growth of 10,000,000 would print 2.00x.
    std::printf("module unpacking: archive %lld bytes, heap growth during it %.0f bytes (%.2fx the archive, goal "
                "under 3x)\n",
                static_cast<long long>(bytes.size()), growth, growth / double(bytes.size()));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

std::vector<bench::Pair> unpackPairs()
{
    return {
        {"5 MB module archive to a .part folder", "BM_UnpackModuleOurs", "BM_UnpackModuleUnzip", bench::Ratio::Time}};
}

} // namespace

namespace {

using namespace quorvel;

// Both lists get this size, so both paint a first screen of the same area.
constexpr QSize listSize(340, 560);

// A search page as GitHub answers it: 100 repositories with their owners, descriptions,
// languages and licences.
const std::string &searchAnswer()
{
    // Built once and kept as text: the rounds pay for parsing the answer, but not for making it,
    // apart from the very first call.
    static const std::string answer = [] {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        // For i = 10 this gives id 1010, full name owner3/module-10, Python and 30 stars. Seven
        // owners share the hundred repositories, and every third one, starting with the first, is
        // JavaScript.
        for (int i = 0; i < 100; ++i) {
            const std::string name = "module-" + std::to_string(i);
            items.push_back({{"id", 1000 + i},
                             {"name", name},
                             {"full_name", "owner" + std::to_string(i % 7) + "/" + name},
                             {"owner", {{"login", "owner" + std::to_string(i % 7)}}},
                             {"html_url", "https://github.com/owner/" + name},
                             {"description",
                              "Reads the search results and cards of a store, number " + std::to_string(i) +
                                  ", with <b>markup</b> & more words"},
                             {"default_branch", "main"},
                             {"language", i % 3 ? "Python" : "JavaScript"},
                             {"license", {{"spdx_id", "MIT"}}},
                             {"topics", {"quorvel-module"}},
                             {"stargazers_count", i * 3},
                             {"pushed_at", "2026-11-20T10:00:00Z"}});
        }
        return nlohmann::ordered_json{{"total_count", 100}, {"items", items}}.dump();
    }();
    return answer;
}

// Both benchmarks call this in each round, so reading the JSON costs them the same and the
// difference comes from the lists.
std::vector<ModuleEntry> entriesOfAnswer(const AppSettings &settings)
{
    const SearchAnswer answer = searchAnswerFromJson(nlohmann::ordered_json::parse(searchAnswer()));
    std::vector<ModuleEntry> entries;
    entries.reserve(answer.repos.size());
    for (const CatalogRepo &repo : answer.repos)
        entries.push_back(entryOfRepo(repo, settings));
    return entries;
}

AppSettings someTrust()
{
    AppSettings settings;
    // The ids follow searchAnswer's 1000 + i for every tenth repository: 1000, 1010 and so on to
    // 1090, ten of the hundred.
    for (int i = 0; i < 100; i += 10)
        settings.trustedRepos.push_back({1000 + i, QStringLiteral("owner/module-%1").arg(i)});
    return settings;
}

void BM_Ours_SearchToList(benchmark::State &state)
{
    const AppSettings settings = someTrust();
    // The list and the image are made once; only reading, filling and painting are repeated.
    CatalogList list({"trusted", "installed", "new version"});
    list.resize(listSize);
    QImage image(listSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::vector<CatalogListRow> rows;
        for (const ModuleEntry &entry : entriesOfAnswer(settings))
            rows.push_back(catalogRowOf(entry, settings, {}));
        list.setRows(std::move(rows));
        // Clears the last round's picture, as the image has an alpha channel and painting over it
        // would mix with the old pixels.
        image.fill(Qt::transparent);
        // render() paints at once into the image, without a visible window or a wait for a paint
        // event.
        list.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Reference_SearchToListView(benchmark::State &state)
{
    const AppSettings settings = someTrust();
    QListView view;
    view.resize(listSize);
    QImage image(listSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new model for each round matches setRows on the other side, which also receives a
        // complete new list.
        auto *model = new QStandardItemModel(&view);
        for (const ModuleEntry &entry : entriesOfAnswer(settings)) {
            // The same three lines and marks as one item's text.
            const CatalogListRow row = catalogRowOf(entry, settings, {});
            QString text = row.name;
            if (row.trusted)
                text += QStringLiteral("  [trusted]");
            // The model takes ownership of the item when it is appended below.
            auto *item = new QStandardItem(text + QLatin1Char('\n') + row.description + QLatin1Char('\n') + row.detail);
            item->setEditable(false);
            model->appendRow(item);
        }
        // setModel() doesn't delete the model it replaces, so it is done here, or a hundred items
        // would pile up each round. The first round has no previous model, and the parent check
        // limits the deletion to models made in this loop.
        QAbstractItemModel *previous = view.model();
        view.setModel(model);
        if (previous && previous->parent() == &view)
            delete previous;
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_Ours_SearchToList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_SearchToListView)->Unit(benchmark::kMillisecond);

// The names must be those of the registered functions, or the pair is left out of the table.
std::vector<bench::Pair> searchListPairs()
{
    return {
        {"100 repositories to the list", "BM_Ours_SearchToList", "BM_Reference_SearchToListView", bench::Ratio::Time}};
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt chooses its platform;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    // The archive has to exist before the heap measurement and the unpacking benchmarks, which all
    // read it.
    writeModuleArchive();
    // Measured outside the benchmarks, so the sampling thread doesn't disturb their times.
    printUnpackHeapGrowth();
    std::vector<char *> args(argv, argv + argc);
    // Nine repetitions instead of the five that runPairs would add; it finds this flag in the list
    // and leaves it alone. The string must outlive args, which points into it.
    std::string repetitions = "--benchmark_repetitions=9";
    bool given = false;
    // rfind with position 0 tests only the beginning, so a value given on the command line is
    // recognised and wins.
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(repetitions.data());
    std::vector<bench::Pair> pairs = searchListPairs();
    for (const bench::Pair &pair : unpackPairs())
        pairs.push_back(pair);
    // The list has no closing null pointer here: runPairs copies it by its count and adds its own.
    return bench::runPairs(int(args.size()), args.data(), pairs);
}
