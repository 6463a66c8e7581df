// Zstandard decode and encode throughput of ours beside libzstd on the same inputs,
// with the compressed sizes at levels 1 and 3.
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"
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

Bytes referenceFrame(int level)
{
    const Bytes &d = corpus();
    Bytes out(ZSTD_compressBound(d.size()));
    out.resize(ZSTD_compress(out.data(), out.size(), d.data(), d.size(), level));
    return out;
}

int64_t ourFrameSize(int level)
{
    const Bytes &d = corpus();
    archive::ByteInput in(archive::ByteSpan(d.data(), d.size()));
    archive::ByteOutput out;
    zstd::zstdCompress(in, out, level);
    return out.length();
}

std::map<std::string, double> sizes;

void BM_DecodeOurs(benchmark::State &state)
{
    const Bytes frame = referenceFrame(int(state.range(0)));
    archive::ByteOutput out(int64_t(corpus().size()) + 64); // reused, as the reference's buffer is
    for (auto _ : state) {
        out.clear();
        archive::ByteInput in(archive::ByteSpan(frame.data(), frame.size()));
        zstd::runZstdDecoding(zstd::ZstdDecoderSettings{}, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_DecodeLibzstd(benchmark::State &state)
{
    const Bytes frame = referenceFrame(int(state.range(0)));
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

// Collects the times of each run to print ours beside libzstd at the end.
class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %12s %8s\n", "pair", "ours ms", "libzstd ms", "speed");
        for (const char *op : {"Decode", "Encode"}) {
            for (int level : {1, 3, 19}) {
                const std::string ours = "BM_" + std::string(op) + "Ours/" + std::to_string(level);
                const std::string ref = "BM_" + std::string(op) + "Libzstd/" + std::to_string(level);
                if (!m_times.count(ours) || !m_times.count(ref))
                    continue;
                std::printf("%-24s %12.1f %12.1f %7.2fx\n",
                            (std::string(op) + " level " + std::to_string(level)).c_str(), m_times[ours], m_times[ref],
                            m_times[ref] / m_times[ours]);
            }
        }
        for (int level : {1, 3}) {
            const std::string o = "ours " + std::to_string(level), l = "libzstd " + std::to_string(level);
            if (sizes.count(o) && sizes.count(l))
                std::printf("size level %d: ours %.0f, libzstd %.0f (%+.2f %%)\n", level, sizes[o], sizes[l],
                            100.0 * (sizes[o] - sizes[l]) / sizes[l]);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
