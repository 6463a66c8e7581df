#pragma once

// Builds .xz streams byte by byte for damaged-stream tests: every CRC is right
// unless a test changes the bytes afterwards.

#include "app/files/io/crc32.h"
#include "app/files/codecs/xz/crc64.h"

#include <cstdint>
#include <vector>

namespace quorvel::codecs::test {

using XzBytes = std::vector<uint8_t>;

inline void appendLe32(XzBytes &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void appendVarint(XzBytes &out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}

inline XzBytes xzStreamHeader(uint8_t checkId)
{
    XzBytes out{0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, checkId};
    appendLe32(out, archive::updateCrc32(out.data() + 6, 2));
    return out;
}

// A block header from its flags and filter bytes (id, size, properties ...),
// padded to `size` bytes (a multiple of 4, at least enough).
inline XzBytes xzBlockHeader(uint8_t flags, const XzBytes &fields, size_t size = 0)
{
    XzBytes body{0, flags};
    body.insert(body.end(), fields.begin(), fields.end());
    size_t total = size ? size : (body.size() + 4 + 3) / 4 * 4;
    body.resize(total - 4, 0);
    body[0] = uint8_t(total / 4 - 1);
    appendLe32(body, archive::updateCrc32(body.data(), int64_t(body.size())));
    return body;
}

// Sets a block header's CRC-32 after its body was changed.
inline void fixBlockHeaderCrc(XzBytes &header)
{
    const uint32_t crc = archive::updateCrc32(header.data(), int64_t(header.size() - 4));
    for (int i = 0; i < 4; ++i)
        header[header.size() - 4 + size_t(i)] = uint8_t(crc >> (8 * i));
}

// LZMA2 data of stored chunks and the end byte.
inline XzBytes lzma2Stored(const XzBytes &plain)
{
    XzBytes out;
    for (size_t i = 0; i < plain.size(); i += 65536) {
        const size_t n = std::min<size_t>(65536, plain.size() - i);
        out.push_back(i == 0 ? 0x01 : 0x02);
        out.push_back(uint8_t((n - 1) >> 8));
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), plain.begin() + long(i), plain.begin() + long(i + n));
    }
    out.push_back(0x00);
    return out;
}

struct XzIndexRecord
{
    uint64_t unpadded;
    uint64_t uncompressed;
};

inline XzBytes xzIndex(const std::vector<XzIndexRecord> &records)
{
    XzBytes out{0x00};
    appendVarint(out, records.size());
    for (const auto &r : records) {
        appendVarint(out, r.unpadded);
        appendVarint(out, r.uncompressed);
    }
    while (out.size() % 4)
        out.push_back(0);
    appendLe32(out, archive::updateCrc32(out.data(), int64_t(out.size())));
    return out;
}

inline XzBytes xzFooter(size_t indexSize, uint8_t checkId)
{
    XzBytes tail;
    appendLe32(tail, uint32_t(indexSize / 4 - 1));
    tail.push_back(0);
    tail.push_back(checkId);
    XzBytes out;
    appendLe32(out, archive::updateCrc32(tail.data(), int64_t(tail.size())));
    out.insert(out.end(), tail.begin(), tail.end());
    out.push_back('Y');
    out.push_back('Z');
    return out;
}

// One whole stream of one block with the given header and LZMA2 data; the check
// field is the CRC-64 of `plain` (check id 4) or zeros of the id's size.
inline XzBytes xzOneBlockStream(const XzBytes &blockHeader, const XzBytes &data, const XzBytes &plain,
                                uint8_t checkId = 4)
{
    static const int sizes[16] = {0, 4, 4, 4, 8, 8, 8, 16, 16, 16, 32, 32, 32, 64, 64, 64};
    XzBytes out = xzStreamHeader(checkId);
    const size_t blockStart = out.size();
    out.insert(out.end(), blockHeader.begin(), blockHeader.end());
    out.insert(out.end(), data.begin(), data.end());
    const size_t unpaddedNoCheck = out.size() - blockStart;
    while ((out.size() - blockStart) % 4)
        out.push_back(0);
    if (checkId == 4) {
        Crc64Check check;
        check.update(plain.data(), plain.size());
        const auto bytes = check.checkBytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    } else if (checkId == 1) {
        appendLe32(out, archive::updateCrc32(plain.data(), int64_t(plain.size())));
    } else {
        out.resize(out.size() + size_t(sizes[checkId]), 0);
    }
    const XzBytes index = xzIndex({{unpaddedNoCheck + size_t(sizes[checkId]), plain.size()}});
    out.insert(out.end(), index.begin(), index.end());
    const XzBytes footer = xzFooter(index.size(), checkId);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
}

// The filter field of a plain LZMA2 block with dictionary code `code`.
inline XzBytes lzma2Filter(uint8_t code = 16)
{
    return {0x21, 0x01, code};
}

} // namespace quorvel::codecs::test
