#pragma once

// The gallery's settings pieces: the side list, the search field and its results, a group
// of rows with its heading and note, and a row under its flash.

#include <QSize>
#include <QStringList>

class QWidget;

namespace quorvel {

QStringList settingsGalleryPieces();
QStringList settingsGalleryStates(const QString &piece);
QWidget *buildSettingsGalleryPiece(const QString &piece, const QString &state);
// The window a piece is drawn in: the search's field and two result rows need more height
// than the usual 360 × 220, which would squeeze the rows below their texts.
QSize settingsGallerySize(const QString &piece);

} // namespace quorvel
