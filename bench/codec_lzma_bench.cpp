// XZ/LZMA2 and LZMA decode throughput of ours beside liblzma on the same streams, at preset 2
// and at preset 6 (the tools' default).
#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/lzma/lzma_decoder.h"
#include "app/files/codecs/xz/xz_decoder.h"
#include "bench/codec_bench_corpus.h"

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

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

// The corpus as an XZ stream of liblzma at the preset (x86 filter optional).
const Bytes &xzStream(bool x86, uint32_t preset)
{
    // Keyed by filter and preset, so each combination is compressed once. Map nodes do not move
    // when others are added, so references returned earlier stay valid.
    static std::map<std::pair<bool, uint32_t>, Bytes> streams;
    auto it = streams.find({x86, preset});
    if (it != streams.end())
        return it->second;
    lzma_options_lzma options;
    lzma_lzma_preset(&options, preset);
    // Room for the longest chain: x86, LZMA2 and the end mark. The order matters, since LZMA2 has
    // to be the last real filter and liblzma reads the array up to LZMA_VLI_UNKNOWN. The chain
    // only points at the options, which must live until the encode call returns.
    lzma_filter filters[3];
    int f = 0;
    if (x86)
        filters[f++] = {LZMA_FILTER_X86, nullptr};
    filters[f++] = {LZMA_FILTER_LZMA2, &options};
    filters[f] = {LZMA_VLI_UNKNOWN, nullptr};
    // The worst-case size for incompressible input; the resize below drops what was not used.
    Bytes out(lzma_stream_buffer_bound(corpus().size()));
    size_t pos = 0;
    if (lzma_stream_buffer_encode(filters, LZMA_CHECK_CRC64, nullptr, corpus().data(), corpus().size(), out.data(),
                                  &pos, out.size()) != LZMA_OK)
        std::fprintf(stderr, "liblzma could not compress the corpus\n");
    out.resize(pos);
    return streams[{x86, preset}] = out;
}

// Raw LZMA data (the form inside zip entries) of liblzma at the preset.
const Bytes &lzmaRaw(uint32_t preset)
{
    static std::map<uint32_t, Bytes> streams;
    auto it = streams.find(preset);
    if (it != streams.end())
        return it->second;
    // Raw data carries no header, so the filter, its properties and the dictionary size are not
    // stored with it. Both LZMA decode benchmarks must set them again from the same preset.
    const Bytes raw = [preset] {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, preset);
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        Bytes out(lzma_stream_buffer_bound(corpus().size()));
        size_t pos = 0;
        if (lzma_raw_buffer_encode(filters, nullptr, corpus().data(), corpus().size(), out.data(), &pos, out.size()) !=
            LZMA_OK)
            std::fprintf(stderr, "liblzma could not compress the corpus\n");
        out.resize(pos);
        return out;
    }();
    return streams[preset] = raw;
}

void BM_XzDecodeOurs(benchmark::State &state)
{
    // The first argument switches the x86 filter, the second is the preset. Fetching the stream
    // here keeps a first-time compression outside the timed loop.
    const Bytes &stream = xzStream(state.range(0) != 0, uint32_t(state.range(1)));
    for (auto _ : state) {
        archive::ByteInput in(archive::ByteSpan(stream.data(), stream.size()));
        archive::ByteOutput out(int64_t(corpus().size()) + 64);
        codecs::decodeXz(codecs::XzDecoderOptions(), in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_XzDecodeLiblzma(benchmark::State &state)
{
    const Bytes &stream = xzStream(state.range(0) != 0, uint32_t(state.range(1)));
    // Allocated and zero-filled once, before the timing; every pass decodes over the same memory.
    Bytes out(corpus().size());
    for (auto _ : state) {
        // The largest value turns liblzma's memory limit off. The limit and both positions are
        // passed by pointer, and the call advances the positions, so each pass starts them from
        // zero.
        uint64_t memlimit = UINT64_MAX;
        size_t inPos = 0, outPos = 0;
        const lzma_ret rc = lzma_stream_buffer_decode(&memlimit, 0, nullptr, stream.data(), &inPos, stream.size(),
                                                      out.data(), &outPos, out.size());
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(outPos);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_LzmaDecodeOurs(benchmark::State &state)
{
    const auto preset = uint32_t(state.range(0));
    const Bytes &raw = lzmaRaw(preset);
    for (auto _ : state) {
        codecs::LzmaDecoder decoder;
        lzma_options_lzma options;
        lzma_lzma_preset(&options, preset);
        // The dictionary must be at least as large as the encoder's, or far matches could not be
        // resolved. The presets give 2 MiB at 2 and 8 MiB at 6, both well under the corpus size,
        // so the window wraps.
        decoder.setDictionarySize(options.dict_size);
        // 3, 0, 2 are the lc, lp and pb values liblzma's presets use. They must agree with what
        // lzmaRaw encoded with, because the stream does not state them.
        decoder.reset(3, 0, 2, true);
        archive::ByteOutput out(int64_t(corpus().size()) + 64);
        decoder.decode(raw.data(), raw.size(), int64_t(corpus().size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

void BM_LzmaDecodeLiblzma(benchmark::State &state)
{
    const auto preset = uint32_t(state.range(0));
    const Bytes &raw = lzmaRaw(preset);
    Bytes out(corpus().size());
    for (auto _ : state) {
        lzma_options_lzma options;
        lzma_lzma_preset(&options, preset);
        // Has to describe the same chain as the one in lzmaRaw; another preset here would not fit
        // the raw bytes.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        size_t inPos = 0, outPos = 0;
        const lzma_ret rc =
            lzma_raw_buffer_decode(filters, nullptr, raw.data(), &inPos, raw.size(), out.data(), &outPos, out.size());
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(outPos);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus().size()));
}

// (x86 filter, preset)
BENCHMARK(BM_XzDecodeOurs)->Args({0, 2})->Args({1, 2})->Args({0, 6})->Unit(benchmark::kMillisecond);
// Keeps the same argument sets as the line above, so that each of our runs has a counterpart on
// the same stream.
BENCHMARK(BM_XzDecodeLiblzma)->Args({0, 2})->Args({1, 2})->Args({0, 6})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDecodeOurs)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDecodeLiblzma)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The arguments are part of a benchmark's name: Args({1, 2}) registers "BM_XzDecodeOurs/1/2".
    // A new argument set therefore needs both registrations and a row here with matching names.
    return quorvel::bench::runPairs(argc, argv,
                                    {
                                        {"XZ decode, preset 2", "BM_XzDecodeOurs/0/2", "BM_XzDecodeLiblzma/0/2"},
                                        {"XZ x86 decode, preset 2", "BM_XzDecodeOurs/1/2", "BM_XzDecodeLiblzma/1/2"},
                                        {"XZ decode, preset 6", "BM_XzDecodeOurs/0/6", "BM_XzDecodeLiblzma/0/6"},
                                        {"LZMA decode, preset 2", "BM_LzmaDecodeOurs/2", "BM_LzmaDecodeLiblzma/2"},
                                        {"LZMA decode, preset 6", "BM_LzmaDecodeOurs/6", "BM_LzmaDecodeLiblzma/6"},
                                    });
}
