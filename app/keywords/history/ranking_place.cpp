#include "app/keywords/history/ranking_place.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <cstring>
#include <string_view>

namespace quorvel {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsOrEscapes(unsigned char c)
{
    return c == '"' || c == '\\' || c < 0x20;
}

// The first byte from `at` on that ends a JSON text, starts an escape or may not stand in
// one (a control character); `size` when none. Eight bytes a step: the rankings are most of
// what a history read looks at.
qsizetype nextInText(const char *text, qsizetype at, qsizetype size)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    while (at + 8 <= size) {
        quint64 bytes;
        std::memcpy(&bytes, text + at, 8);
        const quint64 quotes = bytes ^ (ones * '"');
        const quint64 slashes = bytes ^ (ones * '\\');
        // A byte that is 0 after the xor, or below 0x20, sets its high bit here.
        const quint64 found =
            ((quotes - ones) & ~quotes) | ((slashes - ones) & ~slashes) | ((bytes - ones * 0x20) & ~bytes);
        if (found & highs)
            break;
        at += 8;
    }
    while (at < size && !endsOrEscapes(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

} // namespace

RankingPlace placeInRanking(QByteArrayView ranking, QByteArrayView storeId)
{
    const char *text = ranking.data();
    const qsizetype size = ranking.size();
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < size && isSpace(text[at]))
            ++at;
    };
    RankingPlace place;
    skipSpace();
    if (at == size || text[at] != '[')
        return {};
    ++at;
    skipSpace();
    int index = 0;
    if (at < size && text[at] == ']') {
        ++at;
    } else {
        while (true) {
            if (at == size || text[at] != '"')
                return {};
            const qsizetype open = at++;
            bool escaped = false;
            while (true) {
                at = nextInText(text, at, size);
                if (at >= size || static_cast<unsigned char>(text[at]) < 0x20)
                    return {};
                if (text[at] == '"')
                    break;
                escaped = true; // a backslash: the next byte is escaped
                at += 2;
            }
            ++index;
            if (!escaped) {
                if (!place.rank && QByteArrayView(text + open + 1, at - open - 1) == storeId)
                    place.rank = index;
            } else {
                // An id with escapes (rare) is decoded, so a bad escape makes the list unreadable.
                const auto decoded =
                    nlohmann::json::parse(std::string_view(text + open, size_t(at - open + 1)), nullptr, false);
                if (!decoded.is_string())
                    return {};
                const std::string &id = decoded.get_ref<const std::string &>();
                if (!place.rank && QByteArrayView(id.data(), qsizetype(id.size())) == storeId)
                    place.rank = index;
            }
            ++at;
            skipSpace();
            if (at < size && text[at] == ',') {
                ++at;
                skipSpace();
                continue;
            }
            if (at < size && text[at] == ']') {
                ++at;
                break;
            }
            return {};
        }
    }
    skipSpace();
    if (at != size)
        return {};
    place.readable = true;
    return place;
}

} // namespace quorvel
