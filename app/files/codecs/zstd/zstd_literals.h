#pragma once

#include <cstdint>

namespace quorvel::codecs {

struct HuffmanDecodingTable
{
    uint16_t cells[2048] = {}; // symbol | code length << 8, by the next tableLog bits
    // The same bits read as two symbols where both codes fit in them: first symbol,
    // second symbol, bits of both, count of symbols (1 or 2), a byte each.
    uint32_t pairs[2048] = {};
    int tableLog = 0;
};

// Literals of one compressed block, decoded into the frame window's buffer, and the
// Huffman table that treeless literals of later blocks reuse.
struct ZstdLiteralsDecoder
{
    uint8_t *destination = nullptr;
    int64_t destinationOffset = 0;
    int64_t literalCount = 0;
    HuffmanDecodingTable table;
    bool treePresent = false;
};

// Decodes the literals section at content[position..end) into destination from the
// offset; returns the bytes the section used.
int64_t decodeLiteralsSection(ZstdLiteralsDecoder &decoder, const uint8_t *content, int64_t position, int64_t end,
                              int64_t blockMaximum, uint8_t *destination, int64_t destinationOffset);

// Reads a Huffman tree description and builds the table; returns the bytes used.
int64_t readHuffmanTreeDescription(const uint8_t *content, int64_t position, int64_t end, HuffmanDecodingTable &table);
void buildHuffmanDecodingTable(HuffmanDecodingTable &table, const uint8_t *weights, int count);

} // namespace quorvel::codecs
