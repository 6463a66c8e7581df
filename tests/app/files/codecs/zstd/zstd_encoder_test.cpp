/*
 * Compresses inputs with this encoder and has independent decoders restore them: the reference
 * library, the command line tool and, in one test, the project's own decoder. Requiring the
 * foreign decoders to agree guards against an encoder and decoder that share the same mistake.
 * Sizes run from empty to 3 MiB and levels from -100 to 22.
 */
#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_frame_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// An absent level is passed through to zstdCompress as it is.
ByteList ourCompress(const ByteList &data, std::optional<int> level)
{
    archive::ByteInput input(archive::ByteSpan(data.data(), data.size()));
    archive::ByteOutput output;
    zstdCompress(input, output, level);
    // The encoder has to read its input to the end. The check only records a failure, so the
    // caller still gets the bytes written.
    EXPECT_TRUE(input.isAtEnd());
    return output.toList();
}

struct Input
{
    const char *name;
    std::function<ByteList()> make;
};

std::vector<Input> inputs()
{
    return {
        {"empty", [] { return ByteList(); }},
        {"one byte", [] { return ByteList{0x7A}; }},
        {"eight bytes", [] { return ByteList{1, 2, 3, 4, 1, 2, 3, 4}; }},
        {"text 100k", [] { return textData(100000, 21); }},
        {"random 150k", [] { return randomData(150000, 22); }},
        {"runs 400k", [] { return runsData(400000, 23); }},
        {"one value 300k", [] { return ByteList(300000, 0x55); }},
        {"mixed 2M", [] { return mixedData(2 << 20, 24); }},
    };
}

} // namespace

TEST(ZstdEncoder, EveryLevelGivesFramesTheReferenceDecodes)
{
    for (const Input &in : inputs()) {
        const ByteList data = in.make();
        for (int level :
             {-100, -5, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}) {
            // For the 2 MiB input, levels above 12 are reduced to the multiples of five, 15 and
            // 20.
            if (data.size() > (1 << 20) && level > 12 && level % 5 != 0)
                continue;
            // Declared outside the try block because the decoders below need the frame.
            ByteList frame;
            try {
                frame = ourCompress(data, level);
            } catch (const std::exception &e) {
                FAIL() << in.name << " level " << level << ": " << e.what();
            }
            bool ok = false;
            const ByteList back = referenceDecompress(frame, &ok);
            EXPECT_TRUE(ok) << in.name << " level " << level;
            EXPECT_EQ(back, data) << in.name << " level " << level;
            EXPECT_EQ(ourDecode(frame), data) << in.name << " level " << level;
            // Shrinking is demanded only where it can be expected: not of random bytes, of inputs
            // of up to 1000 bytes, or of the negative levels, which trade size for speed.
            if (data.size() > 1000 && level >= 1 && in.name != std::string("random 150k")) {
                EXPECT_LT(frame.size(), data.size()) << in.name << " level " << level;
            }
        }
    }
}

// The tool's exit code is checked apart from its output, so a frame it rejects shows up even if
// bytes came back.
TEST(ZstdEncoder, CommandLineToolChecksOurFrames)
{
    const ByteList data = mixedData(3 << 20, 31);
    for (int level : {1, 3, 9, 19}) {
        const ByteList frame = ourCompress(data, level);
        int rc = -1;
        const ByteList back = runZstdTool({"-d"}, frame, &rc);
        EXPECT_EQ(rc, 0) << "level " << level;
        EXPECT_EQ(back, data) << "level " << level;
    }
}

TEST(ZstdEncoder, SmallInputsOfEveryShapeRoundTrip)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        // The first 200 rounds use 0 to 39 bytes, the others 0 to 5999, so empty input can occur
        // as well.
        const size_t size = rng() % (round < 200 ? 40 : 6000);
        ByteList data;
        switch (round % 4) {
        case 0:
            data = randomData(size, uint32_t(round));
            break;
        case 1:
            data = textData(size, uint32_t(round));
            break;
        case 2:
            data = runsData(size, uint32_t(round));
            break;
        default:
            // One repeated value with every seventh byte replaced by its index: round 7 fills with
            // 7 and sets position 0 to 0, position 14 to 14 and so on, which breaks the run at
            // regular intervals.
            data = ByteList(size, uint8_t(round));
            for (size_t i = 0; i < size; i += 7)
                data[i] = uint8_t(i);
        }
        // Gives levels -3 to 22, with 0 among them. The conversion to int comes before the
        // subtraction, which would wrap around in unsigned arithmetic.
        const int level = int(rng() % 26) - 3;
        const ByteList frame = ourCompress(data, level);
        bool ok = false;
        // This call also sets ok, so it has to come before the check of ok.
        EXPECT_EQ(referenceDecompress(frame, &ok), data) << "round " << round << " level " << level;
        EXPECT_TRUE(ok) << "round " << round;
    }
}
