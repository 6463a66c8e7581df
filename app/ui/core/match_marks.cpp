/*
 * Cuts a text into marked and unmarked pieces in one forward scan, then joins such pieces into
 * HTML.
 */
#include "app/ui/core/match_marks.h"

#include <QColor>

namespace quorvel {

QList<MatchPiece> matchPieces(const QString &text, const QString &search)
{
    // An empty search is found at every position with length 0, so the loop below would never
    // advance.
    if (search.isEmpty())
        return text.isEmpty() ? QList<MatchPiece>{} : QList<MatchPiece>{{text, false}};
    QList<MatchPiece> pieces;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (at > from)
            pieces.append({text.mid(from, at - from), false});
        pieces.append({text.mid(at, search.size()), true});
        // Matches never overlap: "aaa" searched for "aa" gives "aa" marked, then "a" unmarked.
        from = at + search.size();
    }
    if (from < text.size())
        pieces.append({text.mid(from), false});
    return pieces;
}

QString markedRichText(const QList<MatchPiece> &pieces, const QColor &markColour)
{
    const QString background = markColour.name(QColor::HexArgb);
    QString html;
    for (const MatchPiece &piece : pieces) {
        const QString escaped = piece.text.toHtmlEscaped();
        // Both arguments are filled in one pass, so a "%1" within the text stays as it is.
        html += piece.marked ? QStringLiteral("<span style=\"background-color:%1\">%2</span>").arg(background, escaped)
                             : escaped;
    }
    return html;
}

} // namespace quorvel
