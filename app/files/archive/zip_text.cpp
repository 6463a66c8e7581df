/*
 * Converts raw archive text to UTF-8 and measures UTF-8 text. decodeEntryName tries the strict
 * check first and falls back to the code page 437 table, so a name always decodes to something.
 * The single-byte decoders share appendUtf8, while the strict path copies the bytes unchanged once
 * isValidUtf8 accepts them.
 */
#include "app/files/archive/zip_text.h"

#include <array>

namespace quorvel::archive {
namespace {

// Indexed by byte minus 0x80: byte 0x82 takes index 2, U+00E9. The values must stay in byte order.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes at most three bytes, enough up to U+FFFF; the table values and single bytes passed here
// stay below that. U+00E9 becomes C3 A9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isValidUtf8(ByteSpan bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const Byte b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The last continuation byte must lie inside the input. With C3 as the final byte, i + 1
        // equals n and the text is refused before a read past the end.
        if (i + static_cast<std::size_t>(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const Byte t = bytes[i + static_cast<std::size_t>(k)];
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Two-byte overlong forms are already out because their lead byte starts at 0xC2. E0 80 AF
        // decodes to 0x2F, below 0x800, and is refused here.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::optional<std::string> decodeUtf8Strict(ByteSpan bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

std::string decodeCp437(ByteSpan bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (Byte b : bytes)
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(kCp437High[b - 0x80]));
    return out;
}

std::string decodeLatin1(ByteSpan bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (Byte b : bytes)
        appendUtf8(out, b);
    return out;
}

std::string decodeEntryName(ByteSpan bytes)
{
    if (auto text = decodeUtf8Strict(bytes))
        return *text;
    return decodeCp437(bytes);
}

std::size_t utf16Length(const std::string &utf8)
{
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes add nothing; a lead byte from 0xF0 up stands for a character above
        // U+FFFF, which takes a surrogate pair. The count holds for valid UTF-8.
        if ((c & 0xC0) == 0x80)
            continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool hasNonAscii(const std::string &utf8)
{
    for (unsigned char c : utf8)
        if (c >= 0x80)
            return true;
    return false;
}

} // namespace quorvel::archive
