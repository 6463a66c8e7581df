/*
 * Checks that valid frames decode to the exact input, and that the plain and BMI2 builds of the
 * decoder's hot loops behave alike. Frames come from the reference library and from the command
 * line tool, over inputs ranging from empty to 3 MiB. For the comparison of builds, a scoped
 * object selects one build, ourDecode runs, and leaving the scope returns the choice to automatic.
 * On damaged frames the two builds are compared with each other rather than with the original
 * data.
 */
#include "zstd_test_data.h"

#include "app/files/io/byte_input.h"
#include "app/files/io/byte_output.h"
#include "app/files/codecs/zstd/zstd_decoder.h"
#include "app/files/codecs/zstd/zstd_errors.h"
#include "app/files/codecs/zstd/zstd_instruction_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace quorvel;
using namespace quorvel::codecs;
using namespace quorvel::codecs::test;

namespace {

// A generator rather than the data itself, so a test builds each input only when its turn comes.
struct Input
{
    const char *name;
    std::function<ByteList()> make;
};

// Bytes drawn one by one, each next value about 0.7 times as likely as the one before:
// mostly literals, whose Huffman codes run from 1 or 2 bits to the longest allowed.
// With rareRuns, values 0..19 only, but every 100,000 bytes a stretch of 2,000 drawn
// evenly from the other 236: rare enough for the longest codes, and all in a row.
ByteList skewedData(size_t size, bool rareRuns)
{
    // A fixed start value gives the same bytes on every run and platform's integer arithmetic.
    uint32_t state = 5;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, because the low bits of such a generator repeat after short
        // periods. The result is below 2^24, which the division further down relies on.
        return state >> 8;
    };
    ByteList out(size);
    for (size_t i = 0; i < size; ++i) {
        // Selects positions 50000 to 51999 of each 100000, so 400000 bytes contain four such
        // stretches.
        if (rareRuns && i % 100000 >= 50000 && i % 100000 < 52000) {
            out[i] = uint8_t(20 + next() % 236);
            continue;
        }
        // Adding 0.5 keeps u strictly between 0 and 1; a draw of 0 would otherwise send log to
        // minus infinity.
        const double u = (double(next()) + 0.5) / double(1 << 24);
        // Value k comes up when u lies between 0.7^(k+1) and 0.7^k: 0 with probability 0.3, 1 with
        // 0.21, and u = 0.5 gives floor(1.94) = 1. The cap of 19 keeps the common bytes apart from
        // the 20 to 255 of the rare stretches.
        out[i] = uint8_t(std::min(rareRuns ? 19.0 : 255.0, std::floor(std::log(u) / std::log(0.7))));
    }
    return out;
}

std::vector<Input> inputs()
{
    return {
        {"empty", [] { return ByteList(); }},
        {"one byte", [] { return ByteList{0x41}; }},
        {"text 300k", [] { return textData(300000); }},
        {"random 200k", [] { return randomData(200000); }},
        {"runs 500k", [] { return runsData(500000); }},
        {"mixed 3M", [] { return mixedData(3 << 20); }},
        {"skewed 400k", [] { return skewedData(400000, false); }},
        {"longest codes in a row 400k", [] { return skewedData(400000, true); }},
    };
}

std::string describe(const std::exception &e)
{
    return e.what();
}

} // namespace

// Round trip over inputs, levels and both checksum settings.
TEST(ZstdDecoder, DecodesFramesOfTheReferenceLibraryAtEveryLevel)
{
    for (const Input &in : inputs()) {
        const ByteList data = in.make();
        for (int level : {-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 17, 18, 19}) {
            // Saves time on the 3 MiB input: of the levels above 9 it runs only 19.
            if (data.size() > (1 << 20) && level > 9 && level != 19)
                continue;
            for (bool checksum : {false, true}) {
                const ByteList frame = referenceCompress(data, level, checksum);
                // Even empty input must give a frame with at least its header, so an empty result
                // means that compression itself failed.
                ASSERT_FALSE(frame.empty());
                try {
                    EXPECT_EQ(ourDecode(frame), data) << in.name << " level " << level;
                } catch (const std::exception &e) {
                    // Catching the exception here adds the input and level to the report; FAIL
                    // then ends the whole test.
                    FAIL() << in.name << " level " << level << ": " << describe(e);
                }
            }
        }
    }
}

