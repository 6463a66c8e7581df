#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace quorvel::archive {

// Malformed data in general: the base of the codecs' own errors, also raised by
// helpers such as the UTF-8 decoder or the zlib adapter.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A codec failure carrying one English message. what() is its text form: the
// message itself, or for the Zstandard kinds "<ClassName>: <message>".
class CodecException : public FormatError
{
public:
    explicit CodecException(std::string message) : FormatError(message), m_message(std::move(message)) {}
    const std::string &message() const noexcept { return m_message; }

protected:
    // For kinds whose text form names the class ("ZstdFrameException: ...").
    CodecException(std::string message, std::string_view className)
        : FormatError(std::string(className) + ": " + message)
        , m_message(std::move(message))
    {}

private:
    std::string m_message;
};

// A checksum that does not match.
class ChecksumException : public CodecException
{
public:
    using CodecException::CodecException;
};

// Decoded data beyond a limit.
class OutputLimitException : public CodecException
{
public:
    using CodecException::CodecException;
};

// A missing or wrong zip password.
class ZipPasswordException : public CodecException
{
public:
    using CodecException::CodecException;
};

// A WinZip AES authentication code that does not match.
class ZipMacException : public ChecksumException
{
public:
    using ChecksumException::ChecksumException;
};

// An operation an output or input does not offer (for instance reading back the
// bytes of an output that keeps none).
class UnsupportedOperationError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// "The decoded data is larger than the <limit> bytes allowed"
std::string outputLimitMessage(long long limit);

// Runs one decoding step under a codec name. The step gives true (success), false
// (failure) or raises. Password, output-limit and MAC failures always pass on; other
// codec and format failures become false, or with raiseOnFailure a CodecException
// ("Invalid <codec> data[: <error>]").
template <typename Step>
bool guardedDecode(std::string_view codec, bool raiseOnFailure, Step &&step)
{
    const auto invalid = [&](const char *detail) {
        std::string text = "Invalid " + std::string(codec) + " data";
        if (detail != nullptr)
            text += std::string(": ") + detail;
        return CodecException(std::move(text));
    };
    bool ok = false;
    try {
        ok = static_cast<bool>(step());
    } catch (const ZipPasswordException &) {
        throw;
    } catch (const OutputLimitException &) {
        throw;
    } catch (const ZipMacException &) {
        throw;
    } catch (const ChecksumException &error) {
        if (raiseOnFailure)
            throw CodecException(error.message());
        return false;
    } catch (const CodecException &) {
        if (raiseOnFailure)
            throw;
        return false;
    } catch (const std::out_of_range &error) {
        if (raiseOnFailure)
            throw invalid(error.what());
        return false;
    } catch (const std::length_error &error) {
        if (raiseOnFailure)
            throw invalid(error.what());
        return false;
    } catch (const FormatError &error) {
        // Format errors of helpers (the UTF-8 decoder, the zlib adapter).
        if (raiseOnFailure)
            throw invalid(error.what());
        return false;
    } catch (const std::range_error &error) {
        if (raiseOnFailure)
            throw invalid(error.what());
        return false;
    } catch (const std::bad_cast &error) {
        if (raiseOnFailure)
            throw invalid(error.what());
        return false;
    }
    if (!ok && raiseOnFailure)
        throw invalid(nullptr);
    return ok;
}

// Turns a failure inside a codec step into a CodecException where it is of a
// convertible kind (format, range/index, type error): the message is the prefix
// followed by the error's text. Codec exceptions and every other error come back
// unchanged. Use: catch (...) { std::rethrow_exception(toCodecException(std::current_exception(), "zstd: ")); }
std::exception_ptr toCodecException(std::exception_ptr error, std::string_view prefix = {});

} // namespace quorvel::archive
