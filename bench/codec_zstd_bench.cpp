// Zstandard decode and encode throughput of ours beside libzstd on the same inputs,
// with the compressed sizes at levels 1 and 3.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"
#include "bench/bench_reporter.h"
#include "bench/codec_bench_corpus.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quorvel;
using Bytes = std::vector<uint8_t>;

namespace {

// The 64 MiB mix the other codec benchmarks run on.
const Bytes &corpus()
{
    return quorvel::bench::codecCorpus();
}

// libzstd's frame at a level, with the content checksum on as the app's frames have it.
Bytes referenceFrame(int level)
{
    const Bytes &d = corpus();
    Bytes out(ZSTD_compressBound(d.size()));
    ZSTD_CCtx *context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    out.resize(ZSTD_compress2(context, out.data(), out.size(), d.data(), d.size()));
    ZSTD_freeCCtx(context);
    return out;
}

// The frames the decode pairs read, each compressed once before any timing (level 19 takes minutes).
const Bytes &decodeFrame(int level)
{
    static std::map<int, Bytes> frames;
    auto found = frames.find(level);
    if (found == frames.end())
        found = frames.emplace(level, referenceFrame(level)).first;
    return found->second;
}

int64_t ourFrameSize(int level)
{
    const Bytes &d = corpus();
    archive::ByteInput in(archive::ByteSpan(d.data(), d.size()));
    archive::ByteOutput out;
    codecs::zstdCompress(in, out, level);
    return out.length();
}

std::map<std::string, double> sizes;

void BM_DecodeOurs(benchmark::State &state)
{
    const Bytes &frame = decodeFrame(int(state.range(0)));
    archive::ByteOutput out(int64_t(corpus().size()) + 64); // reused, as the reference's buffer is
    // One decode before the timing: the output then has the room the decoder asks for
    // and its pages are mapped, as the reference's buffer's are once it is zero-filled.
    // Otherwise each repetition's first pass grows the output and takes its page faults.
    {
        archive::ByteInput in(archive::ByteSpan(frame.data(), frame.size()));
        codecs::runZstdDecoding(codecs::ZstdDecoderSettings{}, in, out);
    }
    for (auto _ : state) {
        out.clear();
        archive::ByteInput in(archive::ByteSpan(frame.data(), frame.size()));
        codecs::runZstdDecoding(codecs::ZstdDecoderSettings{}, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_DecodeLibzstd(benchmark::State &state)
{
    const Bytes &frame = decodeFrame(int(state.range(0)));
    Bytes out(corpus().size());
    for (auto _ : state) {
        const size_t n = ZSTD_decompress(out.data(), out.size(), frame.data(), frame.size());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_EncodeOurs(benchmark::State &state)
{
    const int level = int(state.range(0));
    size_t size = 0;
    for (auto _ : state)
        size = size_t(ourFrameSize(level));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
    state.counters["ratio"] = double(corpus().size()) / double(size);
    sizes["ours " + std::to_string(level)] = double(size);
}

void BM_EncodeLibzstd(benchmark::State &state)
{
    const int level = int(state.range(0));
    size_t size = 0;
    for (auto _ : state)
        size = referenceFrame(level).size();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
    state.counters["ratio"] = double(corpus().size()) / double(size);
    sizes["libzstd " + std::to_string(level)] = double(size);
}

BENCHMARK(BM_DecodeOurs)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibzstd)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibzstd)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    for (int level : {1, 3, 19})
        decodeFrame(level);
    const int code = quorvel::bench::runPairs(argc, argv,
                                              {
                                                  {"decode level 1", "BM_DecodeOurs/1", "BM_DecodeLibzstd/1"},
                                                  {"decode level 3", "BM_DecodeOurs/3", "BM_DecodeLibzstd/3"},
                                                  {"decode level 19", "BM_DecodeOurs/19", "BM_DecodeLibzstd/19"},
                                                  {"encode level 1", "BM_EncodeOurs/1", "BM_EncodeLibzstd/1"},
                                                  {"encode level 3", "BM_EncodeOurs/3", "BM_EncodeLibzstd/3"},
                                              });
    for (int level : {1, 3}) {
        const std::string o = "ours " + std::to_string(level), l = "libzstd " + std::to_string(level);
        if (sizes.count(o) && sizes.count(l))
            std::printf("size level %d: ours %.0f, libzstd %.0f (%+.2f %%)\n", level, sizes[o], sizes[l],
                        100.0 * (sizes[o] - sizes[l]) / sizes[l]);
    }
    return code;
}
