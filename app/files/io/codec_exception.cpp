/*
 * Builds the output-limit text and converts errors by rethrowing them and letting the catch order
 * pick the kind.
 */
#include "app/files/io/codec_exception.h"

namespace quorvel::archive {

std::string outputLimitMessage(long long limit)
{
    return "The decoded data is larger than the " + std::to_string(limit) + " bytes allowed";
}

std::exception_ptr toCodecException(std::exception_ptr error, std::string_view prefix)
{
    // Rethrowing a null pointer is undefined, so it goes back as it came.
    if (!error)
        return error;
    const auto convert = [&](const char *text) {
        return std::make_exception_ptr(CodecException(std::string(prefix) + text));
    };
    try {
        // CodecException derives from FormatError and must be caught first, or it would lose its
        // subclass and gain the prefix.
        std::rethrow_exception(error);
    } catch (const CodecException &) {
        return error;
    } catch (const std::out_of_range &e) {
        return convert(e.what());
    } catch (const std::length_error &e) {
        return convert(e.what());
    } catch (const FormatError &e) {
        return convert(e.what());
    } catch (const std::range_error &e) {
        return convert(e.what());
    } catch (const std::bad_cast &e) {
        return convert(e.what());
    } catch (...) {
        return error;
    }
}

} // namespace quorvel::archive
