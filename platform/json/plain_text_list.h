#pragma once
// A JSON list of plain texts read in place, without building the JSON: a stored ranking is
// thousands of such ids, and the full reader costs several times more. Over QString's
// characters or over UTF-8 bytes as SQLite holds them.
#include <QtGlobal>

namespace quorvel {

template <typename Char>
constexpr bool isJsonSpace(Char c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Calls onItem(start, length) for each text of a list such as `["a", "b"]`, in order, and
// answers true; false, at the first thing outside that shape (an escape, a character
// `isPlain` refuses, anything but texts in the list, text after it), which the full
// JSON reader then takes or refuses. Items already given stand; the caller drops them.
template <typename Char, typename IsPlain, typename OnItem>
bool readPlainTextList(const Char *chars, qsizetype size, IsPlain isPlain, OnItem onItem)
{
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < size && isJsonSpace(chars[at]))
            ++at;
    };
    skipSpace();
    if (at == size || chars[at] != u'[')
        return false;
    ++at;
    skipSpace();
    if (at < size && chars[at] == u']') {
        ++at;
    } else {
        for (;;) {
            if (at == size || chars[at] != u'"')
                return false;
            const qsizetype start = ++at;
            for (; at < size && chars[at] != u'"'; ++at) {
                if (chars[at] == u'\\' || !isPlain(chars[at]))
                    return false;
            }
            if (at == size)
                return false;
            onItem(start, at - start);
            ++at;
            skipSpace();
            if (at < size && chars[at] == u',') {
                ++at;
                skipSpace();
                continue;
            }
            if (at < size && chars[at] == u']') {
                ++at;
                break;
            }
            return false;
        }
    }
    skipSpace();
    return at == size;
}

} // namespace quorvel
