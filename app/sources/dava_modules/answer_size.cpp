#include "app/sources/dava_modules/answer_size.h"

#include <array>
#include <cmath>
#include <charconv>
#include <string>

namespace quorvel {

namespace {

using nlohmann::ordered_json;

// The length of a text as JSON: its quotes, and escapes where dump() writes them.
size_t quotedLength(const std::string &text)
{
    size_t length = 2;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            length += 2;
        else if (byte < 0x20)
            length += 6; // \u00XX
        else
            length += 1;
    }
    return length;
}

template <typename Number>
size_t printedLength(Number number)
{
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    return size_t(end - buffer.data());
}

// The most a text can take as JSON: every byte escaped as \u00XX.
size_t quotedBound(const std::string &text)
{
    return 2 + 6 * text.size();
}

// Adds the length of `value` to `total` (exactly, or a bound that is never less);
// false once the total is over `limit`.
template <bool exact>
bool addLength(const ordered_json &value, size_t limit, size_t &total)
{
    switch (value.type()) {
    case ordered_json::value_t::object:
        total += 2 + (value.empty() ? 0 : value.size() - 1); // braces and commas
        for (const auto &[key, member] : value.items()) {
            total += (exact ? quotedLength(key) : quotedBound(key)) + 1; // and the colon
            if (total > limit || !addLength<exact>(member, limit, total))
                return false;
        }
        break;
    case ordered_json::value_t::array:
        total += 2 + (value.empty() ? 0 : value.size() - 1);
        for (const auto &item : value) {
            if (total > limit || !addLength<exact>(item, limit, total))
                return false;
        }
        break;
    case ordered_json::value_t::string:
        total += exact ? quotedLength(value.get_ref<const std::string &>())
                       : quotedBound(value.get_ref<const std::string &>());
        break;
    case ordered_json::value_t::boolean:
        total += value.get<bool>() ? 4 : 5;
        break;
    case ordered_json::value_t::number_integer:
        total += exact ? printedLength(value.get<std::int64_t>()) : 20;
        break;
    case ordered_json::value_t::number_unsigned:
        total += exact ? printedLength(value.get<std::uint64_t>()) : 20;
        break;
    case ordered_json::value_t::number_float:
        if (!exact) {
            total += 26; // "-1.2345678901234567e-308" and room to spare
            break;
        }
        // Whole numbers keep a ".0"; a NaN or infinity is written as null.
        if (const double number = value.get<double>(); !std::isfinite(number)) {
            total += 4;
        } else {
            total += printedLength(number);
            if (number == std::floor(number) && std::abs(number) < 1e15)
                total += 2;
        }
        break;
    default: // null, and what dump() writes as null
        total += 4;
        break;
    }
    return total <= limit;
}

} // namespace

bool jsonTextExceeds(const ordered_json &value, size_t limit)
{
    // Most answers are far below the limit: a quick bound settles them, and only
    // an answer near it is counted exactly.
    size_t bound = 0;
    if (addLength<false>(value, limit, bound))
        return false;
    size_t total = 0;
    return !addLength<true>(value, limit, total);
}

} // namespace quorvel
