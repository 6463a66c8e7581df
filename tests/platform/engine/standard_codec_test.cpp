/*
 * Pins down the binary form of channel messages, in both directions. Values are encoded as a type
 * byte followed by their content, with sizes in front of texts, lists and maps; method calls and
 * reply envelopes are built from such values. Round trips show that nothing is lost, fixed byte
 * strings hold the layout still, and cut, forged or randomly damaged input has to end in
 * CodecError and in no other exception.
 */
#include "platform/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace quorvel::engine;

namespace {

// A list of six values that mixes nesting, text and integer map keys, a text long enough for the
// two-byte size, and number lists that need alignment. The truncation and damage tests rely on
// this variety to reach many decoding paths with one message.
EncodableValue sampleMessage()
{
    EncodableMap map;
    map[EncodableValue("title")] = EncodableValue("Quorvel");
    map[EncodableValue("count")] = EncodableValue(int32_t(3));
    map[EncodableValue(int32_t(7))] = EncodableValue(std::vector<double>{1.5, -2.25});
    return EncodableValue(
        EncodableList{EncodableValue(), EncodableValue(true), EncodableValue(std::string(300, 'x')),
                      EncodableValue(std::vector<int64_t>{1, -1, std::numeric_limits<int64_t>::max()}),
                      EncodableValue(map), EncodableValue(std::vector<uint8_t>{0, 255, 7})});
}

} // namespace

TEST(StandardMessageCodec, EveryValueTypeRoundTrips)
{
    // The text lengths sit around the size forms: 253 is the last to fit one byte, 254 the first
    // to need two, and 70000 is beyond the 65535 that two bytes can hold.
    const std::vector<EncodableValue> values = {
        EncodableValue(),
        EncodableValue(true),
        EncodableValue(false),
        EncodableValue(int32_t(0)),
        EncodableValue(std::numeric_limits<int32_t>::min()),
        EncodableValue(std::numeric_limits<int64_t>::max()),
        EncodableValue(-0.5),
        EncodableValue(std::numeric_limits<double>::infinity()),
        EncodableValue(""),
        EncodableValue("Привет — “quotes” ✓"),
        EncodableValue(std::string(253, 'a')),
        EncodableValue(std::string(254, 'b')),
        EncodableValue(std::string(70000, 'c')),
        EncodableValue(std::vector<uint8_t>{}),
        EncodableValue(std::vector<uint8_t>{1, 2, 3}),
        EncodableValue(std::vector<int32_t>{-1, 0, 1}),
        EncodableValue(std::vector<int64_t>{std::numeric_limits<int64_t>::min()}),
        EncodableValue(std::vector<double>{3.25}),
        EncodableValue(std::vector<float>{1.5f, 2.5f}),
        EncodableValue(EncodableList{}),
        EncodableValue(EncodableMap{}),
        sampleMessage(),
    };
    for (const auto &value : values) {
        // Cut to 80 characters, as the longest text alone would put 70000 into the trace.
        SCOPED_TRACE(value.debugString().substr(0, 80));
        const auto bytes = StandardMessageCodec::encode(value);
        EXPECT_EQ(StandardMessageCodec::decode(bytes), value);
    }
}

TEST(StandardMessageCodec, KnownEncodings)
{
    // The wire form other implementations of the channel read.
    struct Case
    {
        EncodableValue value;
        std::vector<uint8_t> bytes;
    };
    // Numbers are little-endian, and the elements of number lists and doubles are aligned, counted
    // from the start of the message. For 1.0 the type byte is at offset 0, seven zeros pad to
    // offset 8, and the eight bytes of 0x3FF0000000000000 follow. The int32 list has its type and
    // size at offsets 0 and 1, then two zeros up to offset 4. Single integers get no padding:
    // 0x01020304 follows its type byte directly.
    const std::vector<Case> cases = {
        {EncodableValue(), {0}},
        {EncodableValue(true), {1}},
        {EncodableValue(false), {2}},
        {EncodableValue(int32_t(0x01020304)), {3, 4, 3, 2, 1}},
        {EncodableValue(int64_t(-2)), {4, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {EncodableValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {EncodableValue("hi"), {7, 2, 'h', 'i'}},
        {EncodableValue(std::vector<int32_t>{1}), {9, 1, 0, 0, 1, 0, 0, 0}},
        {EncodableValue(EncodableList{EncodableValue(true)}), {12, 1, 1}},
        {EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue()}}), {13, 1, 7, 1, 'a', 0}},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.value.debugString());
        EXPECT_EQ(StandardMessageCodec::encode(item.value), item.bytes);
        EXPECT_EQ(StandardMessageCodec::decode(item.bytes), item.value);
    }
    // Sizes of 254 and more take the two-byte form.
    const auto text = StandardMessageCodec::encode(EncodableValue(std::string(300, 'z')));
    // 254 announces a two-byte size, low byte first: 300 is 0x012C, hence 0x2C, 0x01.
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.begin() + 4), (std::vector<uint8_t>{7, 254, 0x2C, 0x01}));
}

