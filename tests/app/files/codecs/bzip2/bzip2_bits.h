/*
 * Turns a BlockRecipe into a complete bzip2 stream holding a single block, including streams a
 * decoder has to reject. handMadeStream first works out what a decoder should give back and takes
 * the CRC of that, then sorts the block, codes it as move-to-front symbols and writes each field
 * through a BitSink. Recipe values replace the computed ones only as the fields are written, so
 * one field can be wrong while the rest stay consistent. Sorting compares whole rotations, which
 * suits small blocks only.
 */
#pragma once

// Writes small bzip2 streams field by field, so tests can set each field of a
// block (table count, selectors, code lengths, origin, runs) on its own.

#include "app/files/codecs/bzip2/bzip2_crc.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace quorvel::codecs::test {

struct BitSink
{
    std::vector<uint8_t> bytes;
    uint32_t current = 0;
    int used = 0;

    // Writes the low n bits of the value, highest first, as bzip2 packs them; n may be at most 32.
    // A byte is stored as soon as eight bits have gathered.
    void put(int n, uint32_t value)
    {
        for (int i = n - 1; i >= 0; --i) {
            current = (current << 1) | ((value >> i) & 1);
            if (++used == 8) {
                bytes.push_back(uint8_t(current));
                current = 0;
                used = 0;
            }
        }
    }
    std::vector<uint8_t> finish()
    {
        // Left-over bits move to the top of the last byte and zeros fill the rest: 101 becomes
        // 10100000.
        if (used > 0)
            bytes.push_back(uint8_t(current << (8 - used)));
        // With the count cleared, a second call adds no further padding byte.
        used = 0;
        return bytes;
    }
};

struct BlockRecipe
{
    std::vector<uint8_t> bytes{'a'}; // the block as the sort sees it
    int tables = 2;
    int selectors = -1; // -1: as many as the symbols need
    // -1 gives table 0 the same start length as the others; from 0 upwards it is written as it
    // stands and the steps below take effect.
    int startLength = -1;
    std::vector<int> firstSymbolSteps; // +1 / -1 steps of table 0, symbol 0
    int origin = -1;
    std::vector<int> runSymbols; // replaces the coded symbols (end of block added)
    bool randomised = false;
    // XORed into the CRC of the block but not into that of the stream.
    uint32_t crcFlip = 0;
};

