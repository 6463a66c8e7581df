#pragma once

// The gallery's plots: the keyword map, the rank history, the rank band bars and the line
// chart in the states a new user meets, with a hover sent where the state has one.

#include <QSize>
#include <QStringList>

class QWidget;

namespace quorvel {

QStringList plotGalleryPieces();
QStringList plotGalleryStates(const QString &piece);
QWidget *buildPlotGalleryPiece(const QString &piece, const QString &state);
// The window a state is drawn in by default.
QSize plotGallerySize(const QString &piece, const QString &state);

} // namespace quorvel
