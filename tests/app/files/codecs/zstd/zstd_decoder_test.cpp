#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

struct Input
{
    const char *name;
    std::function<ByteList()> make;
};

std::vector<Input> inputs()
{
    return {
        {"empty", [] { return ByteList(); }},           {"one byte", [] { return ByteList{0x41}; }},
        {"text 300k", [] { return textData(300000); }}, {"random 200k", [] { return randomData(200000); }},
        {"runs 500k", [] { return runsData(500000); }}, {"mixed 3M", [] { return mixedData(3 << 20); }},
    };
}

std::string describe(const std::exception &e)
{
    return e.what();
}

} // namespace

TEST(ZstdDecoder, DecodesFramesOfTheReferenceLibraryAtEveryLevel)
{
    for (const Input &in : inputs()) {
        const ByteList data = in.make();
        for (int level : {-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 17, 18, 19}) {
            if (data.size() > (1 << 20) && level > 9 && level != 19)
                continue;
            for (bool checksum : {false, true}) {
                const ByteList frame = referenceCompress(data, level, checksum);
                ASSERT_FALSE(frame.empty());
                try {
                    EXPECT_EQ(ourDecode(frame), data) << in.name << " level " << level;
                } catch (const std::exception &e) {
                    FAIL() << in.name << " level " << level << ": " << describe(e);
                }
            }
        }
    }
}

TEST(ZstdDecoder, DecodesFramesOfTheCommandLineTool)
{
    const ByteList data = mixedData(3 << 20, 11);
    const std::vector<std::vector<std::string>> settings = {
        {"-1"},
        {"-3"},
        {"-19"},
        {"--ultra", "-22"},
        {"-3", "--long=24"},
        {"-3", "--no-check"},
        {"-1", "--check"},
        {"--fast=3"},
        {"-3", "--zstd=wlog=10"},
        {"-5", "--zstd=wlog=17"},
    };
    for (const auto &args : settings) {
        int rc = -1;
        const ByteList frame = runZstdTool(args, data, &rc);
        ASSERT_EQ(rc, 0);
        std::string joined;
        for (const auto &a : args)
            joined += a + " ";
        try {
            EXPECT_EQ(ourDecode(frame), data) << joined;
        } catch (const std::exception &e) {
            FAIL() << joined << ": " << describe(e);
        }
    }
}

TEST(ZstdDecoder, DecodesSeveralFramesAndSkippableFrames)
{
    const ByteList a = textData(70000, 5), b = randomData(1000, 6);
    ByteList stream = referenceCompress(a, 3, true);
    const ByteList skippable = {0x5A, 0x2A, 0x4D, 0x18, 3, 0, 0, 0, 9, 9, 9};
    stream.insert(stream.end(), skippable.begin(), skippable.end());
    const ByteList second = referenceCompress(b, 19);
    stream.insert(stream.end(), second.begin(), second.end());
    ByteList expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(ourDecode(stream), expected);

    // skippable frames alone give nothing and no failure
    EXPECT_TRUE(ourDecode(skippable).empty());
}
