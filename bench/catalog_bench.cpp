// The module catalog's figures. Unpacking: a 5 MB module archive (1 MB of script text,
// the rest binary data that does not compress) read from its file and unpacked into a
// ".part" folder as the installer's worker does it, beside `unzip -q` of the same file
// in the same run; and the heap's growth during the unpacking (mallinfo2, sampled).
#include "bench/bench_reporter.h"

#include "app/files/archive/zip_writer.h"
#include "app/sources/catalog/install/module_install.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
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
    QRandomGenerator random(40);
    const char *words[] = {"local", "function", "return", "request", "market", "store", "answer", "cards",
                           "if",    "then",     "end",    "for",     "in",     "pairs", "fetch",  "json"};
    archive::ZipArchive zip;
    zip.put(archive::ZipEntry::directory("owner-module-1a2b/"));
    for (int file = 0; file < 40; ++file) {
        std::string text;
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
        archive::ByteList bytes(1'180'000);
        for (auto &byte : bytes)
            byte = archive::Byte(random.bounded(256));
        zip.put(archive::ZipEntry::fromBytes("owner-module-1a2b/data/blob" + std::to_string(file) + ".bin",
                                             archive::ByteBlock::owned(std::move(bytes))));
    }
    const archive::ByteBlock written = archive::writeZipArchive(zip);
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
        const UnpackedVersion unpacked =
            unpackModuleVersion(readArchive(), part, std::nullopt, std::make_shared<std::atomic_bool>(false));
        if (!unpacked.error.isEmpty())
            state.SkipWithError(unpacked.error.toStdString().c_str());
        benchmark::DoNotOptimize(unpacked.files.size());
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
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), QStringLiteral("-o"), archivePath(), QStringLiteral("-d"), part});
        if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0)
            state.SkipWithError("unzip failed");
        state.PauseTiming();
        QDir(part).removeRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_UnpackModuleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackModuleUnzip)->Unit(benchmark::kMillisecond);

// The heap in use, sampled every half millisecond while one unpacking runs, above what
// it was before; the archive's bytes are read before the first sample.
void printUnpackHeapGrowth()
{
    const QByteArray bytes = readArchive();
    const QString part = workFolder().filePath(QStringLiteral("heap.part"));
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    std::atomic_bool running{true};
    std::atomic<std::size_t> peak{before};
    std::thread sampler([&] {
        while (running) {
            const std::size_t now = mallinfo2().uordblks;
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    {
        const UnpackedVersion unpacked =
            unpackModuleVersion(bytes, part, std::nullopt, std::make_shared<std::atomic_bool>(false));
        const std::size_t held = mallinfo2().uordblks;
        if (held > peak)
            peak = held;
        benchmark::DoNotOptimize(unpacked.files.size());
    }
    running = false;
    sampler.join();
    QDir(part).removeRecursively();
    const double growth = double(peak - before);
    std::printf("module unpacking: archive %lld bytes, heap growth during it %.0f bytes (%.2fx the archive, goal "
                "under 3x)\n",
                static_cast<long long>(bytes.size()), growth, growth / double(bytes.size()));
}

std::vector<bench::Pair> unpackPairs()
{
    return {
        {"5 MB module archive to a .part folder", "BM_UnpackModuleOurs", "BM_UnpackModuleUnzip", bench::Ratio::Time}};
}

} // namespace

int main(int argc, char **argv)
{
    writeModuleArchive();
    printUnpackHeapGrowth();
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(repetitions.data());
    std::vector<bench::Pair> pairs = unpackPairs();
    return bench::runPairs(int(args.size()), args.data(), pairs);
}
