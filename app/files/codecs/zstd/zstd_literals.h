#pragma once

#include <cstdint>

namespace quorvel::codecs {

// Looked up by the next 11 bits whatever the tree's depth, so that the decoding loops
// shift by a constant: code length | symbol << 8.
struct HuffmanDecodingTable
{
    static constexpr int lookupBits = 11;
    uint16_t cells[1 << lookupBits] = {};
    int tableLog = 0;
};

// The same look-up giving up to two symbols: where the first symbol's code leaves room
// in the 11 bits for the whole of the next one, both come at once. Cells: the two
// symbols (the second's byte is meaningless for one) | bits used << 16 | symbols << 24.
struct HuffmanPairTable
{
    uint32_t cells[1 << HuffmanDecodingTable::lookupBits] = {};
};

void buildHuffmanPairTable(HuffmanPairTable &pairs, const HuffmanDecodingTable &table);

// Literals of one compressed block, decoded into the frame window's buffer, and the
// Huffman table that treeless literals of later blocks reuse.
struct ZstdLiteralsDecoder
{
    uint8_t *destination = nullptr;
    int64_t destinationOffset = 0;
    int64_t literalCount = 0;
    HuffmanDecodingTable table;
    bool treePresent = false;
    HuffmanPairTable pairs; // built from the table when a section first needs it
    bool pairsBuilt = false;
};

// Decodes the literals section at content[position..end) into destination from the
// offset; returns the bytes the section used.
int64_t decodeLiteralsSection(ZstdLiteralsDecoder &decoder, const uint8_t *content, int64_t position, int64_t end,
                              int64_t blockMaximum, uint8_t *destination, int64_t destinationOffset);

// Reads a Huffman tree description and builds the table; returns the bytes used.
int64_t readHuffmanTreeDescription(const uint8_t *content, int64_t position, int64_t end, HuffmanDecodingTable &table);
void buildHuffmanDecodingTable(HuffmanDecodingTable &table, const uint8_t *weights, int count);

} // namespace quorvel::codecs
