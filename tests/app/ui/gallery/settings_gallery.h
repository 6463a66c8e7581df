#pragma once

// The gallery's settings pieces: the side list, the search field and its results, a group
// of rows with its heading and note, and a row under its flash.

#include <QStringList>

class QWidget;

namespace quorvel {

QStringList settingsGalleryPieces();
QStringList settingsGalleryStates(const QString &piece);
QWidget *buildSettingsGalleryPiece(const QString &piece, const QString &state);

} // namespace quorvel
