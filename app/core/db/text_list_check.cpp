/*
 * Walks the text once with a single index that moves only forward. readsAsTextList handles the
 * brackets, commas and white space, and hands each element to skipText, which leaves the index
 * just past the closing quote. A failure at any point ends the whole check.
 */
#include "app/core/db/text_list_check.h"

namespace quorvel {

namespace {

bool isJsonSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Steps over one JSON text starting at its opening quote; false when it does not read.
bool skipText(QStringView text, qsizetype &at)
{
    ++at;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c == u'"') {
            ++at;
            return true;
        }
        // JSON allows control characters inside a text only in escaped form, so a raw line break
        // is refused.
        if (c.unicode() < 0x20)
            return false;
        if (c != u'\\') {
            ++at;
            continue;
        }
        if (++at >= text.size())
            return false;
        const QChar escaped = text[at];
        if (escaped == u'u') {
            for (int digit = 1; digit <= 4; ++digit)
                if (at + digit >= text.size() || !isHexDigit(text[at + digit]))
                    return false;
            // The index stands on the u, so five steps pass it and its four hex digits.
            at += 5;
        } else if (QStringView(u"\"\\/bfnrt").contains(escaped)) {
            ++at;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool readsAsTextList(QStringView text)
{
    qsizetype at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && isJsonSpace(text[at]))
            ++at;
    };
    skipSpace();
    if (at >= text.size() || text[at] != u'[')
        return false;
    ++at;
    skipSpace();
    if (at < text.size() && text[at] == u']') {
        ++at;
    } else {
        while (true) {
            // A quote is required after each comma as well, so ["a",] is refused while [] was
            // accepted above.
            if (at >= text.size() || text[at] != u'"' || !skipText(text, at))
                return false;
            skipSpace();
            if (at < text.size() && text[at] == u',') {
                ++at;
                skipSpace();
                continue;
            }
            if (at < text.size() && text[at] == u']') {
                ++at;
                break;
            }
            return false;
        }
    }
    skipSpace();
    // Anything but white space after the closing bracket, as in ["a"] x, makes the answer false.
    return at == text.size();
}

} // namespace quorvel
