#include "app/files/archive/deflate_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace quorvel::archive;

namespace {

ByteList sampleText(std::size_t n)
{
    std::mt19937 rng(3);
    static const char *words[] = {"store ", "keyword ", "rank ", "title ", "market "};
    ByteList out;
    while (out.size() < n)
        for (const char *c = words[rng() % 5]; *c && out.size() < n; ++c)
            out.push_back(static_cast<Byte>(*c));
    return out;
}

ByteList rawDeflate(const ByteList &in)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    ByteList out(deflateBound(&s, static_cast<uLong>(in.size())));
    s.next_in = const_cast<Bytef *>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

} // namespace

// The size a zip entry declares is where the output is made; the stream itself
// decides what comes out, and more than declared is refused as too large.
TEST(InflateBytes, TheDeclaredSizeBoundsTheOutput)
{
    const ByteList text = sampleText(300000);
    const ByteList packed = rawDeflate(text);
    const auto n = static_cast<std::int64_t>(text.size());

    EXPECT_EQ(inflateBytes(packed, n).toList(), text);
    EXPECT_EQ(inflateBytes(packed, n + 1000).toList(), text);
    EXPECT_EQ(inflateBytes(packed).toList(), text);
    EXPECT_THROW(inflateBytes(packed, n - 1), OutputLimitException);
    EXPECT_THROW(inflateBytes(packed, 0), OutputLimitException);
    EXPECT_THROW(inflateBytes(packed, -1), std::invalid_argument);
    // Bytes after the end of the stream are not part of it.
    ByteList trailed = packed;
    trailed.insert(trailed.end(), {1, 2, 3});
    EXPECT_EQ(inflateBytes(trailed, n).toList(), text);
}

// A size claimed far beyond what the input can give makes no buffer of that size.
TEST(InflateBytes, AnOverstatedSizeReservesOnlyWhatTheInputCanGive)
{
    const ByteList text = sampleText(5000);
    const ByteList packed = rawDeflate(text);
    const ByteBlock out = inflateBytes(packed, std::int64_t(1) << 40);
    EXPECT_EQ(out.toList(), text);
    EXPECT_LE(out.bufferSize(), 1032 * static_cast<std::int64_t>(packed.size()) + 1024);
}

// Cut and damaged streams fail with the zlib guard's message, whatever size is declared.
TEST(InflateBytes, DamagedStreamsFailWithTheirMessage)
{
    const ByteList text = sampleText(100000);
    const ByteList packed = rawDeflate(text);
    ByteList cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    ByteList bad = packed;
    bad[0] = 0xFF; // reserved block type
    const auto n = static_cast<std::int64_t>(text.size());
    struct Case
    {
        ByteList bytes;
        std::string message;
    };
    for (const Case &c : {Case{cut, "Invalid zlib data: unexpected end of the compressed data"},
                          Case{bad, "Invalid zlib data: invalid block type"}, Case{{}, "Invalid zlib data"}}) {
        for (std::optional<std::int64_t> size : {std::optional<std::int64_t>(n), std::optional<std::int64_t>()}) {
            try {
                inflateBytes(c.bytes, size);
                ADD_FAILURE() << c.message << " was not raised";
            } catch (const CodecException &error) {
                EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message) << error.what();
            }
        }
    }
}
