#pragma once
// Paints costly but often repeated pieces (score glyphs, flag labels) once into a pixmap
// kept in the app's pixmap cache, then copies that pixmap for every other widget showing
// the same piece. Under a transform other than a move the piece is painted directly, so a
// scaled rendering stays sharp.
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace quorvel {

// Paints `paint` (which draws in a box of `area`'s size with its top left at 0, 0) into
// `area`. `key` names everything the picture depends on but the device's pixel ratio and
// the area's size and fraction of a pixel, which are added to it.
void paintCached(QPainter &painter, const QRectF &area, const QString &key,
                 const std::function<void(QPainter &painter)> &paint);

} // namespace quorvel
