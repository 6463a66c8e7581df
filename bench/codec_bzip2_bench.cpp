// bzip2 decode throughput, and encode throughput and size, of ours beside
// libbz2 (level 9, work factor 30) on the same input.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/bzip2/bzip2_decoder.h"
#include "app/files/codecs/bzip2/bzip2_encoder.h"
#include "bench/codec_bench_corpus.h"

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace quorvel;
using Bytes = std::vector<uint8_t>;

namespace {

const Bytes &corpus()
{
    return bench::codecCorpus();
}

// Compresses the whole corpus in one call. It serves both as the timed body of BM_EncodeLibbz2 and
// as the source of the stream the decode benchmarks read.
Bytes referenceStream()
{
    const Bytes &d = corpus();
    // libbz2 promises that its output fits in the input size plus 1 % plus 600 bytes: here
    // 67,108,864 + 671,088 + 600 = 67,780,552.
    Bytes out(d.size() + d.size() / 100 + 600);
    // Goes in as the capacity of the buffer and comes back as the compressed length, which the
    // resize then trims to.
    unsigned int size = unsigned(out.size());
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char *>(out.data()), &size,
                             const_cast<char *>(reinterpret_cast<const char *>(d.data())), unsigned(d.size()), 9, 0,
                             30);
    out.resize(size);
    return out;
}

Bytes ourStream()
{
    archive::ByteInput in(archive::ByteSpan(corpus().data(), corpus().size()));
    archive::ByteOutput out;
    codecs::bzip2CompressInput(in, out);
    return out.toList();
}

// Compressed once and kept, so both decoders read the same bytes. The callers fetch it before
// their timed loops, which keeps the compression out of the figures.
const Bytes &streamOfLibbz2()
{
    static const Bytes s = referenceStream();
    return s;
}

// Compressed lengths left by the encode benchmarks under "ours" and "libbz2", for main to print
// after the run.
std::map<std::string, double> sizes;

void BM_DecodeOurs(benchmark::State &state)
{
    const Bytes &stream = streamOfLibbz2();
    for (auto _ : state) {
        // Decoder, input and output are made anew in each pass, so their setup counts in the time.
        codecs::Bzip2Decoder decoder;
        archive::ByteInput in(archive::ByteSpan(stream.data(), stream.size()));
        archive::ByteOutput out(int64_t(corpus().size()) + 64);
        benchmark::DoNotOptimize(codecs::decodeBzip2(decoder, in, out));
    }
    // Counts decoded bytes, not compressed ones, so the throughput does not depend on how small
    // the stream is.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_DecodeLibbz2(benchmark::State &state)
{
    const Bytes &stream = streamOfLibbz2();
    Bytes out(corpus().size());
    for (auto _ : state) {
        // Set again in each pass, because the call overwrites the capacity with the decoded
        // length.
        unsigned int size = unsigned(out.size());
        BZ2_bzBuffToBuffDecompress(reinterpret_cast<char *>(out.data()), &size,
                                   const_cast<char *>(reinterpret_cast<const char *>(stream.data())),
                                   unsigned(stream.size()), 0, 0);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_EncodeOurs(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state)
        size = ourStream().size();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
    // Original size over compressed size, so higher is better: 64 MiB packed into 16 MiB gives 4.
    state.counters["ratio"] = double(corpus().size()) / double(size);
    sizes["ours"] = double(size);
}

void BM_EncodeLibbz2(benchmark::State &state)
{
    size_t size = 0;
    for (auto _ : state)
        size = referenceStream().size();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
    state.counters["ratio"] = double(corpus().size()) / double(size);
    sizes["libbz2"] = double(size);
}

BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibbz2)->Unit(benchmark::kMillisecond);
// Two passes are fixed here, as each one compresses the full 64 MiB.
BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EncodeLibbz2)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    const int code = quorvel::bench::runPairs(argc, argv,
                                              {
                                                  {"decode", "BM_DecodeOurs", "BM_DecodeLibbz2"},
                                                  {"encode", "BM_EncodeOurs", "BM_EncodeLibbz2"},
                                              });
    // A name filter can leave out an encode benchmark. Looking with count() first avoids
    // operator[] adding a zero entry and the division by it. Sizes of 101 and 100 would print
    // +1.00 %.
    if (sizes.count("ours") && sizes.count("libbz2"))
        std::printf("size: ours %.0f, libbz2 %.0f (%+.2f %%)\n", sizes["ours"], sizes["libbz2"],
                    100.0 * (sizes["ours"] - sizes["libbz2"]) / sizes["libbz2"]);
    return code;
}
