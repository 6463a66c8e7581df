#include "app/keywords/history/ranking_place.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace quorvel {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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
            while (at < size && text[at] != '"') {
                const auto c = static_cast<unsigned char>(text[at]);
                if (c < 0x20)
                    return {};
                if (c == '\\') {
                    escaped = true;
                    ++at;
                }
                ++at;
            }
            if (at >= size)
                return {};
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
