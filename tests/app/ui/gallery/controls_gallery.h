#pragma once

// The gallery's clickable controls in each of their states: pill buttons, the switch, count
// chips, the round and square icon buttons, sortable headers, an open hover hint, icon tiles
// and the busy spinner. A piece asks for a state the window must give it after it is shown
// through two properties: "galleryHover" (the pointer rests on it) and "galleryKeyboardFocus"
// (the keyboard gave it the focus, so its halo shows).

#include <QStringList>

class QWidget;

namespace quorvel {

QStringList controlsGalleryPieces();
QStringList controlsGalleryStates(const QString &piece);
QWidget *buildControlsGalleryPiece(const QString &piece, const QString &state);

} // namespace quorvel
