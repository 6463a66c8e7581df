// The bounded reader of outside JSON: what it takes, and the kind of each refusal.

#include "platform/json/bounded_json.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// "ok: DUMP" of what the reader takes, or "refused KIND: MESSAGE".
std::string outcome(const QByteArray &bytes, qsizetype maxBytes = 16 * 1024 * 1024)
{
    try {
        return "ok: " + parseBoundedJson(bytes, maxBytes).dump();
    } catch (const BoundedJsonError &error) {
        const char *kind = error.kind() == BoundedJsonError::Kind::tooLong ? "tooLong"
            : error.kind() == BoundedJsonError::Kind::tooDeep              ? "tooDeep"
                                                                           : "notJson";
        return std::string("refused ") + kind + ": " + error.message().toStdString();
    }
}

} // namespace

TEST(BoundedJson, TakesOneValueWithinItsBoundsAndRefusesTheRestByKind)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
        std::string outcome;
    } cases[] = {
        {"a value", R"( {"a":[1,"x"]} )", R"(ok: {"a":[1,"x"]})"},
        {"more than the bytes allowed", QByteArray(40, ' ') + "1", "refused tooLong: more than 32 bytes"},
        {"a NUL byte after the value", QByteArray("[1]\0[", 5), "refused notJson: a NUL byte in the text"},
        {"a NUL byte in a string", QByteArray("\"a\0b\"", 5), "refused notJson: a NUL byte in the text"},
        {"something after the value", "[1] [",
         "refused notJson: parse error at line 1, column 5: syntax error while parsing value - unexpected '['; "
         "expected end of input"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outcome(c.bytes, 32), c.outcome);
    }
}

TEST(BoundedJson, NestingPastTheDepthIsRefusedAsItIsRead)
{
    for (const int depth : hostileDepths) {
        SCOPED_TRACE(depth);
        for (const QByteArray &bytes : {nestedArrays(depth), nestedObjects(depth)}) {
            const std::string read = outcome(bytes);
            if (depth <= maxJsonDepth)
                EXPECT_EQ(read, "ok: " + bytes.toStdString());
            else
                EXPECT_EQ(read, "refused tooDeep: nested more than 64 deep");
        }
    }
}

// What the program stored itself is read with looser bounds: a few levels of its own
// above the outside JSON it keeps, yet nothing a stack would overflow on.
TEST(BoundedJson, StoredJsonTakesItsOwnDepthAndRefusesDeeper)
{
    for (const int depth : {maxJsonDepth + 1, maxStoredJsonDepth, maxStoredJsonDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        const QByteArray bytes = nestedArrays(depth);
        if (depth <= maxStoredJsonDepth) {
            EXPECT_EQ(parseStoredJson(QString::fromLatin1(bytes)).dump(), bytes.toStdString());
        } else {
            EXPECT_THROW(parseStoredJson(QString::fromLatin1(bytes)), BoundedJsonError);
        }
    }
}