TEST(ZstdDecoder, DecodesFramesOfTheCommandLineTool)
{
    const ByteList data = mixedData(3 << 20, 11);
    // Beyond plain levels, the options vary the window, from 2^10 bytes with wlog=10 to 2^24 with
    // --long=24, and switch the checksum on and off. Level 22 is accepted by the tool only
    // together with --ultra.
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
        // Starts at a failing value, so the assertion below holds only if the run reported 0.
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

// Frames simply follow one another in the stream, and their outputs must be joined in order with
// nothing from the skippable frame in between.
TEST(ZstdDecoder, DecodesSeveralFramesAndSkippableFrames)
{
    const ByteList a = textData(70000, 5), b = randomData(1000, 6);
    ByteList stream = referenceCompress(a, 3, true);
    // Four magic bytes, the length 3 as a four-byte number with its low byte first, then three
    // bytes of content to be passed over.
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

namespace {

// Chooses the hot loops' build for a test's span, then gives the choice back to the processor.
class InstructionSetChoice
{
public:
    // The choice is made through a free function, not stored in this object, so it affects every
    // decode that follows until it is changed.
    explicit InstructionSetChoice(ZstdInstructionSet loop) { chooseZstdInstructionSet(loop); }
    // Goes back to automatic, not to the previous choice, so two of these objects must not be
    // nested: the inner one would cancel the outer one's choice.
    ~InstructionSetChoice() { chooseZstdInstructionSet(ZstdInstructionSet::automatic); }
    // A copy would run the destructor a second time and end the choice while the other object
    // still lives.
    InstructionSetChoice(const InstructionSetChoice &) = delete;
    InstructionSetChoice &operator=(const InstructionSetChoice &) = delete;
};

std::vector<ZstdInstructionSet> availableInstructionSets()
{
    // The plain build is always listed; the BMI2 build joins it only where the processor supports
    // it.
    std::vector<ZstdInstructionSet> loops{ZstdInstructionSet::plain};
    if (zstdBmi2Available())
        loops.push_back(ZstdInstructionSet::bmi2);
    return loops;
}

const char *instructionSetName(ZstdInstructionSet loop)
{
    return loop == ZstdInstructionSet::bmi2 ? "bmi2 build" : "plain build";
}

// The decoded bytes, or the error's text.
std::string outcome(const ByteList &frame)
{
    try {
        const ByteList bytes = ourDecode(frame);
        // The different prefixes keep decoded bytes from ever comparing equal to an error text.
        return "bytes " + std::string(bytes.begin(), bytes.end());
    } catch (const std::exception &e) {
        return std::string("error ") + e.what();
    }
}

} // namespace

TEST(ZstdDecoder, EachBuildOfTheHotLoopsDecodesTheReferenceFrames)
{
    for (ZstdInstructionSet loop : availableInstructionSets()) {
        // Lives for one pass of the outer loop, so all inputs and levels below run on the same
        // build.
        InstructionSetChoice choice(loop);
        for (const Input &in : inputs()) {
            const ByteList data = in.make();
            for (int level : {-5, 1, 3, 9, 19}) {
                SCOPED_TRACE(std::string(in.name) + " level " + std::to_string(level) + ", " +
                             instructionSetName(loop));
                try {
                    EXPECT_EQ(ourDecode(referenceCompress(data, level, true)), data);
                } catch (const std::exception &e) {
                    FAIL() << describe(e);
                }
            }
        }
    }
}

// Damaged frames take the loops through their error paths and past the ends of their
// bitstreams: both must give the same bytes or the same error.
TEST(ZstdDecoder, BothBuildsOfTheHotLoopsAgreeOnDamagedFrames)
{
    if (!zstdBmi2Available())
        GTEST_SKIP() << "this processor has no BMI2 instructions";
    const ByteList data = mixedData(200000, 21);
    for (int level : {1, 3, 19}) {
        // No checksum here, so damaged frames are not all turned into the same mismatch error and
        // their decoded bytes can be compared.
        const ByteList frame = referenceCompress(data, level, false);
        uint32_t state = uint32_t(level);
        for (int damage = 0; damage < 300; ++damage) {
            state = state * 1664525u + 1013904223u;
            ByteList damaged = frame;
            // Leaves the first 6 bytes intact, the magic among them, so that the damage falls
            // further in, where the loops have work to do.
            const size_t at = 6 + (state >> 8) % (frame.size() - 6);
            // The mask is 1 to 128, never 0, so the byte always changes.
            damaged[at] ^= uint8_t(1 + (state & 0x7F));
            std::string plain, bmi2;
            {
                // The inner scope ends this choice before the other build is selected.
                InstructionSetChoice choice(ZstdInstructionSet::plain);
                plain = outcome(damaged);
            }
            {
                InstructionSetChoice choice(ZstdInstructionSet::bmi2);
                bmi2 = outcome(damaged);
            }
            // Comparing inside EXPECT_TRUE and printing 120 characters keeps a mismatch from
            // dumping two outputs of about 200000 bytes.
            EXPECT_TRUE(plain == bmi2) << "level " << level << ", byte " << at << " changed: " << plain.substr(0, 120)
                                       << " / " << bmi2.substr(0, 120);
        }
    }
}
