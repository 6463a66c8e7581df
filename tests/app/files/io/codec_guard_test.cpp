/*
 * Pins down which exceptions the decoding helpers turn into CodecException and which they let
 * through. guardedDecode runs a step and, depending on its flag, raises or answers false for bad
 * data, while toCodecException converts a captured exception pointer. The tests compare the
 * exception's type and text together, because a changed type with the right text would still break
 * callers that catch by type.
 */
#include "app/files/io/codec_exception.h"

#include <gtest/gtest.h>

using namespace quorvel::archive;

namespace {

// The concrete type is a template parameter so that the throw keeps it; throwing through a base
// reference would slice the object. The step always throws, so "false" means that the guard let no
// exception out.
template <typename E>
std::string guardedMessage(bool raise, E error)
{
    try {
        guardedDecode("zlib", raise, [&]() -> bool { throw error; });
    } catch (const std::exception &e) {
        return std::string(typeid(e).name()) + "|" + e.what();
    }
    return "false";
}

} // namespace

TEST(GuardedDecode, ResultsAndConversions)
{
    EXPECT_TRUE(guardedDecode("zlib", true, [] { return true; }));
    EXPECT_FALSE(guardedDecode("zlib", false, [] { return false; }));
    try {
        // A step can report bad data by its result alone; with the flag set, false becomes an
        // exception with a general message.
        guardedDecode("zlib", true, [] { return false; });
        FAIL();
    } catch (const CodecException &e) {
        EXPECT_STREQ(e.what(), "Invalid zlib data");
    }

    // Type names from typeid differ between compilers, so the expected texts are built at run
    // time.
    const std::string codec = typeid(CodecException).name();
    struct Case
    {
        std::function<std::string(bool)> run;
        std::string raised; // with raiseOnFailure
        std::string quiet; // without
    };
    // The first two rows keep their own message, the next two get the "Invalid zlib data: "
    // prefix, and these four become false when the flag is off. The remaining rows come out
    // unchanged with either flag, so a wrong password or an I/O error is not mistaken for bad
    // data. Both std::out_of_range and std::invalid_argument derive from std::logic_error, yet
    // only the first is converted.
    const std::vector<Case> cases = {
        {[](bool r) { return guardedMessage(r, ChecksumException("crc differs")); }, codec + "|crc differs", "false"},
        {[](bool r) { return guardedMessage(r, CodecException("own")); }, codec + "|own", "false"},
        {[](bool r) { return guardedMessage(r, FormatError("bad utf")); }, codec + "|Invalid zlib data: bad utf",
         "false"},
        {[](bool r) { return guardedMessage(r, std::out_of_range("index 9")); }, codec + "|Invalid zlib data: index 9",
         "false"},
        {[](bool r) { return guardedMessage(r, ZipPasswordException("pw")); },
         std::string(typeid(ZipPasswordException).name()) + "|pw",
         std::string(typeid(ZipPasswordException).name()) + "|pw"},
        {[](bool r) { return guardedMessage(r, OutputLimitException("big")); },
         std::string(typeid(OutputLimitException).name()) + "|big",
         std::string(typeid(OutputLimitException).name()) + "|big"},
        {[](bool r) { return guardedMessage(r, ZipMacException("mac")); },
         std::string(typeid(ZipMacException).name()) + "|mac", std::string(typeid(ZipMacException).name()) + "|mac"},
        {[](bool r) { return guardedMessage(r, std::runtime_error("io")); },
         std::string(typeid(std::runtime_error).name()) + "|io",
         std::string(typeid(std::runtime_error).name()) + "|io"},
        {[](bool r) { return guardedMessage(r, std::invalid_argument("arg")); },
         std::string(typeid(std::invalid_argument).name()) + "|arg",
         std::string(typeid(std::invalid_argument).name()) + "|arg"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].run(true), cases[i].raised) << i;
        EXPECT_EQ(cases[i].run(false), cases[i].quiet) << i;
    }
}

namespace {
class ZstdLikeException : public CodecException
{
public:
    // The second argument ends up in front of the message, giving "ZstdLikeException: table".
    explicit ZstdLikeException(std::string m) : CodecException(std::move(m), "ZstdLikeException") {}
};
} // namespace

TEST(ToCodecException, ConvertsOnlyConvertibleKinds)
{
    // CodecException must be caught first: it is also a std::exception, so in the other order
    // everything would be labelled "other".
    auto rethrowText = [](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const CodecException &e) {
            return "codec|" + std::string(e.what());
        } catch (const std::exception &e) {
            return "other|" + std::string(e.what());
        }
    };
    EXPECT_EQ(rethrowText(toCodecException(std::make_exception_ptr(std::out_of_range("idx")), "zstd: ")),
              "codec|zstd: idx");
    const auto zstd = std::make_exception_ptr(ZstdLikeException("table"));
    // Equal exception pointers refer to the same exception object, so this proves that a subclass
    // is neither wrapped again nor given the prefix.
    EXPECT_EQ(toCodecException(zstd, "zstd: "), zstd);
    EXPECT_EQ(rethrowText(zstd), "codec|ZstdLikeException: table");
    const auto io = std::make_exception_ptr(std::runtime_error("io"));
    EXPECT_EQ(toCodecException(io), io);
}
