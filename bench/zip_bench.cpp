// The zip code's hot paths beside zlib on the same 64 MiB mix: CRC-32, inflating
// deflate data, writing a zip of deflate entries at level 1, and reading every
// entry of such a zip back. The reference does the same work with zlib alone.
#include "codec_bench_corpus.h"

#include "app/files/io/crc32.h"
#include "app/files/archive/deflate_codec.h"
#include "app/files/archive/zip_entry_content.h"
#include "app/files/archive/zip_reader.h"
#include "app/files/archive/zip_writer.h"

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace quorvel::archive;

namespace {

// A function-local static, so the corpus is copied into a ByteList on the first call and each
// later call gives the same storage. Spans cut from it therefore stay valid until the program
// ends.
const ByteList &corpus()
{
    static const ByteList data(quorvel::bench::codecCorpus().begin(), quorvel::bench::codecCorpus().end());
    return data;
}

// Compresses in one call, with no loop for more output, so the buffer must have room for the worst
// case from the start.
ByteList zlibRawDeflate(ByteSpan in, int level)
{
    z_stream s{};
    // Negative window bits ask zlib for bare deflate data without its own header and checksum, the
    // form a zip entry holds. zlibRawInflate has to use the same -15.
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so this comes after deflateInit2. With that much
    // room, Z_FINISH can end the stream in a single deflate call.
    ByteList out(deflateBound(&s, static_cast<uLong>(in.size())));
    s.next_in = const_cast<Bytef *>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The caller must know the inflated size beforehand and own at least `size` bytes at `out`, since
// nothing here grows the buffer.
void zlibRawInflate(ByteSpan in, Byte *out, std::size_t size)
{
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = const_cast<Bytef *>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out;
    s.avail_out = static_cast<uInt>(size);
    inflate(&s, Z_FINISH);
    inflateEnd(&s);
}

// Both inflate benchmarks decode this one stream made by zlib, so they differ in the decoder and
// not in the input.
const ByteList &deflated()
{
    static const ByteList data = zlibRawDeflate(corpus(), 6);
    return data;
}

// 64 entries of 1 MiB each.
ZipArchive memoryArchive()
{
    ZipArchive archive;
    const ByteList &all = corpus();
    for (int i = 0; i < 64; ++i) {
        // Part i starts at i MiB. The last, i = 63, starts at 66060288 and ends at 67108864, so
        // the corpus must hold at least 64 MiB.
        ZipEntry entry = ZipEntry::fromBytes("part" + std::to_string(i) + ".bin",
                                             ByteBlock::view(ByteSpan(all).subspan(std::size_t(i) << 20, 1u << 20)));
        // A fixed time keeps this field the same from run to run.
        entry.modificationTime = 1700000000;
        archive.put(entry);
    }
    return archive;
}

// Written once by our own writer; both read benchmarks start from these same bytes.
const ByteList &zipFile()
{
    static const ByteList data = [] {
        ZipArchive archive = memoryArchive();
        return writeZipArchive(archive).toList();
    }();
    return data;
}

// Call it after the timing loop, when the iteration count is complete. Callers pass the
// uncompressed size, even for inflating, so the rates of all pairs are in the same terms.
void bytesDone(benchmark::State &state, std::size_t n)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

// DoNotOptimize keeps the compiler from dropping a checksum that nobody reads.
void BM_Crc32Ours(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(updateCrc32(corpus()));
    bytesDone(state, corpus().size());
}

void BM_Crc32Zlib(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, corpus().data(), static_cast<uInt>(corpus().size())));
    bytesDone(state, corpus().size());
}

void BM_InflateOurs(benchmark::State &state)
{
    for (auto _ : state) {
        // The block is made and released inside the loop, so the cost of its memory is part of the
        // measured time.
        ByteBlock out = inflateBytes(deflated(), static_cast<std::int64_t>(corpus().size()));
        benchmark::DoNotOptimize(out.data());
    }
    bytesDone(state, corpus().size());
}

void BM_InflateZlib(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh buffer each time, as ours makes, and not zero-filled, as ours is not.
        std::unique_ptr<Byte[]> out(new Byte[corpus().size()]);
        zlibRawInflate(deflated(), out.get(), corpus().size());
        benchmark::DoNotOptimize(out.get());
    }
    bytesDone(state, corpus().size());
}

void BM_ZipWriteOurs(benchmark::State &state)
{
    // Made before the loop, so only the writing is timed.
    ZipArchive archive = memoryArchive();
    std::size_t size = 0;
    for (auto _ : state) {
        ByteBlock zip = writeZipArchive(archive);
        size = static_cast<std::size_t>(zip.size());
    }
    bytesDone(state, corpus().size());
    // Uncompressed size over zip size: a 32 MiB zip of the 64 MiB corpus would give 2.0.
    state.counters["ratio"] = double(corpus().size()) / double(size);
}

void BM_ZipWriteZlib(benchmark::State &state)
{
    std::size_t size = 0;
    for (auto _ : state) {
        // Starts again in each iteration; otherwise the ratio would shrink as iterations add up.
        // The sum covers deflate data alone, without the zip's headers and directory.
        size = 0;
        for (int i = 0; i < 64; ++i) {
            const ByteSpan part = ByteSpan(corpus()).subspan(std::size_t(i) << 20, 1u << 20);
            benchmark::DoNotOptimize(crc32(0, part.data(), static_cast<uInt>(part.size())));
            size += zlibRawDeflate(part, 1).size();
        }
    }
    bytesDone(state, corpus().size());
    state.counters["ratio"] = double(corpus().size()) / double(size);
}

void BM_ZipReadOurs(benchmark::State &state)
{
    for (auto _ : state) {
        ZipArchive archive = readZipArchive(zipFile());
        for (ZipEntry &entry : archive)
            benchmark::DoNotOptimize(entryContentBytes(entry)->data());
    }
    bytesDone(state, corpus().size());
}

// Our reader only finds the entries here, before the loop; the timed part is zlib's alone.
void BM_ZipReadZlib(benchmark::State &state)
{
    // The same entries inflated straight from their known offsets, and checked.
    ZipArchive archive = readZipArchive(zipFile());
    // The spans do not own their bytes, so `archive` stays in scope for as long as they are used.
    std::vector<std::pair<ByteSpan, std::uint32_t>> parts;
    for (ZipEntry &entry : archive)
        parts.emplace_back((*entry.readSource())->content->bytes(), *entry.crc32);
    for (auto _ : state) {
        for (const auto &[data, crc] : parts) {
            // Must match the entry size memoryArchive uses, as must the split in BM_ZipWriteZlib.
            std::unique_ptr<Byte[]> out(new Byte[1u << 20]);
            zlibRawInflate(data, out.get(), 1u << 20);
            benchmark::DoNotOptimize(crc32(0, out.get(), 1u << 20) == crc);
        }
    }
    bytesDone(state, corpus().size());
}

// Each benchmark is registered under its function's name, and main repeats those names as strings,
// so a rename has to be made in both places.
BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipWriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipWriteZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipReadZlib)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Inputs are made before any timing starts.
    corpus();
    // Without this call, the first inflate iteration would also pay for compressing the whole
    // corpus.
    deflated();
    zipFile();
    return quorvel::bench::runPairs(argc, argv,
                                    {
                                        {"CRC-32", "BM_Crc32Ours", "BM_Crc32Zlib"},
                                        {"inflate", "BM_InflateOurs", "BM_InflateZlib"},
                                        {"zip write", "BM_ZipWriteOurs", "BM_ZipWriteZlib"},
                                        {"zip read", "BM_ZipReadOurs", "BM_ZipReadZlib"},
                                    });
}