TEST(StandardMessageCodec, EveryTruncationIsAClearError)
{
    const auto bytes = StandardMessageCodec::encode(sampleMessage());
    // Runs from no bytes at all to one byte short. The outer list states six elements, so every
    // cut leaves something promised but absent.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(StandardMessageCodec::decode(bytes.data(), length), CodecError);
    }
}

TEST(StandardMessageCodec, MalformedBytesAreRefused)
{
    // The forged sizes must be refused as CodecError; a failed allocation would throw another type
    // and fail the test. The double list claims 0x1FFFFFFF elements, nearly 4 GB at eight bytes
    // each, and its two trailing zeros only pad offset 6 to 8, so not one element is present.
    const std::vector<std::vector<uint8_t>> malformed = {
        {99}, // unknown type
        {5, 2, '1', '0'}, // large integers are not spoken
        {7, 255, 0xFF, 0xFF, 0xFF, 0x7F}, // a text claiming 2 GB
        {12, 255, 0xFF, 0xFF, 0xFF, 0xFF}, // a list claiming 4 billion elements
        {11, 255, 0xFF, 0xFF, 0xFF, 0x1F, 0, 0}, // a double list far beyond the bytes
        {0, 0}, // bytes after the value
    };
    for (const auto &bytes : malformed) {
        EXPECT_THROW(StandardMessageCodec::decode(bytes), CodecError);
    }
    // [[[[...]]]] with one element each: 12, 1, 12, 1, ...
    std::vector<uint8_t> nested;
    // Ten levels past the limit.
    for (int i = 0; i < StandardMessageCodec::maxDepth + 10; ++i) {
        nested.push_back(12);
        nested.push_back(1);
    }
    // A null closes the innermost list, so the message is complete and its depth is the only
    // reason to refuse it.
    nested.push_back(0);
    EXPECT_THROW(StandardMessageCodec::decode(nested), CodecError);
}

TEST(StandardMessageCodec, RandomDamageNeverCrashes)
{
    const auto original = StandardMessageCodec::encode(sampleMessage());
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        auto bytes = original;
        // One to four flips in turn: round 0 makes one, round 3 four, round 4 one again.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        // Damage may still leave a readable message, such as a changed letter in a text, so both a
        // value and a CodecError are accepted. Any other exception gets past the catch and fails
        // the test.
        try {
            (void)StandardMessageCodec::decode(bytes);
        } catch (const CodecError &) {
        }
    }
}

TEST(StandardMethodCodec, CallsAndEnvelopesRoundTrip)
{
    const MethodCall call{"notify", sampleMessage()};
    const MethodCall decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    EXPECT_EQ(decoded.method, "notify");
    EXPECT_EQ(decoded.arguments, call.arguments);

    const MethodReply success =
        StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("window")));
    ASSERT_TRUE(success.result.has_value());
    EXPECT_EQ(*success.result, EncodableValue("window"));
    // Result and error exclude each other, which is how a caller tells the two kinds of reply
    // apart.
    EXPECT_FALSE(success.error.has_value());

    const MethodReply failure = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeErrorEnvelope(MethodError{"bad_arguments", "notify takes a map", EncodableValue()}));
    ASSERT_TRUE(failure.error.has_value());
    EXPECT_EQ(failure.error->code, "bad_arguments");
    EXPECT_EQ(failure.error->message, "notify takes a map");
    EXPECT_TRUE(failure.error->details.isNull());
}

TEST(StandardMethodCodec, MalformedCallsAndRepliesAreRefused)
{
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall({}), CodecError);
    EXPECT_THROW(StandardMethodCodec::decodeMethodCall({3, 1, 0, 0, 0}), CodecError); // name not a text
    // The first byte is the kind, 0 for success and 1 for an error; the null after the 2 is well
    // formed, so only the kind is at fault.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope({2, 0}), CodecError); // unknown kind
    // After the kind comes the int32 1 where the code belongs, then nulls for message and details.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope({1, 3, 1, 0, 0, 0, 0, 0}), CodecError); // code not a text
    // Even a success without a value has to carry an encoded null.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope({0}), CodecError); // no result
}
