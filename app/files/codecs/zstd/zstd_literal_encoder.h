#pragma once

#include <cstdint>

namespace quorvel::codecs {

struct HuffmanEncodingTable
{
    uint16_t codes[256] = {};
    uint8_t lengths[256] = {};
    bool optimalDepth = false;
    int tableLog = 0;
    int largestSymbol = -1;
    uint8_t description[1024] = {};
};

// Codes the literals section of compressed blocks: raw, RLE, Huffman with a new
// tree or with the previous block's tree.
struct ZstdLiteralEncoder
{
    HuffmanEncodingTable previous;
    HuffmanEncodingTable next;
    uint32_t histogram[256] = {};
    bool previousValid = false;
    bool nextValid = false;
    bool newTable = false;
    int64_t minimumLiteralCount = 64;
    bool compressionOff = false;
    int minimumGainShift = 6;
    bool preferPrevious = false;
};

// Writes the literals section for literals[from, to) at out[0...]; returns its size.
int64_t compressLiterals(ZstdLiteralEncoder &encoder, uint8_t *out, int64_t capacity, const uint8_t *literals,
                         int64_t from, int64_t to, bool suspect);
void commitLiteralTable(ZstdLiteralEncoder &encoder);
// Size estimate of the literals section of literals[from, to) for the block splitter;
// writes only into the next table.
int64_t estimateLiteralsSize(ZstdLiteralEncoder &encoder, const uint8_t *literals, int64_t from, int64_t to);

bool buildHuffmanTable(HuffmanEncodingTable &table, const uint32_t *histogram, int64_t n);
// Description of the table's weights at out[at...]; its size, or -1.
int writeHuffmanDescription(const HuffmanEncodingTable &table, uint8_t *out, int64_t at);
int64_t huffmanCompressStreams(const HuffmanEncodingTable &table, uint8_t *out, int64_t at, int64_t capacity,
                               const uint8_t *literals, int64_t from, int64_t to);

} // namespace quorvel::codecs
