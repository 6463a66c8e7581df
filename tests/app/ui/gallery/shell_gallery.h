#pragma once

// The gallery's shell pieces: the open sidebar's rows (folders, groups, the open app, a busy
// one, names that must be cut), its drop marks while an app is dragged, and the folded
// rail's tiles in their blocks. Each stands on a shell controller of its own whose values
// the gallery sets; nothing is stored.

#include <QSize>
#include <QStringList>

class QWidget;

namespace quorvel {

QStringList shellGalleryPieces();
QStringList shellGalleryStates(const QString &piece);
QWidget *buildShellGalleryPiece(const QString &piece, const QString &state);
QSize shellGallerySize(const QString &piece);

} // namespace quorvel
