#pragma once

// A text cut into the stretches that hold a search text and those that do not, compared
// case folded, so a view can mark each match.

#include <QColor>
#include <QList>
#include <QString>

namespace quorvel {

struct MatchPiece
{
    QString text;
    bool marked = false;
    bool operator==(const MatchPiece &other) const = default;
};

// The pieces of the text in order; an empty search text marks nothing.
QList<MatchPiece> matchPieces(const QString &text, const QString &search);

// The pieces as rich text: the matches on the colour, everything escaped.
QString markedRichText(const QList<MatchPiece> &pieces, const QColor &markColour);

} // namespace quorvel