inline std::vector<uint8_t> handMadeStream(const BlockRecipe &recipe)
{
    // The first two lengths of the format's randomisation table, enough for randomised blocks of
    // up to 619 + 720 = 1339 bytes.
    static const int16_t firstRandomNumbers[2] = {619, 720};
    const std::vector<uint8_t> &block = recipe.bytes;
    const size_t n = block.size();

    // What the decoder gives back: randomisation undone, then the runs.
    std::vector<uint8_t> chain = block;
    if (recipe.randomised) {
        int left = 0, index = 0;
        for (auto &b : chain) {
            if (left == 0)
                left = firstRandomNumbers[std::min(index++, 1)];
            --left;
            if (left == 1)
                b ^= 1;
        }
    }
    std::vector<uint8_t> decoded;
    for (size_t i = 0; i < chain.size(); ++i) {
        decoded.push_back(chain[i]);
        const size_t k = decoded.size();
        // Four equal bytes are followed by a count of further copies: a a a a 255 gives 4 + 255 =
        // 259 bytes. The count itself is skipped. Four equal bytes at the very end have no count
        // and stay as they are.
        if (k >= 4 && i >= 3 && chain[i] == chain[i - 1] && chain[i] == chain[i - 2] && chain[i] == chain[i - 3] &&
            i + 1 < chain.size()) {
            decoded.insert(decoded.end(), chain[i + 1], chain[i]);
            ++i;
        }
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : decoded)
        crc = updateBzip2Crc(crc, b);
    crc = ~crc;

    // Block sort by plain comparison of rotations.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Rotations that are equal all through, as in a block of one repeated byte, may come in either
    // order; the last column is the same.
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (size_t k = 0; k < n; ++k) {
            const uint8_t a = block[(x + k) % n], b = block[(y + k) % n];
            if (a != b)
                return a < b;
        }
        return false;
    });
    size_t origin = 0;
    std::vector<uint8_t> last(n);
    for (size_t i = 0; i < n; ++i) {
        // The origin is the row of the unrotated block, from which a decoder finds its starting
        // point.
        if (order[i] == 0)
            origin = i;
        last[i] = block[(order[i] + n - 1) % n];
    }

    bool inUse[256] = {};
    for (uint8_t b : block)
        inUse[b] = true;
    std::vector<uint8_t> used;
    for (int i = 0; i < 256; ++i)
        if (inUse[i])
            used.push_back(uint8_t(i));
    // The alphabet is RUNA, RUNB, the move-to-front positions from 1 up and the end of block. For
    // the block 'a' that makes 1 + 2 = 3 symbols, with 2 as the end.
    const int alpha = int(used.size()) + 2;
    const int endOfBlock = alpha - 1;

    std::vector<int> symbols;
    if (!recipe.runSymbols.empty()) {
        symbols = recipe.runSymbols;
    } else {
        std::vector<uint8_t> mtf = used;
        int zeros = 0;
        auto flushZeros = [&]() {
            if (zeros == 0)
                return;
            // Run lengths are written lowest digit first, with RUNA worth 1 and RUNB worth 2 times
            // the place value. For 4 zeros x is 3, giving RUNB, then 0, giving RUNA: 2 + 1 * 2 =
            // 4.
            int x = zeros - 1;
            for (;;) {
                symbols.push_back(x & 1);
                if (x < 2)
                    break;
                x = (x - 2) / 2;
            }
            zeros = 0;
        };
        for (uint8_t b : last) {
            const int at = int(std::find(mtf.begin(), mtf.end(), b) - mtf.begin());
            if (at == 0) {
                ++zeros;
                continue;
            }
            flushZeros();
            mtf.erase(mtf.begin() + at);
            mtf.insert(mtf.begin(), b);
            // Symbols 0 and 1 are taken by the runs, so position 1 becomes symbol 2.
            symbols.push_back(at + 1);
        }
        flushZeros();
    }
    symbols.push_back(endOfBlock);

    // Every symbol gets the same length, the shortest that fits: 2 bits for 3 symbols. The
    // canonical code of a symbol is then its own number, so the symbols can be written directly
    // below.
    int length = 1;
    while ((1 << length) < alpha)
        ++length;

    BitSink bits;
    for (char c : {'B', 'Z', 'h', '9'})
        bits.put(8, uint8_t(c));
    for (uint8_t m : {0x31, 0x41, 0x59, 0x26, 0x53, 0x59})
        bits.put(8, m);
    bits.put(32, crc ^ recipe.crcFlip);
    bits.put(1, recipe.randomised ? 1 : 0);
    bits.put(24, recipe.origin >= 0 ? uint32_t(recipe.origin) : uint32_t(origin));
    // Two-level map of the bytes in use, highest bit first: 'a' is 0x61, so group 6 sets bit 9
    // here and position 1 sets bit 14 in the group's own map.
    uint32_t ranges = 0;
    for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 16; ++j)
            if (inUse[r * 16 + j])
                ranges |= 1u << (15 - r);
    bits.put(16, ranges);
    for (int r = 0; r < 16; ++r) {
        if (!(ranges & (1u << (15 - r))))
            continue;
        uint32_t flags = 0;
        for (int j = 0; j < 16; ++j)
            if (inUse[r * 16 + j])
                flags |= 1u << (15 - j);
        bits.put(16, flags);
    }
    bits.put(3, uint32_t(recipe.tables));
    // One selector serves 50 symbols, rounded up: 2 symbols need (2 + 49) / 50 = 1.
    const int selectors = recipe.selectors >= 0 ? recipe.selectors : int((symbols.size() + 49) / 50);
    bits.put(15, uint32_t(selectors));
    // A single 0 bit means the front of the move-to-front list, so each selector picks table 0.
    for (int i = 0; i < selectors; ++i)
        bits.put(1, 0);
    // The table count in the header can be up to 7, but no more than six tables are written.
    for (int t = 0; t < std::min(recipe.tables, 6); ++t) {
        const bool custom = t == 0 && recipe.startLength >= 0;
        bits.put(5, uint32_t(custom ? recipe.startLength : length));
        for (int s = 0; s < alpha; ++s) {
            // Lengths are coded as differences: 10 adds one, 11 takes one away, 0 ends the symbol.
            // The later symbols of the table keep the length that symbol 0 ended with.
            if (custom && s == 0)
                for (int step : recipe.firstSymbolSteps)
                    bits.put(2, step > 0 ? 2 : 3);
            bits.put(1, 0);
        }
    }
    for (int s : symbols)
        bits.put(length, uint32_t(s));
    for (uint8_t m : {0x17, 0x72, 0x45, 0x38, 0x50, 0x90})
        bits.put(8, m);
    bits.put(32, combineBzip2Crc(0, crc));
    return bits.finish();
}

} // namespace quorvel::codecs::test
