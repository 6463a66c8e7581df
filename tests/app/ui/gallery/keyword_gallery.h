#pragma once

// The gallery's keyword row pieces: pick boxes, stars, the copy button, task marks, market
// labels, number and move cells and the history chart of one number.

#include <QStringList>

class QWidget;

namespace quorvel {

QStringList keywordGalleryPieces();
QStringList keywordGalleryStates(const QString &piece);
QWidget *buildKeywordGalleryPiece(const QString &piece, const QString &state);

} // namespace quorvel
