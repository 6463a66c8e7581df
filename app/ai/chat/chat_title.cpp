/*
 * Walks the simplified text one code point at a time, `end` counting UTF-16 units and `kept`
 * counting characters, and cuts only when text is left over.
 */
#include "app/ai/chat/chat_title.h"

namespace quorvel {

QString chatTitleOf(const QString &text)
{
    const QString simple = text.simplified();
    qsizetype end = 0;
    int kept = 0;
    while (end < simple.size() && kept < chatTitleLength) {
        end += (simple.at(end).isHighSurrogate() && end + 1 < simple.size() && simple.at(end + 1).isLowSurrogate()) ? 2
                                                                                                                    : 1;
        ++kept;
    }
    // A text of exactly 60 characters also lands here and stays whole, without the ellipsis.
    if (end >= simple.size())
        return simple;
    QString cut = simple.left(end);
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + QStringLiteral("…");
}

} // namespace quorvel
