/*
 * Builds one block of bytes from a fixed seed on the first call and hands every caller a reference
 * to that same block, so each run of a build measures identical input.
 */
#pragma once

// The 64 MiB mix of text, JSON records and binary pieces the LZMA/XZ and bzip2
// benchmarks run on, so their figures compare with each other.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvel::bench {

inline const std::vector<uint8_t> &codecCorpus()
{
    static const std::vector<uint8_t> data = [] {
        std::mt19937 rng(12345);
        static const char *words[] = {"keyword", "store", "ranking", "the",      "of",  "app",    "search", "volume",
                                      "install", "rival", "title",   "subtitle", "and", "review", "score",  "market"};
        std::vector<uint8_t> out;
        const size_t total = size_t(64) << 20;
        out.reserve(total);
        // Pieces are 4,096 to 69,631 bytes long (4096 + 0..65535). The std::min cuts the last one,
        // so the block ends at exactly 67,108,864 bytes, even in the middle of a word or record.
        while (out.size() < total) {
            const int kind = int(rng() % 3);
            const size_t end = std::min(total, out.size() + 4096 + rng() % 65536);
            if (kind == 0) {
                while (out.size() < end) {
                    for (const char *c = words[rng() % 16]; *c && out.size() < end; ++c)
                        out.push_back(uint8_t(*c));
                    if (out.size() < end)
                        out.push_back(rng() % 9 == 0 ? '\n' : ' ');
                }
            } else if (kind == 1) {
                while (out.size() < end) {
                    const std::string rec = "{\"id\":" + std::to_string(rng() % 100000) + ",\"name\":\"" +
                        words[rng() % 16] + "\",\"rank\":" + std::to_string(rng() % 500) + "},\n";
                    for (char c : rec)
                        if (out.size() < end)
                            out.push_back(uint8_t(c));
                }
            } else {
                // A byte is zero in at least 40 of 64 draws, about 62 %; the rest take the low 8
                // bits of a second draw. That leaves short zero runs between noise.
                while (out.size() < end)
                    out.push_back(uint8_t(rng() % 64 < 40 ? 0 : rng()));
            }
        }
        return out;
    }();
    return data;
}

} // namespace quorvel::bench
